// The import run's spine as the sysop meets it: modes, the start-up phases and their
// texts, every early end, the backups, the lock file and the terminal left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"
#include "platform/build_profile.h"
#include "shell/run_sequence.h"

namespace {

using fixtures::Bytes;

// What the I/O error report starts with for an error number, in this build's form.
std::string ReportStart(int error) {
    char text[40];
    std::snprintf(text, sizeof text, kOs2Build ? "Runtime error %d at " : "Runtime error %03d at ", error);
    return text;
}

// Strips the {white} markers of an expected row.
std::string Plain(std::string_view marked) {
    std::string plain;
    for (char c : marked)
        if (c != '{' && c != '}') plain += c;
    return plain;
}

// Expects the row to start with the marked text: the characters in {braces} white (15),
// the others light grey (7). Blanks are not colour-checked.
void ExpectRowStarts(harness::Session& s, int row, std::string_view marked) {
    std::string plain = Plain(marked);
    EXPECT_EQ(s.Text(1, row, int(plain.size())), plain) << "row " << row << "\n" << s.Dump();
    bool white = false;
    int col = 1;
    for (char c : marked) {
        if (c == '{' || c == '}') {
            white = c == '{';
            continue;
        }
        if (c != ' ') { EXPECT_EQ(s.CellAt(col, row).fg, white ? 15 : 7) << "row " << row << " column " << col; }
        ++col;
    }
}

const char* const kDefaultsRow = "   Reading defaults from {ZORVA.DAT}...";
const char* const kConfigRow = "   Gathering information from {CONFIG.TG}...";
const char* const kFastEchoRow = "   Gathering information from {FASTECHO.CFG}...";
const char* const kMAreasRow = "   Copying{ MAREAS.DAT} to {MAREAS.BAK}...";
const char* const kMScanRow = "   Copying{ MSCAN.DAT} to {MSCAN.BAK}...";
const char* const kNodesRow = "   Checking for active nodes...";
const char* const kQwkRow = "   Determining High QWK Index Number...";
const char* const kGroupPrompt = "Which Group would you like to import?";

// A sample BBS on drive C with this build's ZORVA.DAT beside the program copy.
struct Tree {
    fixtures::TempDir dir;
    fixtures::Bbs bbs = fixtures::SampleBbs();
    long fileSizeLimit = -1;  // bytes a file may grow to, as on a full disk

    Tree(bool withDefaults = true) {
        fixtures::WriteBbs(dir.path(), bbs);
        if (withDefaults) fixtures::WriteZorvaDat(dir.path(), fixtures::ThisBuild());
    }
    std::unique_ptr<harness::Session> Start(std::vector<std::string> args = {}) const {
        harness::RunOptions options;
        options.programDir = dir.path();
        options.args = std::move(args);
        options.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}};
        options.fileSizeLimit = fileSizeLimit;
        return std::make_unique<harness::Session>(options);
    }
    std::string Data(std::string_view name) const { return fixtures::DataPath(dir.path(), name); }
    std::string ConfigTg() const { return fixtures::ConfigTgPath(dir.path()); }
    std::string Lock() const { return fixtures::SemaPath(dir.path()) + "/TGLOCK.1"; }
    bool Has(std::string_view name) const { return fixtures::Exists(Data(name)); }
    Bytes Read(std::string_view name) const { return fixtures::ReadFile(Data(name)); }
    // True when the backup exists and holds exactly the bytes of the original.
    bool IsCopy(std::string_view backup, std::string_view original) const {
        return Has(backup) && Has(original) && Read(backup) == Read(original);
    }
};

void ExpectModesRestored(harness::Session& s) { EXPECT_EQ(s.ModesNow(), s.ModesAtStart()); }

// Leaves the group screen with Enter: a planned end with the lock erased.
void LeaveAtGroupScreen(const Tree& tree, harness::Session& s) {
    ASSERT_TRUE(s.WaitFor(kGroupPrompt));
    s.Press(harness::key::Enter);
    harness::ExitStatus end = s.WaitExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(fixtures::Exists(tree.Lock()));
    ExpectModesRestored(s);
}

