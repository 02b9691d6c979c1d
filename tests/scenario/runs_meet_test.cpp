// Two runs on one BBS, and runs cut off: the second of two runs is refused before it
// copies anything; after a run killed while it changed MAREAS.DAT or MSCAN.DAT the next
// one stops before it replaces the backups, the only copy of the files as they were; a
// run that ended before it changed anything leaves nothing that stops the next one.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "scenario/fault_promises.h"
#include "scenario/kill_at_write.h"

namespace {

using faults::Bytes;
using faults::Journey;
using faults::MaybeBytes;

constexpr int kOtherRunCode = 75;
constexpr int kUnfinishedRunCode = 65;
const std::string kOtherRunLines[] = {
    "   Another run of ZORVA or zorva-tool is working on these files.",
    "   Please run ZORVA again when it has finished.",
};
const std::string kUnfinishedLines[] = {
    "   An earlier run did not finish: it was stopped after it began changing",
    "   MAREAS.DAT and MSCAN.DAT. Their backups MAREAS.BAK and MSCAN.BAK still hold",
    "   them as they were before that run, and are kept as they are.",
    "   To restore, copy MAREAS.BAK to MAREAS.DAT and MSCAN.BAK to MSCAN.DAT",
    "   (or run zorva-tool undo); to look first, run zorva-tool check.",
};
// Rows 5 to 7 hold the first three phase lines; a refusal follows on row 8.
constexpr int kRefusalRow = 8;

// The sample's existing areas end at QWK number 7; group E appends these.
constexpr int32_t kSampleHighQwk = 7;
const std::vector<std::string> kGroupEFiles = {"NETMAIL", "NET21", "NET1", "NETPNT"};

constexpr const char* kLargeGroup = "Z";

std::vector<std::string> LargeGroupFiles(int areas) {
    std::vector<std::string> names;
    for (int i = 0; i < areas; ++i) names.push_back("BIG" + std::to_string(i));
    return names;
}

// MAREAS.DAT holds its areas as they were, then `files` once each, numbered on from the
// highest QWK number; every user has the new areas' bits set and every other bit kept.
void ExpectImported(const faults::Tree& t, const std::vector<std::string>& files) {
    const Bytes& mareasBefore = *t.before.at("MAREAS.DAT");
    Bytes mareas = fixtures::ReadFile(t.Data("MAREAS.DAT"));
    ASSERT_EQ(mareas.size(), mareasBefore.size() + files.size() * fixtures::kMAreaSize);
    EXPECT_TRUE(faults::StartsWith(mareas, mareasBefore));
    std::vector<fixtures::MArea> areas = fixtures::DecodeMAreas(mareas);
    const size_t existing = t.bbs.mareas.size();
    std::set<int32_t> qwk;
    for (size_t k = 0; k < files.size(); ++k) {
        const fixtures::MArea& a = areas[existing + k];
        ASSERT_EQ(a.filename, files[k]) << "area " << existing + k + 1;
        ASSERT_EQ(int32_t(a.qwkindex), kSampleHighQwk + 1 + int32_t(k)) << "area " << existing + k + 1;
        qwk.insert(int32_t(a.qwkindex));
    }
    EXPECT_EQ(qwk.size(), files.size());

    const Bytes& mscanBefore = *t.before.at("MSCAN.DAT");
    const size_t r = t.bbs.config.mscanrecsize;
    Bytes newBits(r, 0);
    for (size_t k = existing; k < existing + files.size(); ++k) newBits[k / 8] |= uint8_t(0x80 >> (k % 8));
    Bytes want = mscanBefore;
    for (size_t at = 0; at + r <= want.size(); at += r)
        for (size_t b = 0; b < r; ++b) want[at + b] |= newBits[b];
    EXPECT_TRUE(fixtures::ReadFile(t.Data("MSCAN.DAT")) == want) << "scan bits of the new areas not as due";
}

// The second program directory of a tree: its own copy of zorva and ZORVA.DAT, since a
// running program's file cannot be copied over.
struct SecondProgram {
    fixtures::TempDir dir;
    harness::RunOptions Options(const faults::Tree& t) {
        fixtures::WriteZorvaDat(dir.path(), fixtures::ThisBuild());
        harness::RunOptions o = t.Options(Journey::kImport);
        o.programDir = dir.path();
        return o;
    }
};

// The screen of a refused run: its lines on rows 8 on, light grey, after the three phase
// lines, and no backup begun.
void ExpectRefusal(harness::Session& s, const std::string* lines, size_t count) {
    EXPECT_EQ(s.RowTrimmed(7), "   Gathering information from FASTECHO.CFG... done.") << s.Dump();
    for (size_t k = 0; k < count; ++k) EXPECT_EQ(s.RowTrimmed(kRefusalRow + int(k)), lines[k]) << s.Dump();
    EXPECT_EQ(s.RowTrimmed(kRefusalRow + int(count)), "");
    EXPECT_EQ(s.CellAt(4, kRefusalRow).fg, 7);
    EXPECT_FALSE(s.Contains("Copying"));
    EXPECT_FALSE(faults::HasReport(s));
}

// The files a refused run must leave exactly as it found them.
std::map<std::string, MaybeBytes> Untouchable(const faults::Tree& t) {
    std::map<std::string, MaybeBytes> files;
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "MAREAS.BAK", "MSCAN.BAK", "ZORVA.RUN"})
        files[name] = faults::ReadIfFile(t.Data(name));
    files["TGLOCK.1"] = faults::ReadIfFile(t.Lock());
    return files;
}

