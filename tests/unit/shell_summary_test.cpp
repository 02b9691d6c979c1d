/*
 * Pins the exact wording and spacing of the import summary and the credits date, by running tables
 * of inputs through SummaryLines and CreditsDate.
 */
#include <gtest/gtest.h>

#include "shell/run_sequence.h"
#include "shell/summary.h"

namespace {

struct SummaryCase {
    const char* what;
    // Both ends count, so 100 to 111 is 12, and 9 to 8 is none.
    int32_t first, last;
    // Seconds of the day; an end below the start has crossed midnight: 0.50 - 86399.50 + 86400 =
    // 1.00.
    double start, end;
    const char* count;
    const char* elapsed;
    // Count over elapsed, but a bare 0 for no bases; zero elapsed divides as 0.01, so 3 gives
    // 300.00.
    const char* rate;
};

TEST(ShellSummary, NumberForms) {
    const SummaryCase cases[] = {
        {"twelve in three seconds", 100, 111, 50.00, 53.00, "12", "3.00", "4.00"},
        {"seven in two and a half", 0, 6, 3600.25, 3602.75, "7", "2.50", "2.80"},
        {"a twentieth of a second", 4, 4, 10.00, 10.05, "1", "0.05", "20.00"},
        {"a minute and a second", 4, 4, 0, 61, "1", "61.00", "0.02"},
        {"nothing imported", 9, 8, 10.00, 12.34, "0", "2.34", "0"},
        {"across midnight", 0, 1, 86399.50, 0.50, "2", "1.00", "2.00"},
        {"too quick to measure", 0, 2, 70.10, 70.10, "3", "0.00", "300.00"},
    };
    for (const SummaryCase& c : cases) {
        std::vector<std::string> lines = SummaryLines(c.first, c.last, c.start, c.end);
        // Stops the test here, since indexing a shorter vector below would be undefined.
        ASSERT_EQ(lines.size(), 8u) << c.what;
        EXPECT_EQ(lines[1], std::string("  Total # of message bases imported = ") + c.count) << c.what;
        EXPECT_EQ(lines[2], std::string("  Time Elapsed = ") + c.elapsed + " seconds") << c.what;
        EXPECT_EQ(lines[3], std::string("  Average Thruput = ") + c.rate + " mb's/sec") << c.what;
    }
}

TEST(ShellSummary, FixedLines) {
    std::vector<std::string> lines = SummaryLines(0, 0, 0, 1);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "  Remember to run INDEX BUILD AREAS!");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "  Viva la Morvane!");
}

TEST(ShellCredits, DateForm) {
    const struct {
        const char* stamp;
        // The weekday comes from the date, hours 00 and 12 both show as 12, and unparsable text
        // returns unchanged.
        const char* shown;
    } cases[] = {
        {"1999-02-09 20:54", "Tue 9 Feb 1999  8:54p"},   {"2026-12-22 00:05", "Tue 22 Dec 2026  12:05a"},
        {"2000-02-29 12:00", "Tue 29 Feb 2000  12:00p"}, {"2024-07-01 11:59", "Mon 1 Jul 2024  11:59a"},
        {"2023-01-01 09:07", "Sun 1 Jan 2023  9:07a"},   {"not a stamp", "not a stamp"},
    };
    for (const auto& c : cases) EXPECT_EQ(CreditsDate(c.stamp), c.shown) << c.stamp;
}

}  // namespace