TEST(ShellRun, CreditsScreenEndsAtOnceAndCreatesNothing) {
    for (const char* argument : {"/V", "/v"}) {
        SCOPED_TRACE(argument);
        Tree tree(false);
        auto s = tree.Start({argument});
        harness::ExitStatus end = s->WaitExit();
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(s->RowTrimmed(1).rfind("Zorva v1.02 - ", 0), 0u) << s->Dump();
        EXPECT_NE(s->RowTrimmed(2), "");
        EXPECT_EQ(s->RowTrimmed(3), "");
        EXPECT_EQ(s->RowTrimmed(4), std::string("Compiled Under: ") + ZORVA_COMPILER);
        EXPECT_EQ(s->RowTrimmed(5), "Compilation Date: " + CreditsDate(ZORVA_BUILD_STAMP));
        EXPECT_EQ(s->CellAt(1, 1).fg, 7);
        EXPECT_EQ(s->CursorRow(), 6);
        EXPECT_FALSE(fixtures::Exists(tree.dir / "ZORVA.DAT"));
        ExpectModesRestored(*s);
    }
}

TEST(ShellRun, EditorArgumentOpensTheEditor) {
    for (const char* argument : {"/C", "/c"}) {
        SCOPED_TRACE(argument);
        Tree tree;
        auto s = tree.Start({argument});
        ASSERT_TRUE(s->WaitFor("Change Which Option?"));
        s->Press("Q");
        EXPECT_EQ(s->WaitExit().code, 0);
        EXPECT_FALSE(tree.Has("MAREAS.BAK"));
        EXPECT_FALSE(fixtures::Exists(tree.Lock()));
    }
}

TEST(ShellRun, PhaseLinesThenTheGroupScreen) {
    Tree tree;
    auto s = tree.Start();
    // The group screen blanks these rows once the 300 ms pause after the last phase is over,
    // so the rows are taken from one snapshot.
    ASSERT_TRUE(s->WaitForRow(12, std::string(kQwkRow) + " done."));
    std::string screen = s->ScreenText();
    std::vector<std::string> rows;
    for (size_t at = 0; at <= screen.size();) {
        size_t end = screen.find('\n', at);
        if (end == std::string::npos) end = screen.size();
        std::string row = screen.substr(at, end - at);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        rows.push_back(row);
        at = end + 1;
    }
    ASSERT_GE(rows.size(), 12u);
    const char* const expected[] = {kDefaultsRow, kConfigRow, kFastEchoRow, kMAreasRow,
                                    kMScanRow,    "",         kNodesRow,    kQwkRow};
    for (int k = 0; k < 8; ++k) {
        std::string want = *expected[k] ? Plain(expected[k]) + " done." : "";
        EXPECT_EQ(rows[size_t(4 + k)], want) << "row " << 5 + k;
    }
    EXPECT_TRUE(s->Contains("Zorva v1.02"));
    EXPECT_TRUE(fixtures::Exists(tree.Lock()));
    LeaveAtGroupScreen(tree, *s);
    EXPECT_EQ(tree.Read("MAREAS.BAK"), tree.Read("MAREAS.DAT"));
    EXPECT_EQ(tree.Read("MSCAN.BAK"), tree.Read("MSCAN.DAT"));
}

TEST(ShellRun, NormalEndShowsTheSummaryAndErasesTheLock) {
    Tree tree;
    size_t before = tree.Read("MAREAS.DAT").size() / fixtures::kMAreaSize;
    auto s = tree.Start();
    ASSERT_TRUE(s->WaitFor(kGroupPrompt));
    s->Press("!");
    ASSERT_TRUE(s->WaitFor("Viva la Morvane!"));
    harness::ExitStatus end = s->WaitExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
    size_t after = tree.Read("MAREAS.DAT").size() / fixtures::kMAreaSize;
    ASSERT_GT(after, before);
    EXPECT_TRUE(s->Contains("  Total # of message bases imported = " + std::to_string(after - before) + " "));
    EXPECT_TRUE(s->Contains("  Time Elapsed = "));
    EXPECT_TRUE(s->Contains(" mb's/sec"));
    EXPECT_TRUE(s->Contains("  Remember to run INDEX BUILD AREAS!"));
    EXPECT_FALSE(fixtures::Exists(tree.Lock()));
    ExpectModesRestored(*s);
}

// A run that stops on the way: what the row shows and what is left on disk.
struct StopCase {
    const char* what;
    std::function<void(Tree&)> setup;
    int row;
    std::string rowText;             // the row up to the report, or all of it (marked as ExpectRowStarts)
    int exitCode;                    // 0: a planned end; otherwise the report's number follows rowText
    bool mareasBackup, mscanBackup;  // made by this run, a copy of the original
    bool lockLeft;
    std::vector<std::string> nextRows = {};
};