TEST(RunsMeet, ASecondRunIsRefusedWhileTheFirstWaitsAtTheGroupScreen) {
    faults::Tree t(Journey::kImport);
    t.Snapshot();
    auto first = faults::Start(t.Options(Journey::kImport));
    ASSERT_TRUE(faults::Await(*first, faults::kGroupPrompt));
    const std::map<std::string, MaybeBytes> held = Untouchable(t);
    ASSERT_TRUE(held.at("TGLOCK.1").has_value());

    SecondProgram other;
    auto second = faults::Start(other.Options(t));
    harness::ExitStatus refused = second->WaitExit(20000);
    EXPECT_TRUE(refused.exited);
    EXPECT_EQ(refused.code, kOtherRunCode);
    ExpectRefusal(*second, kOtherRunLines, std::size(kOtherRunLines));
    EXPECT_EQ(second->ModesNow(), second->ModesAtStart());
    EXPECT_TRUE(Untouchable(t) == held) << "the refused run changed a file";

    // The first run goes on as if alone.
    first->Press("E");
    harness::ExitStatus end = first->WaitExit(30000);
    for (const std::string& broken : faults::BrokenPromises(t, *first, end, 0)) ADD_FAILURE() << broken;
    ExpectImported(t, kGroupEFiles);
    EXPECT_TRUE(first->Contains("  Total # of message bases imported = 4")) << first->Dump();
    EXPECT_FALSE(fixtures::Exists(t.Lock()));
    EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
}

