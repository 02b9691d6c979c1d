// The I/O error report, and the clock and process services.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/system.h"

namespace {

// The location holds the segment in its high 16 bits and the offset in its low 16, so 0x0A1B0C2D
// reads 0A1B:0C2D in the DOS form, which also pads the error to three digits. The other form
// prints the eight hex digits unsplit and the error unpadded. kOs2Build picks the one column a
// build is checked against.
TEST(IoErrorReport, TextInEachBuildsForm) {
    struct Case {
        int error;
        uint32_t location;
        const char* dos;
        const char* os2;
    };
    const Case cases[] = {
        {2, 0x0A1B0C2D, "Runtime error 002 at 0A1B:0C2D.", "Runtime error 2 at 0A1B0C2D TID=1."},
        {5, 0x0001A2B3, "Runtime error 005 at 0001:A2B3.", "Runtime error 5 at 0001A2B3 TID=1."},
        {162, 0xFFFF0000, "Runtime error 162 at FFFF:0000.", "Runtime error 162 at FFFF0000 TID=1."},
    };
    for (const Case& c : cases) EXPECT_EQ(IoErrorText(c.error, c.location), kOs2Build ? c.os2 : c.dos);
}

// The two returns must stay on separate lines: Site::current() records the place where it is
// written, and merging them would leave both arguments with one location.
Site SiteOfLine(int which) {
    if (which == 0) return Site::current();
    return Site::current();
}

TEST(IoErrorReport, LocationFixedPerCallSite) {
    EXPECT_EQ(CodeLocation(SiteOfLine(0)), CodeLocation(SiteOfLine(0)));
    EXPECT_NE(CodeLocation(SiteOfLine(0)), CodeLocation(SiteOfLine(1)));
    // One segment for the whole source file, as one unit of code.
    EXPECT_EQ(CodeLocation(SiteOfLine(0)) >> 16, CodeLocation(SiteOfLine(1)) >> 16);
}

TEST(IoErrorReport, WrittenToStandardOutputAndEndsWithTheError) {
    char pattern[] = "/tmp/zrXXXXXX";
    int out = mkstemp(pattern);
    ASSERT_GE(out, 0);
    // Taken once, so that the failing open and the expected text below share one location.
    const Site site = Site::current();
    // The statement runs in a child process, so dup2 redirects only the child's output and the
    // parent can read the file afterwards. Error 3 is expected both as the exit code and in the
    // text.
    EXPECT_EXIT(
        {
            dup2(out, STDOUT_FILENO);
            DosFile f;
            OpenFile(f, "/nowhere/at/all/CONFIG.TG", 8612, site);
        },
        ::testing::ExitedWithCode(3), "");
    std::ifstream in(pattern, std::ios::binary);
    std::string written(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(written, IoErrorText(3, CodeLocation(site)) + "\n");
    close(out);
    std::remove(pattern);
}

TEST(ProgramArguments, FirstBlankSeparatedWordOfTheFirstArgument) {
    struct Case {
        std::vector<std::string> argv;
        const char* first;
    };
    const Case cases[] = {
        {{"zorva"}, ""},       {{"zorva", "/C"}, "/C"}, {{"zorva", " /v extra"}, "/v"}, {{"zorva", "x", "/V"}, "x"},
        {{"zorva", "  "}, ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // The pointers borrow from c.argv, which outlives the calls below.
        for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
        SetProgramArguments(int(argv.size()), argv.data());
        EXPECT_EQ(FirstArgument(), c.first);
    }
}

TEST(ProgramPath, NamesTheRunningExecutableWhateverTheDriveMap) {
    const char* saved = std::getenv("ZORVA_DRIVES");
    // Copied before setenv, which may invalidate the pointer; saved then only tells unset from
    // empty.
    std::string savedText = saved ? saved : "";
    setenv("ZORVA_DRIVES", "C=/nonexistent-drive", 1);
    std::string path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_TRUE(std::ifstream(path).good());
    EXPECT_EQ(DosPathOfHost(path), "");  // under no drive: no DOS path names it
    if (saved) {
        setenv("ZORVA_DRIVES", savedText.c_str(), 1);
    } else {
        unsetenv("ZORVA_DRIVES");
    }
}

TEST(Clock, DateAndTimeAgree) {
    DateTime now = ReadClock();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour < 24 && now.minute < 60 && now.second < 61 && now.hundredths < 100);
    // Sakamoto's rule: 0 = Sunday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which puts the leap day last. For 1 March
    // 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
    int y = now.year - (now.month < 3);
    EXPECT_EQ(now.dayOfWeek, (y + y / 4 - y / 100 + y / 400 + offsets[now.month - 1] + now.day) % 7);
    double seconds = TimeOfDaySeconds();
    EXPECT_TRUE(seconds >= 0 && seconds < 86401);
}

}  // namespace
