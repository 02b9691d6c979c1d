// A first start: no usable ZORVA.DAT beside the program. The setup asks for the two
// files, seeds the defaults from NETWORK.DAT and opens the editor; Q writes the file.
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scenario/defaults_session.h"

namespace {

using defaults_session::ExpectColours;
using defaults_session::OptionsFor;
using fixtures::Bytes;
using harness::Session;
namespace key = harness::key;

std::string ReportStart(int error) {
    char text[32];
    std::snprintf(text, sizeof text, fixtures::ThisBuildIsOs2() ? "Runtime error %d at " : "Runtime error %03d at ",
                  error);
    return text;
}

// The option rows as the first-run values of the sample BBS show them.
const char* const kFirstRunRows[] = {
    "    A. Telegard Path        : C:\\TG\\",
    "    B. FastEcho Path        : C:\\FE\\",
    "    C. Posting ACS          : s30v",
    "    D. Reading ACS          : s20",
    "    E. Sysop ACS            : s255",
    "    F. Network ACS          : %",
    "    G. Colors               : Text(7) Kludge(3) Quote(14) Tear(9) Origin(11)",
    "    H. Message Flags        : -------8-/A--D-FGHIJ",
    "    I. Posting Type         : Public",
    "    J. Scan Type            : Default ON",
    "    K. Signatures           : None",
    "    L. Default AKA          : AKA Matching",
    "    M. Anonymous / Tracking : No anonymous allowed / None",
    "    N. Max # of Messages    : 1000",
    "    O. Max # of Days        : 65535",
    "    P. Information File     : None",
    "    R. Origin Line          : Lakeside Relay * Fair Harbour * +1-555-0142",
    "    S. Import Area Tag      : No",
};

void AnswerSetup(Session& s) {
    ASSERT_TRUE(s.WaitFor("Enter the path to FASTECHO.CFG: "));
    s.Press("C:\\NOWHERE");
    s.Press(key::Enter);
    ASSERT_TRUE(s.WaitFor("FASTECHO.CFG not found!"));
    s.Press("C:\\FE");
    s.Press(key::Enter);
    ASSERT_TRUE(s.WaitFor("Enter the path to CONFIG.TG: "));
    s.Press("C:\\TG");
    s.Press(key::Enter);
}

// With or without "/C", a first start is the same setup.
class FirstStart : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(FirstStart, AsksForBothFilesAndWritesTheFirstRunValues) {
    fixtures::TempDir bbs;
    fixtures::WriteSampleBbs(bbs.path());
    Session s(OptionsFor(bbs, GetParam()));
    AnswerSetup(s);
    ASSERT_TRUE(s.WaitFor("Quit and Save"));
    ASSERT_TRUE(s.Settle());

    for (int row = 4; row <= 21; ++row) {
        EXPECT_EQ(s.RowTrimmed(row), kFirstRunRows[row - 4]) << s.Dump();
        int valueLength = int(std::string(kFirstRunRows[row - 4]).size()) - 30;
        if (row == 10) {
            ExpectColours(s, row, {{5, 7}, {2, 8}, {21, 7}, {2, 8}, {8, 7}, {10, 3}, {10, 14}, {8, 9}, {10, 11}});
        } else if (row == 11) {
            ExpectColours(s, row, {{5, 7}, {2, 8}, {21, 7}, {2, 8}, {9, 7}, {1, 8}, {10, 7}});
        } else if (row == 16) {
            ExpectColours(s, row, {{5, 7}, {2, 8}, {21, 7}, {2, 8}, {20, 7}, {3, 8}, {4, 7}});
        } else {
            ExpectColours(s, row, {{5, 7}, {2, 8}, {21, 7}, {2, 8}, {valueLength, 7}});
        }
    }
    EXPECT_EQ(s.Text(2, 23, 41), "  ZORVA Defaults - Change Which Option?: ");
    EXPECT_EQ(s.Text(57, 23, 20), "    Q. Quit and Save");
    ExpectColours(s, 23, {{41, 11}}, 2);
    ExpectColours(s, 23, {{5, 7}, {2, 8}, {13, 7}}, 57);
    EXPECT_EQ(s.CursorCol(), 43);
    EXPECT_EQ(s.CursorRow(), 23);
    EXPECT_TRUE(fixtures::Exists(bbs / "ZORVA.DAT"));

    s.Press("Q");
    harness::ExitStatus end = s.WaitExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(s.ScreenText().find_first_not_of(" \n"), std::string::npos) << s.Dump();