// A large import with a second run started at the same moment, or while the first one
// appends: exactly one run imports, every area once, with QWK numbers of its own.
TEST(RunsMeet, TwoRunsAtOnceImportEveryAreaOnce) {
    for (bool whileImporting : {false, true}) {
        SCOPED_TRACE(whileImporting ? "the second started while the first appends" : "both started at once");
        // The first is held at its first append until the second has met its lock: on a
        // busy machine it could otherwise finish before a slow start got that far. A quick
        // import may still have ended before the hold lands; it is then run again.
        bool met = false;
        for (int attempt = 0; attempt < 5 && !met; ++attempt) {
            faults::Tree t(Journey::kImport, fixtures::LargeSampleBbs(5000, whileImporting ? 20000 : 300, 1024));
            t.Snapshot();
            SecondProgram other;
            const long long mareasBefore = fixtures::FileSize(t.Data("MAREAS.DAT"));

            auto first = faults::Start(t.Options(Journey::kImport));
            std::unique_ptr<harness::Session> second;
            harness::ExitStatus ends[2];
            if (whileImporting) {
                ASSERT_TRUE(faults::Await(*first, faults::kGroupPrompt));
                const pid_t held = faults::PidOf(*first);
                const std::string mareas = t.Data("MAREAS.DAT");
                KillAtWrite hold(
                    held, mareas, [=] { return fixtures::FileSize(mareas) > mareasBefore; }, SIGSTOP);
                ASSERT_TRUE(hold.Watching());
                first->Press(kLargeGroup);
                ASSERT_TRUE(first->WaitUntil([&] { return hold.Signalled(); }, "the first appended area", 20000));
                if (faults::PidOf(*first) != held) {  // it had ended: no run left to meet
                    first->WaitExit(60000);
                    continue;
                }
                second = faults::Start(other.Options(t));
                ends[1] = faults::Drive(*second, Journey::kImport, kLargeGroup);
                first->Signal(SIGCONT);
                ends[0] = first->WaitExit(60000);
            } else {
                // Whichever takes the lock waits at its group screen until the other has
                // been refused: a key pressed sooner could let the winner finish before a
                // slow start of the other had even looked at the lock.
                second = faults::Start(other.Options(t));
                ASSERT_TRUE(first->WaitUntil([&] { return !first->Running() || !second->Running(); },
                                             "one of the two runs refused", 20000));
                const bool firstWaits = first->Running();
                ends[firstWaits ? 1 : 0] = (firstWaits ? second : first)->WaitExit(20000);
                ends[firstWaits ? 0 : 1] = faults::Drive(firstWaits ? *first : *second, Journey::kImport, kLargeGroup);
            }

            ASSERT_TRUE(ends[0].exited && ends[1].exited);
            EXPECT_EQ(std::multiset<int>({ends[0].code, ends[1].code}), std::multiset<int>({0, kOtherRunCode}));
            harness::Session& refused = ends[0].code == kOtherRunCode ? *first : *second;
            ExpectRefusal(refused, kOtherRunLines, std::size(kOtherRunLines));
            ExpectImported(t, LargeGroupFiles(5000));
            EXPECT_TRUE(fixtures::ReadFile(t.Data("MAREAS.BAK")) == *t.before.at("MAREAS.DAT"));
            EXPECT_TRUE(fixtures::ReadFile(t.Data("MSCAN.BAK")) == *t.before.at("MSCAN.DAT"));
            EXPECT_FALSE(fixtures::Exists(t.Lock()));
            EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
            met = true;
        }
        EXPECT_TRUE(met) << "the first run always ended before it could be held";
    }
}