TEST(ShellRun, EachStopShowsItsTextAndLeavesTheFilesAsDue) {
    auto rewriteConfig = [](Tree& t, auto change) {
        fixtures::TelegardConfig c = t.bbs.config;
        change(c);
        fixtures::WriteFile(t.ConfigTg(), fixtures::ConfigTgBytes(c));
    };
    const StopCase cases[] = {
        {"CONFIG.TG missing", [](Tree& t) { std::remove(t.ConfigTg().c_str()); }, 6, kConfigRow, 2, false, false,
         false},
        {"CONFIG.TG read-only", [](Tree& t) { fixtures::SetWritable(t.ConfigTg(), false); }, 6, kConfigRow, 5, false,
         false, false},
        {"CONFIG.TG short", [](Tree& t) { fixtures::Truncate(t.ConfigTg(), 8611); }, 6, kConfigRow, 100, false, false,
         false},
        {"FASTECHO.CFG missing", [](Tree& t) { std::remove(fixtures::FastEchoPath(t.dir.path()).c_str()); }, 7,
         kFastEchoRow, 2, false, false, false},
        {"MAREAS.DAT missing", [](Tree& t) { std::remove(t.Data("MAREAS.DAT").c_str()); }, 8,
         std::string(kMAreasRow) + "{ MAREAS.DAT} not found.", 0, false, false, false},
        {"MAREAS.DAT read-only", [](Tree& t) { fixtures::SetWritable(t.Data("MAREAS.DAT"), false); }, 8, kMAreasRow, 5,
         false, false, false},
        {"MAREAS.DAT a directory",
         [](Tree& t) {
             std::remove(t.Data("MAREAS.DAT").c_str());
             fixtures::MakeDirs(t.Data("MAREAS.DAT"));
         },
         8, kMAreasRow, 5, false, false, false},
        {"disk full while copying", [](Tree& t) { t.fileSizeLimit = 1000; }, 8, kMAreasRow, 101, false, false, false},
        {"MAREAS.BAK read-only",
         [](Tree& t) {
             fixtures::WriteFile(t.Data("MAREAS.BAK"), fixtures::Pattern(50));
             fixtures::SetWritable(t.Data("MAREAS.BAK"), false);
         },
         8, kMAreasRow, 5, false, false, false},
        // Once its line says "done.", MAREAS.BAK is the copy, whatever fails after it.
        {"MSCAN.BAK read-only",
         [](Tree& t) {
             fixtures::WriteFile(t.Data("MAREAS.BAK"), fixtures::Pattern(50));
             fixtures::WriteFile(t.Data("MSCAN.BAK"), fixtures::Pattern(60));
             fixtures::SetWritable(t.Data("MSCAN.BAK"), false);
         },
         9, kMScanRow, 5, true, false, false},
        {"MSCAN.DAT read-only", [](Tree& t) { fixtures::SetWritable(t.Data("MSCAN.DAT"), false); }, 9, kMScanRow, 5,
         true, false, false},
        {"MSCAN.DAT a directory",
         [](Tree& t) {
             std::remove(t.Data("MSCAN.DAT").c_str());
             fixtures::MakeDirs(t.Data("MSCAN.DAT"));
         },
         9, kMScanRow, 5, true, false, false},
        // MAREAS.DAT's 1900 bytes fit, MSCAN.DAT's 2304 do not.
        {"disk full while copying MSCAN.DAT", [](Tree& t) { t.fileSizeLimit = 2000; }, 9, kMScanRow, 101, true, false,
         false},
        {"MSCAN.DAT missing", [](Tree& t) { std::remove(t.Data("MSCAN.DAT").c_str()); }, 9,
         std::string(kMScanRow) + "{ MSCAN.DAT} not found.", 0, true, false, false},
        {"node 3 active",
         [](Tree& t) {
             fixtures::WriteFile(t.Data("NODES.DAT"), fixtures::NodesBytes({0, 1, 2, 7}));
         },
         11,
         std::string(kNodesRow) + " Node 3 is active!",
         0,
         true,
         true,
         false,
         {"   Please run ZORVA only when all nodes are clear.", ""}},
        {"semaphore directory missing",
         [&](Tree& t) { rewriteConfig(t, [](fixtures::TelegardConfig& c) { c.semaphorepath = "C:\\TG\\GONE\\"; }); },
         12, "", 3, true, true, false},
        {"MAREAS.DAT empty", [](Tree& t) { fixtures::Truncate(t.Data("MAREAS.DAT"), 0); }, 12, kQwkRow, 100, true, true,
         true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        c.setup(tree);
        auto s = tree.Start();
        harness::ExitStatus end = s->WaitExit();
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, c.exitCode);

        // Every row before the stop shows its phase done, in its colours.
        const char* const phases[] = {kDefaultsRow, kConfigRow, kFastEchoRow, kMAreasRow, kMScanRow, "", kNodesRow};
        for (int row = 5; row < c.row; ++row) {
            const char* phase = phases[row - 5];
            if (*phase) ExpectRowStarts(*s, row, std::string(phase) + " done.");
        }
        ExpectRowStarts(*s, c.row, c.rowText);
        std::string shown = s->RowTrimmed(c.row);
        std::string plain = Plain(c.rowText);
        if (c.exitCode != 0) {
            EXPECT_EQ(shown.substr(0, plain.size() + ReportStart(c.exitCode).size()), plain + ReportStart(c.exitCode))
                << s->Dump();
            EXPECT_EQ(shown.back(), '.');
        } else {
            EXPECT_EQ(shown, plain) << s->Dump();
        }
        for (size_t k = 0; k < c.nextRows.size(); ++k) EXPECT_EQ(s->RowTrimmed(c.row + 1 + int(k)), c.nextRows[k]);

        EXPECT_EQ(tree.IsCopy("MAREAS.BAK", "MAREAS.DAT"), c.mareasBackup);
        EXPECT_EQ(tree.IsCopy("MSCAN.BAK", "MSCAN.DAT"), c.mscanBackup);
        EXPECT_EQ(fixtures::Exists(tree.Lock()), c.lockLeft);
        // A run that fails cleanly leaves no copy under its temporary name.
        EXPECT_FALSE(tree.Has("MAREAS.$$$"));
        EXPECT_FALSE(tree.Has("MSCAN.$$$"));
        ExpectModesRestored(*s);
    }
}

