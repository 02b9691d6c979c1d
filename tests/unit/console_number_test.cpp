/*
 * Runs a single table of texts through TextToNumber and NumberAnswer, so that the call that
 * reports a refusal and the call that only returns a value are held to the same expected number.
 */
#include <gtest/gtest.h>

#include "common/number_text.h"

namespace {

TEST(NumberText, TextToNumberRule) {
    const struct {
        const char* text;
        bool isNumber;
        // Results wrap to 32 bits, so 4294967296 leaves 0. Refused rows hold 0 as well, because
        // NumberAnswer is compared with this field in every row.
        int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"   42", true, 42},
        {"+7", true, 7},
        {"-7", true, -7},
        {" -0", true, 0},
        {"007", true, 7},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"$aB", true, 171},
        {"-$10", true, -16},
        {"99999", true, 99999},
        {"2147483647", true, 2147483647},
        {"2147483648", true, INT32_MIN},  // wraps
        {"4294967295", true, -1},
        {"4294967296", true, 0},
        {"$FFFFFFFF", true, -1},
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"-$", false, 0},
        {"12 ", false, 0},  // the whole text must be taken
        {"1a", false, 0},
        {"abc", false, 0},
        {"$1G", false, 0},
        {"+-1", false, 0},
        {"- 1", false, 0},
        {"\t1", false, 0},  // only blanks are skipped
        {"1.5", false, 0},
    };
    for (const auto& c : cases) {
        // 12345 appears in no row, so a call that returns true without storing a result fails the
        // next check.
        int32_t value = 12345;
        EXPECT_EQ(TextToNumber(c.text, value), c.isNumber) << '"' << c.text << '"';
        if (c.isNumber) { EXPECT_EQ(value, c.value) << '"' << c.text << '"'; }
        EXPECT_EQ(NumberAnswer(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