    fixtures::Layout layout = fixtures::ThisBuild();
    Bytes file = fixtures::ReadFile(bbs / "ZORVA.DAT");
    ASSERT_EQ(file.size(), fixtures::ZorvaDatSize(layout));
    EXPECT_EQ(fixtures::Slice(file, 0, 6), (Bytes{4, '1', '.', '0', '2', 0}));
    auto at = [layout](size_t dos) { return fixtures::ZorvaOffset(layout, dos); };
    EXPECT_EQ(fixtures::Slice(file, at(335), 4), (Bytes{0x20, 0x00, 0xBD, 0x04}));
    EXPECT_EQ(fixtures::Slice(file, at(344), 1), Bytes{0x15});
    EXPECT_EQ(fixtures::Slice(file, at(405), 4), (Bytes{0xE8, 0x03, 0xFF, 0xFF}));
    // Every field, with zeros after each text.
    EXPECT_EQ(fixtures::Hex(file), fixtures::Hex(fixtures::ZorvaDatBytes(fixtures::SampleDefaults(), layout)));
    EXPECT_FALSE(fixtures::Exists(bbs / "ZORVA.NEW"));
}

INSTANTIATE_TEST_SUITE_P(Defaults, FirstStart,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"/C"}));

// Broken off before the end, the setup leaves nothing behind (no ZORVA.DAT, no ZORVA.NEW),
// so the next start asks again.
TEST(DefaultsFirstStart, BrokenOffLeavesNoDefaultsFile) {
    fixtures::TempDir bbs;
    fixtures::WriteSampleBbs(bbs.path());
    enum Way { kInterruptKey, kTerminate, kTerminalClosed };
    for (Way way : {kInterruptKey, kTerminate, kTerminalClosed}) {
        SCOPED_TRACE(way == kInterruptKey ? "interrupt key" : way == kTerminate ? "SIGTERM" : "terminal closed");
        {
            Session s(OptionsFor(bbs));
            ASSERT_TRUE(s.WaitFor("Enter the path to FASTECHO.CFG: "));
            s.Press("C:\\FE");
            s.Press(key::Enter);
            ASSERT_TRUE(s.WaitFor("Enter the path to CONFIG.TG: "));
            if (way == kInterruptKey) {
                s.Press(key::CtrlC);
            } else if (way == kTerminate) {
                s.Signal(SIGTERM);
            } else {
                s.HangUp();
            }
            harness::ExitStatus end = s.WaitExit();
            EXPECT_FALSE(end.timedOut);
        }
        EXPECT_FALSE(fixtures::Exists(bbs / "ZORVA.DAT"));
        EXPECT_FALSE(fixtures::Exists(bbs / "ZORVA.NEW"));
    }
    // The next start asks again, and what the broken-off setups left behind is replaced.
    Session again(OptionsFor(bbs));
    AnswerSetup(again);
    ASSERT_TRUE(again.WaitFor("Quit and Save"));
    again.Press("Q");
    EXPECT_EQ(again.WaitExit().code, 0);
    EXPECT_EQ(fixtures::FileSize(bbs / "ZORVA.DAT"), (long long)fixtures::ZorvaDatSize(fixtures::ThisBuild()));
    EXPECT_FALSE(fixtures::Exists(bbs / "ZORVA.NEW"));
}

// A ZORVA.DAT that cannot be opened counts as missing, but one that cannot be replaced
// stops the setup at once, before any question, and stays as it was.
TEST(DefaultsFirstStart, DefaultsFileThatCannotBeCreatedStopsAtOnce) {
    enum Kind { kReadOnlyFile, kDirectory, kReadOnlyDirectory };
    for (Kind kind : {kReadOnlyFile, kDirectory, kReadOnlyDirectory}) {
        SCOPED_TRACE(kind);
        // Root creates files in any directory: that case needs an ordinary user.
        if (kind == kReadOnlyDirectory && geteuid() == 0) continue;
        fixtures::TempDir bbs;
        fixtures::WriteSampleBbs(bbs.path());
        fixtures::TempDir program;
        Bytes before;
        if (kind == kReadOnlyFile) {
            fixtures::WriteZorvaDat(program.path(), fixtures::ThisBuild());
            before = fixtures::ReadFile(program / "ZORVA.DAT");
            fixtures::SetWritable(program / "ZORVA.DAT", false);
        } else if (kind == kDirectory) {
            fixtures::MakeDirs(program / "ZORVA.DAT");
        }
        harness::RunOptions o = OptionsFor(bbs);
        o.programDir = program.path();
        if (kind == kReadOnlyDirectory) {
            // The program is put in place before the directory loses its write bits.
            fixtures::WriteFile(program / "zorva", fixtures::ReadFile(harness::ZorvaExe()));
            chmod((program / "zorva").c_str(), 0755);
            fixtures::SetWritable(program.path(), false);
            o.exe = program / "zorva";
            o.copyExe = false;
        }
        Session s(o);
        harness::ExitStatus end = s.WaitExit();
        EXPECT_EQ(end.code, 5);
        EXPECT_TRUE(s.Contains(ReportStart(5))) << s.Dump();
        EXPECT_FALSE(s.Contains("Enter the path")) << s.Dump();
        if (kind == kReadOnlyFile) { EXPECT_EQ(fixtures::ReadFile(program / "ZORVA.DAT"), before); }
        fixtures::SetWritable(program.path(), true);
    }
}

