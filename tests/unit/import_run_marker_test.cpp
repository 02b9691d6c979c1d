// ZORVA.RUN: its two lines written and read back, and what a run finds of an earlier one
// from the marker and the files beside their backups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "bbs/run_marker.h"
#include "fixtures/writers.h"
#include "foreign/telegard_config.h"

namespace {

using fixtures::Bytes;

// Pins down the text form of the run marker and the verdict drawn from a marker left on disk. One
// fixed marker serves both halves: the text tests write it out and parse it back, and the table of
// earlier runs plants its text as ZORVA.RUN. The fixture lays out two data files with identical
// backups, and each table case then disturbs that state before the check looks at it. The verdict
// depends on whether a marker is there and whether both files still equal their backups.
RunMarker Sample() {
    RunMarker m;
    m.program = "zorva-tool";
    m.version = "1.02";
    m.build = "OS/2";
    m.began = DateTime{2024, 5, 6, 14, 3, 22, 0, 0};
    m.process = 4711;
    m.mareasSize = 1900;
    m.mscanSize = 4294967295u;
    m.mscanRecordSize = 128;
    return m;
}

// Compares the time only down to the second, because the marker's text carries nothing finer. The
// last two DateTime fields could therefore differ unnoticed.
bool operator==(const RunMarker& a, const RunMarker& b) {
    return a.program == b.program && a.version == b.version && a.build == b.build && a.began.year == b.began.year &&
           a.began.month == b.began.month && a.began.day == b.began.day && a.began.hour == b.began.hour &&
           a.began.minute == b.began.minute && a.began.second == b.began.second && a.process == b.process &&
           a.mareasSize == b.mareasSize && a.mscanSize == b.mscanSize && a.mscanRecordSize == b.mscanRecordSize;
}

TEST(RunMarker, TextIsTwoLinesAndReadsBack) {
    const std::string text = RunMarkerText(Sample());
    EXPECT_EQ(text,
              "zorva-tool 1.02 OS/2 2024-05-06 14:03:22 process 4711\r\n"
              "MAREAS.DAT 1900 MSCAN.DAT 4294967295 mscanrecsize 128\r\n");
    RunMarker read;
    ASSERT_TRUE(ParseRunMarker(text, read));
    EXPECT_TRUE(read == Sample());
    // Line ends of a Unix editor read as well.
    ASSERT_TRUE(
        ParseRunMarker("zorva-tool 1.02 OS/2 2024-05-06 14:03:22 process 4711\n"
                       "MAREAS.DAT 1900 MSCAN.DAT 4294967295 mscanrecsize 128\n",
                       read));
    EXPECT_TRUE(read == Sample());
}

TEST(RunMarker, TextsOfAnotherFormAreRefused) {
    // Each text breaks the form in one way: a missing line or field, a wrong keyword, a bad digit,
    // a sign, another date order, no seconds, or a trailing word. 4294967296 is one more than 32
    // bits hold, while Sample() shows that 4294967295 still reads.
    const char* const texts[] = {
        "",
        "zorva 1.02 DOS 2024-05-06 14:03:22 process 4711\r\n",
        "zorva 1.02 DOS 2024-05-06 14:03:22 process 4711\r\nMAREAS.DAT 1900 MSCAN.DAT 4608\r\n",
        "zorva 1.02 DOS 2024-05-06 14:03:22 pid 4711\r\nMAREAS.DAT 1900 MSCAN.DAT 4608 mscanrecsize 128\r\n",
        "zorva 1.02 DOS 2024-05-06 14:03:22 process 4711\r\nMAREAS.DAT 19x0 MSCAN.DAT 4608 mscanrecsize 128\r\n",
        "zorva 1.02 DOS 2024-05-06 14:03:22 process 4711\r\nMAREAS.DAT 1900 MSCAN.DAT 4294967296 mscanrecsize 128\r\n",
        "zorva 1.02 DOS 2024-05-06 14:03:22 process -1\r\nMAREAS.DAT 1900 MSCAN.DAT 4608 mscanrecsize 128\r\n",
        "zorva 1.02 DOS 06.05.2024 14:03:22 process 4711\r\nMAREAS.DAT 1900 MSCAN.DAT 4608 mscanrecsize 128\r\n",
        "zorva 1.02 DOS 2024-05-06 14:03 process 4711\r\nMAREAS.DAT 1900 MSCAN.DAT 4608 mscanrecsize 128\r\n",
        "zorva 1.02 DOS 2024-05-06 14:03:22 process 4711\r\nMAREAS.DAT 1900 MSCAN.DAT 4608 mscanrecsize 128 x\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Starts from a filled marker, so that a parser storing fields before it meets the fault
        // would be caught.
        RunMarker m = Sample();
        EXPECT_FALSE(ParseRunMarker(text, m));
        EXPECT_TRUE(m == Sample()) << "a refused text changed the marker";
    }
}

class EarlierRunTest : public ::testing::Test {
protected:
    // Runs before each test and again for every case of the table below, so it must restore all
    // four files by itself. It leaves ZORVA.RUN alone.
    void SetUp() override {
        unsetenv("ZORVA_DRIVES");
        config.datapath.set(dir.path() + "/");
        fixtures::WriteFile(dir / "MAREAS.DAT", fixtures::Pattern(3 * 380, 1));
        fixtures::WriteFile(dir / "MSCAN.DAT", fixtures::Pattern(70000, 2));
        fixtures::WriteFile(dir / "MAREAS.BAK", fixtures::Pattern(3 * 380, 1));
        fixtures::WriteFile(dir / "MSCAN.BAK", fixtures::Pattern(70000, 2));
    }
    fixtures::TempDir dir;
    configrec config{};
};

TEST_F(EarlierRunTest, MarkerWrittenWithTheSizesBeforeTheChangeAndErased) {
    // The sizes come from the files as they stand now, 3 * 380 = 1140 and 70000 bytes, while the
    // scan record size is the argument passed in.
    RunMarker m = MarkerOfThisRun(config, "zorva", 64);
    EXPECT_EQ(m.mareasSize, 3u * 380);
    EXPECT_EQ(m.mscanSize, 70000u);
    EXPECT_EQ(m.mscanRecordSize, 64u);
    EXPECT_EQ(m.program, "zorva");
    CreateRunMarker(config, m);
    Bytes text = fixtures::ReadFile(dir / "ZORVA.RUN");
    EXPECT_EQ(std::string(text.begin(), text.end()), RunMarkerText(m));
    EraseRunMarker(config);
    EXPECT_FALSE(fixtures::Exists(dir / "ZORVA.RUN"));
}

TEST_F(EarlierRunTest, FilesBesideTheirBackupsTellWhetherARunWasCutOff) {
    struct Case {
        const char* what;
        std::function<void(const fixtures::TempDir&)> state;
        // Without a marker the expected flags are all false, even for MAREAS.DAT, which still
        // equals its backup in that case.
        EarlierRun found;
        bool markerRead, mareasSame, mscanSame;
    };
    // The sizes in this marker, 1900 and 4294967295, don't match the fixture's 1140 and 70000.
    // Cases using it still expect kChangedNothing, so the verdict must come from the backups and
    // not from the recorded sizes.
    auto marker = [](const fixtures::TempDir& d) { fixtures::WriteText(d / "ZORVA.RUN", RunMarkerText(Sample())); };
    const Case cases[] = {
        {"no marker, files changed", [](const fixtures::TempDir& d) { fixtures::Truncate(d / "MSCAN.DAT", 10); },
         EarlierRun::kNone, false, false, false},
        {"marker, both files their backups", marker, EarlierRun::kChangedNothing, true, true, true},
        {"marker of another form, both files their backups",
         [](const fixtures::TempDir& d) { fixtures::WriteText(d / "ZORVA.RUN", ""); }, EarlierRun::kChangedNothing,
         false, true, true},
        {"marker, an area appended",
         [=](const fixtures::TempDir& d) {
             marker(d);
             // Four records make 1520 bytes against the 1140 of the backup.
             fixtures::WriteFile(d / "MAREAS.DAT", fixtures::Pattern(4 * 380, 1));
         },
         EarlierRun::kCutOff, true, false, true},
        {"marker, one byte of the last scan block changed",
         [=](const fixtures::TempDir& d) {
             marker(d);
             Bytes scan = fixtures::Pattern(70000, 2);
             // Flips a bit in the very last byte and keeps the size at 70000, so only a comparison
             // of contents that runs to the end can notice it.
             scan[69999] ^= 1;
             fixtures::WriteFile(d / "MSCAN.DAT", scan);
         },
         EarlierRun::kCutOff, true, true, false},
        {"marker, MSCAN.BAK gone",
         [=](const fixtures::TempDir& d) {
             marker(d);
             // MSCAN.DAT itself is untouched here: a missing backup counts as a difference, and so
             // as a run cut off.
             std::remove((d / "MSCAN.BAK").c_str());
         },
         EarlierRun::kCutOff, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // SetUp() doesn't remove the marker of the case before, which would turn a case without
        // one into a false find. The result is ignored because there may be nothing to remove.
        std::remove((dir / "ZORVA.RUN").c_str());
        c.state(dir);
        EarlierRunCheck check = CheckEarlierRun(config);
        EXPECT_EQ(check.found, c.found);
        EXPECT_EQ(check.markerRead, c.markerRead);
        EXPECT_EQ(check.mareasAsBackup, c.mareasSame);
        EXPECT_EQ(check.mscanAsBackup, c.mscanSame);
        if (c.markerRead) { EXPECT_TRUE(check.marker == Sample()); }
        // Looking changes nothing.
        EXPECT_EQ(fixtures::Exists(dir / "ZORVA.RUN"), c.found != EarlierRun::kNone);
    }
}

}  // namespace