// MSCAN.DAT that cannot be opened after MAREAS.BAK is made: the new MAREAS.BAK stays,
// the old pair is kept as the restore point it was, and nothing is left half-made.
TEST(ShellRun, AFailedMScanBackupKeepsTheRestorePoint) {
    Tree tree;
    const Bytes oldMAreas = fixtures::Pattern(380, 1), oldMScan = fixtures::Pattern(2304, 2);
    fixtures::WriteFile(tree.Data("MAREAS.BAK"), oldMAreas);
    fixtures::WriteFile(tree.Data("MSCAN.BAK"), oldMScan);
    fixtures::SetWritable(tree.Data("MSCAN.DAT"), false);
    auto s = tree.Start();
    harness::ExitStatus end = s->WaitExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 5);
    ExpectRowStarts(*s, 8, std::string(kMAreasRow) + " done.");
    EXPECT_TRUE(tree.IsCopy("MAREAS.BAK", "MAREAS.DAT"));
    EXPECT_EQ(tree.Read("MSCAN.BAK"), oldMScan);
    EXPECT_EQ(tree.Read("RESTORE/00000001.MAR"), oldMAreas);
    EXPECT_EQ(tree.Read("RESTORE/00000001.MSC"), oldMScan);
    EXPECT_FALSE(tree.Has("RESTORE/BACKUPS.INF"));  // it told of a pair no longer there
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Data("")))
        EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    EXPECT_FALSE(fixtures::Exists(tree.Lock()));
    ExpectModesRestored(*s);
}

// The lock is erased before the summary is written: a lock that someone else took away
// stops the run there, after the import, with no summary.
TEST(ShellRun, LockGoneAtTheEndStopsBeforeTheSummary) {
    Tree tree;
    size_t before = tree.Read("MAREAS.DAT").size();
    auto s = tree.Start();
    ASSERT_TRUE(s->WaitFor(kGroupPrompt));
    ASSERT_EQ(std::remove(tree.Lock().c_str()), 0);
    s->Press("!");
    harness::ExitStatus end = s->WaitExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 2);
    EXPECT_TRUE(s->Contains(ReportStart(2))) << s->Dump();
    EXPECT_FALSE(s->Contains("Total # of message bases imported"));
    EXPECT_FALSE(s->Contains("Viva la Morvane!"));
    EXPECT_GT(tree.Read("MAREAS.DAT").size(), before);
    ExpectModesRestored(*s);
}