// ZORVA.DAT is looked for beside the program, whatever the current directory.
TEST(DefaultsFirstStart, DefaultsFileIsFoundFromAnotherDirectory) {
    fixtures::TempDir bbs;
    fixtures::WriteSampleBbs(bbs.path());
    fixtures::TempDir program;
    fixtures::WriteZorvaDat(program.path(), fixtures::ThisBuild());
    harness::RunOptions o = OptionsFor(bbs, {"/C"});
    o.programDir = program.path();
    o.cwd = bbs / "TG/DATA";
    Session s(o);
    ASSERT_TRUE(s.WaitFor("Change Which Option?: "));
    s.Press("Q");
    EXPECT_EQ(s.WaitExit().code, 0);
    EXPECT_FALSE(fixtures::Exists(bbs / "TG/DATA/ZORVA.DAT"));
}

// A ZORVA.DAT shorter than one record opens, so no setup runs: its read fails instead,
// and the file (perhaps the other build's) is left alone.
TEST(DefaultsFirstStart, ShortDefaultsFileIsReportedNotReplaced) {
    for (long long size : {0LL, 100LL}) {
        SCOPED_TRACE(size);
        fixtures::TempDir bbs;
        fixtures::WriteSampleBbs(bbs.path());
        fixtures::WriteZorvaDat(bbs.path(), fixtures::ThisBuild());
        fixtures::Truncate(bbs / "ZORVA.DAT", size);
        Bytes before = fixtures::ReadFile(bbs / "ZORVA.DAT");
        Session s(OptionsFor(bbs, {"/C"}));
        harness::ExitStatus end = s.WaitExit();
        EXPECT_EQ(end.code, 100);
        EXPECT_TRUE(s.Contains(ReportStart(100))) << s.Dump();
        EXPECT_EQ(fixtures::ReadFile(bbs / "ZORVA.DAT"), before);
    }
}

// A CONFIG.TG that cannot be read, or whose data directory holds no NETWORK.DAT, ends
// the setup with the I/O error report after both answers; no ZORVA.DAT is left behind,
// so the next start asks again.
TEST(DefaultsFirstStart, UnreadableTelegardFilesStopTheSetup) {
    struct Case {
        const char* what;
        int error;
        void (*spoil)(const std::string& dir);
    };
    const Case cases[] = {
        {"CONFIG.TG short", 100, [](const std::string& dir) { fixtures::Truncate(fixtures::ConfigTgPath(dir), 100); }},
        {"NETWORK.DAT gone", 2,
         [](const std::string& dir) { std::remove(fixtures::DataPath(dir, "NETWORK.DAT").c_str()); }},
        {"data directory gone", 3,
         [](const std::string& dir) {
             for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "NETWORK.DAT", "NODES.DAT"}) {
                 std::remove(fixtures::DataPath(dir, name).c_str());
             }
             rmdir((dir + "/TG/DATA").c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir bbs;
        fixtures::WriteSampleBbs(bbs.path());
        c.spoil(bbs.path());
        {
            Session s(OptionsFor(bbs));
            AnswerSetup(s);
            harness::ExitStatus end = s.WaitExit();
            EXPECT_EQ(end.code, c.error);
            EXPECT_TRUE(s.Contains(ReportStart(c.error))) << s.Dump();
        }
        EXPECT_FALSE(fixtures::Exists(bbs / "ZORVA.DAT"));
        EXPECT_FALSE(fixtures::Exists(bbs / "ZORVA.NEW"));
        Session again(OptionsFor(bbs));
        EXPECT_TRUE(again.WaitFor("Enter the path to FASTECHO.CFG: "));
    }
}

}  // namespace