TEST(RunsMeet, ARunKilledWhileItChangesTheFilesStopsTheNextOne) {
    constexpr int kAreas = 5000;
    struct KillPoint {
        const char* what;
        const char* written;     // the file whose write sets the kill off
        long long mareasGrowth;  // bytes appended before it may strike
        // Whether the run, held where the kill struck, was still at that step.
        std::function<bool(const faults::Tree&, const std::vector<std::string>&)> inStep;
    };
    const KillPoint points[] = {
        {"in the import loop", "MAREAS.DAT", 200 * 380,
         [](const faults::Tree& t, const std::vector<std::string>& files) {
             long long appended =
                 fixtures::FileSize(t.Data("MAREAS.DAT")) - (long long)t.before.at("MAREAS.DAT")->size();
             return appended >= 200 * 380 && appended < (long long)(files.size() * 380) &&
                    t.Now("MSCAN.DAT") == t.before.at("MSCAN.DAT");
         }},
        {"in the scan-flag update", "MSCAN.DAT", 0,
         [](const faults::Tree& t, const std::vector<std::string>& files) {
             MaybeBytes mscan = t.Now("MSCAN.DAT");
             const size_t r = t.bbs.config.mscanrecsize;
             return fixtures::FileSize(t.Data("MAREAS.DAT")) ==
                        (long long)(t.before.at("MAREAS.DAT")->size() + files.size() * 380) &&
                    mscan && mscan != t.before.at("MSCAN.DAT") &&
                    // the last user's record not yet rewritten: the update had not ended
                    std::equal(mscan->end() - long(r), mscan->end(), t.before.at("MSCAN.DAT")->end() - long(r));
         }},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.what);
        const std::vector<std::string> files = LargeGroupFiles(kAreas);
        // The run is stopped at the write, looked at, and killed. A quick run may get past
        // the step before the stop lands; then it is run again on a fresh tree.
        std::unique_ptr<faults::Tree> tree;
        bool struck = false;
        for (int attempt = 0; attempt < 5 && !struck; ++attempt) {
            tree = std::make_unique<faults::Tree>(Journey::kImport, fixtures::LargeSampleBbs(kAreas, 20000, 1024));
            faults::Tree& t = *tree;
            t.Snapshot();
            auto killed = faults::Start(t.Options(Journey::kImport));
            ASSERT_TRUE(faults::Await(*killed, faults::kGroupPrompt));
            const long long mareasBefore = (long long)t.before.at("MAREAS.DAT")->size();
            const pid_t pid = faults::PidOf(*killed);
            {
                const std::string mareas = t.Data("MAREAS.DAT");
                const long long growth = point.mareasGrowth;
                KillAtWrite stop(
                    pid, t.Data(point.written), [=] { return fixtures::FileSize(mareas) - mareasBefore >= growth; },
                    SIGSTOP);
                ASSERT_TRUE(stop.Watching());
                killed->Press(kLargeGroup);
                ASSERT_TRUE(killed->WaitUntil([&] { return stop.Signalled(); }, "the write", 60000));
            }
            struck = point.inStep(t, files);
            kill(pid, SIGKILL);
            harness::ExitStatus end = killed->WaitExit(60000);
            if (struck) { ASSERT_EQ(end.signal, SIGKILL) << "the run was not killed"; }
        }
        ASSERT_TRUE(struck) << "the run was never stopped inside the step";
        faults::Tree& t = *tree;
        MaybeBytes marker = faults::ReadIfFile(t.RunMarker());
        ASSERT_TRUE(marker) << "the killed run left no ZORVA.RUN";
        EXPECT_TRUE(faults::IsWholeRunMarker(*marker, t)) << std::string(marker->begin(), marker->end());
        const std::map<std::string, MaybeBytes> left = Untouchable(t);
        EXPECT_TRUE(left.at("MAREAS.BAK") == t.before.at("MAREAS.DAT")) << "MAREAS.BAK is not the original";
        EXPECT_TRUE(left.at("MSCAN.BAK") == t.before.at("MSCAN.DAT")) << "MSCAN.BAK is not the original";

        // The next run stops before the backups, and changes nothing.
        auto next = faults::Start(t.Options(Journey::kImport));
        harness::ExitStatus refused = next->WaitExit(30000);
        EXPECT_TRUE(refused.exited);
        EXPECT_EQ(refused.code, kUnfinishedRunCode);
        ExpectRefusal(*next, kUnfinishedLines, std::size(kUnfinishedLines));
        EXPECT_EQ(next->CellAt(4, kRefusalRow + 1).fg, 15);  // MAREAS.DAT in white
        EXPECT_TRUE(Untouchable(t) == left) << "the refused run changed a file";

        // Restored as the screen says, the next run imports as if the killed one never ran.
        fixtures::WriteFile(t.Data("MAREAS.DAT"), *left.at("MAREAS.BAK"));
        fixtures::WriteFile(t.Data("MSCAN.DAT"), *left.at("MSCAN.BAK"));
        auto restored = faults::Start(t.Options(Journey::kImport));
        harness::ExitStatus end = faults::Drive(*restored, Journey::kImport, kLargeGroup);
        for (const std::string& broken : faults::BrokenPromises(t, *restored, end, 0)) ADD_FAILURE() << broken;
        ExpectImported(t, files);
        EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
        EXPECT_FALSE(fixtures::Exists(t.Lock()));
    }
}