// A phase text is on screen while its work is still going on: a MAREAS.DAT that never
// delivers its bytes (a pipe) holds the copy, and the whole line must show meanwhile.
TEST(ShellRun, PhaseTextShowsWhileItsWorkIsSlow) {
    // A MAREAS.DAT of 3 GiB (sparse, so it costs no disk) takes seconds to copy; the
    // run is ended long before the copy could fill anything.
    Tree tree;
    fixtures::Truncate(tree.Data("MAREAS.DAT"), 3LL << 30);
    auto s = tree.Start();
    EXPECT_TRUE(s->WaitForRow(8, Plain(kMAreasRow), 3000));
    EXPECT_TRUE(s->Running());
    s->Signal(SIGTERM);
    EXPECT_EQ(s->WaitExit().signal, SIGTERM);
}

TEST(ShellRun, FastEchoAreaRecordsTooShortAreRefused) {
    Tree tree;
    fixtures::FastEchoFile fe = tree.bbs.fastecho;
    fe.areaRecSize = 170;
    fixtures::WriteFile(fixtures::FastEchoPath(tree.dir.path()), fixtures::FastEchoBytes(fe));
    auto s = tree.Start();
    harness::ExitStatus end = s->WaitExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 1);
    ExpectRowStarts(*s, 7, kFastEchoRow);
    EXPECT_EQ(s->RowTrimmed(7), Plain(kFastEchoRow) + " area records too short: 170 bytes");
    EXPECT_EQ(s->RowTrimmed(8), "");
    EXPECT_FALSE(tree.Has("MAREAS.BAK"));
    EXPECT_FALSE(fixtures::Exists(tree.Lock()));
}

TEST(ShellRun, NodeFilesWithoutAnActiveNodeLetTheRunGoOn) {
    Bytes cut = fixtures::NodesBytes({1, 0, 9});  // the third record's status lies beyond byte 700
    cut.resize(700);
    for (const Bytes& nodes : {cut, Bytes{}}) {
        SCOPED_TRACE(nodes.size());
        Tree tree;
        fixtures::WriteFile(tree.Data("NODES.DAT"), nodes);
        auto s = tree.Start();
        LeaveAtGroupScreen(tree, *s);
    }
}

TEST(ShellRun, OldBackupsAreReplacedAndAStaleLockEmptied) {
    Tree tree;
    ASSERT_NE(tree.Read("MAREAS.DAT").size() % 1000, 0u);
    ASSERT_NE(tree.Read("MSCAN.DAT").size() % 1000, 0u);
    fixtures::WriteFile(tree.Data("MAREAS.BAK"), fixtures::Pattern(7000, 1));
    fixtures::WriteFile(tree.Data("MSCAN.BAK"), fixtures::Pattern(9000, 2));
    fixtures::WriteText(tree.Lock(), "left by a run that crashed");
    auto s = tree.Start();
    ASSERT_TRUE(s->WaitFor(kGroupPrompt));
    EXPECT_EQ(fixtures::FileSize(tree.Lock()), 0);
    EXPECT_EQ(tree.Read("MAREAS.BAK"), tree.Read("MAREAS.DAT"));
    EXPECT_EQ(tree.Read("MSCAN.BAK"), tree.Read("MSCAN.DAT"));
    LeaveAtGroupScreen(tree, *s);
}

TEST(ShellRun, InterruptKeyAtTheGroupScreen) {
    Tree tree;
    auto s = tree.Start();
    ASSERT_TRUE(s->WaitFor(kGroupPrompt));
    s->Press(harness::key::CtrlC);
    harness::ExitStatus end = s->WaitExit();
    if (kInterruptEndsProgram) {
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, 255);
        EXPECT_TRUE(s->Contains("^C")) << s->Dump();
    } else {
        EXPECT_FALSE(end.exited);
        EXPECT_EQ(end.signal, SIGINT);
    }
    EXPECT_TRUE(fixtures::Exists(tree.Lock()));
    ExpectModesRestored(*s);
}

TEST(ShellRun, TerminationSignalRestoresTheTerminal) {
    Tree tree;
    auto s = tree.Start();
    ASSERT_TRUE(s->WaitFor(kGroupPrompt));
    s->Signal(SIGTERM);
    harness::ExitStatus end = s->WaitExit();
    EXPECT_EQ(end.signal, SIGTERM);
    ExpectModesRestored(*s);
}

}  // namespace