// Runs that end before they change MAREAS.DAT or MSCAN.DAT, however they end: the next
// run empties a TGLOCK.1 left behind, erases a ZORVA.RUN whose files are their backups,
// and imports.
TEST(RunsMeet, EndsBeforeAnyChangeLeaveNothingThatStopsTheNextRun) {
    struct FirstEnd {
        const char* what;
        std::function<void(faults::Tree&)> damage;             // before the first run
        std::function<void(harness::Session&)> atGroupScreen;  // how the first run ends there
        int code;                                              // its exit code; -1: killed
        bool leavesMarker;
        std::function<void(faults::Tree&)> repair = {};  // before the next run
    };
    const FirstEnd ends[] = {
        {"Enter at the group screen", {}, [](harness::Session& s) { s.Press(harness::key::Enter); }, 0, false},
        {"killed at the group screen", {}, [](harness::Session& s) { s.Signal(SIGKILL); }, -1, false},
        {"NODES.DAT missing: error 2 after the backups",
         [](faults::Tree& t) { std::remove(t.Data("NODES.DAT").c_str()); },
         {},
         2,
         false,
         [](faults::Tree& t) { fixtures::WriteFile(t.Data("NODES.DAT"), fixtures::NodesBytes(t.bbs.nodeStatuses)); }},
        {"NETWORK.DAT cut short: error 100 before the first area",
         [](faults::Tree& t) { fixtures::Truncate(t.Data("NETWORK.DAT"), 1000); },
         [](harness::Session& s) { s.Press("E"); }, 100, true,
         [](faults::Tree& t) { fixtures::WriteFile(t.Data("NETWORK.DAT"), fixtures::NetworkBytes(t.bbs.network)); }},
    };
    for (const FirstEnd& e : ends) {
        SCOPED_TRACE(e.what);
        faults::Tree t(Journey::kImport);
        if (e.damage) e.damage(t);
        auto first = faults::Start(t.Options(Journey::kImport));
        if (e.atGroupScreen) {
            ASSERT_TRUE(faults::Await(*first, faults::kGroupPrompt));
            e.atGroupScreen(*first);
        }
        harness::ExitStatus end = first->WaitExit(30000);
        if (e.code < 0) {
            EXPECT_EQ(end.signal, SIGKILL);
        } else {
            EXPECT_EQ(end.code, e.code) << first->Dump();
        }
        EXPECT_EQ(fixtures::Exists(t.RunMarker()), e.leavesMarker);
        if (e.repair) e.repair(t);

        t.Snapshot();
        auto next = faults::Start(t.Options(Journey::kImport));
        harness::ExitStatus nextEnd = faults::Drive(*next, Journey::kImport, "E");
        for (const std::string& broken : faults::BrokenPromises(t, *next, nextEnd, 0)) ADD_FAILURE() << broken;
        ExpectImported(t, kGroupEFiles);
        EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
        EXPECT_FALSE(fixtures::Exists(t.Lock()));
    }
}

// A ZORVA.RUN and a TGLOCK.1 of a run whose files are still their backups byte for byte
// (it stopped between its marker and its first change): both cleared, the run goes on.
TEST(RunsMeet, AMarkerOfARunThatChangedNothingIsCleared) {
    faults::Tree t(Journey::kImport);
    fixtures::WriteFile(t.Data("MAREAS.BAK"), fixtures::ReadFile(t.Data("MAREAS.DAT")));
    fixtures::WriteFile(t.Data("MSCAN.BAK"), fixtures::ReadFile(t.Data("MSCAN.DAT")));
    fixtures::WriteText(t.RunMarker(),
                        "zorva 1.02 DOS 2024-05-06 14:03:22 process 4711\r\n"
                        "MAREAS.DAT 1900 MSCAN.DAT 2304 mscanrecsize 64\r\n");
    fixtures::WriteFile(t.Lock(), fixtures::Pattern(50));
    t.Snapshot();
    auto run = faults::Start(t.Options(Journey::kImport));
    ASSERT_TRUE(faults::Await(*run, faults::kGroupPrompt));
    EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
    EXPECT_EQ(fixtures::FileSize(t.Lock()), 0);
    run->Press("E");
    harness::ExitStatus end = run->WaitExit(30000);
    for (const std::string& broken : faults::BrokenPromises(t, *run, end, 0)) ADD_FAILURE() << broken;
    ExpectImported(t, kGroupEFiles);
    EXPECT_FALSE(fixtures::Exists(t.Lock()));
}

}  // namespace
