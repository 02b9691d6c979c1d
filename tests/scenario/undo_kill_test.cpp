// zorva-tool undo killed at every step: in the test-only build, undo is killed (SIGKILL,
// nothing cleaned up) as each of its guarded file operations begins from its first change
// on, the journal's write among them (and once before anything, for its reads). What it leaves is then met by zorva, by zorva-tool import and by the
// next undo, each on its own copy of the data directory: while the journal is there
// zorva and the import refuse, naming the undo and the command that finishes it, and
// change nothing; before the journal is there the undo has changed nothing and both go
// on; and the next undo always ends with the files of the point and nothing left behind.
// Needs the build whose guarded operations can be told to fail (ZORVA_FAULT="N:kill");
// elsewhere it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scenario/fault_promises.h"

namespace {

#ifdef ZORVA_FAULT_INJECTION
using faults::Journey;
using faults::MaybeBytes;
namespace fs = std::filesystem;

struct UndoForm {
    const char* name;
    Journey journey;  // the imports before it, and its arguments
    bool force;       // a record edited by hand, then --to 1 --force
};

// The guarded operations a whole undo makes, as its trace names them ("#N<tab>LOCATION<tab>
// OPERATION<tab>DOS PATH"): "create the new copy of C:\TG\DATA\ZORVA.UND".
std::vector<std::string> OperationsOf(const std::string& trace) {
    std::ifstream in(trace);
    std::vector<std::string> operations;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 2 || line[0] != '#' || line[1] == '-') continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        operations.push_back(b == std::string::npos ? line : line.substr(b + 1));
        std::replace(operations.back().begin(), operations.back().end(), '\t', ' ');
    }
    return operations;
}

harness::RunOptions UndoOptions(const faults::Tree& t, const UndoForm& form) {
    harness::RunOptions o = t.Options(form.journey);
    if (form.force) o.args.insert(o.args.end() - 1, "--force");
    return o;
}

// A tree as the undo meets it: the imports made, the record edited for --force.
// Returns the files as the point holds them (those before the imports).
std::map<std::string, MaybeBytes> Prepare(faults::Tree& t, const UndoForm& form) {
    std::map<std::string, MaybeBytes> original = faults::ImportBeforeUndo(t, form.journey);
    if (form.force) {
        fixtures::Bytes b = fixtures::ReadFile(t.Data("MAREAS.DAT"));
        b[10] ^= 1;  // area 1's name: no point proves the files now
        fixtures::WriteFile(t.Data("MAREAS.DAT"), b);
    }
    t.Snapshot();
    return original;
}

std::string DataDir(const faults::Tree& t) { return fs::path(t.Data("MAREAS.DAT")).parent_path(); }

// The data directory put back as it was left (a run may have changed it).
void PutBack(const faults::Tree& t, const std::string& aside) {
    fs::remove_all(DataDir(t));
    fs::copy(aside, DataDir(t), fs::copy_options::recursive);
    fs::remove(t.Lock());
    if (fs::exists(aside + ".lock")) fs::copy_file(aside + ".lock", t.Lock());
}

bool Same(const faults::Tree& t, const std::map<std::string, MaybeBytes>& files) {
    return t.Now("MAREAS.DAT") == files.at("MAREAS.DAT") && t.Now("MSCAN.DAT") == files.at("MSCAN.DAT");
}

const char* const kUndoRefusal[] = {
    "   An earlier zorva-tool undo did not finish: it was stopped while it put",
    "   MAREAS.DAT and MSCAN.DAT back as a restore point holds them; its journal",
    "   ZORVA.UND names that point. To finish it, run zorva-tool undo; to look",
    "   first, run zorva-tool check.",
};

// zorva's import run on the tree of an undo journey.
harness::RunOptions ZorvaOptions(faults::Tree& t) {
    t.tool = false;
    harness::RunOptions o = t.Options(Journey::kImport);
    t.tool = true;
    return o;
}

// One kill point: the undo killed at operation n, then zorva, the import and the next undo.
void KillAt(const UndoForm& form, int n, const std::string& operation) {
    SCOPED_TRACE(std::string(form.name) + ", killed at operation " + std::to_string(n));
    faults::Tree t(form.journey);
    const std::map<std::string, MaybeBytes> original = Prepare(t, form);
    const std::map<std::string, MaybeBytes> before = t.before;

    harness::RunOptions o = UndoOptions(t, form);
    o.env.push_back({"ZORVA_FAULT", std::to_string(n) + ":kill"});
    {
        auto s = faults::Start(o);
        harness::ExitStatus end = s->WaitExit(30000);
        ASSERT_EQ(end.signal, SIGKILL) << "the undo ended by itself: " << end.code << " " << s->Stderr();
    }
    const bool journal = fixtures::Exists(t.Data("ZORVA.UND"));
    const bool untouched = Same(t, before), undone = Same(t, original);
    const bool between =
        t.Now("MAREAS.DAT") == before.at("MAREAS.DAT") && t.Now("MSCAN.DAT") == original.at("MSCAN.DAT");
    EXPECT_TRUE(untouched || ((undone || between) && journal)) << "the files are a mix, or changed without the journal";
    const std::string left = (journal ? "journal" : "no journal") + std::string(untouched ? ", files untouched"
                                                                                : undone  ? ", files undone"
                                                                                          : ", MSCAN.DAT back");

    const std::string aside = t.dir / "ASIDE";
    fs::copy(DataDir(t), aside, fs::copy_options::recursive);
    if (fs::exists(t.Lock())) fs::copy_file(t.Lock(), aside + ".lock");

    // zorva: refuses naming the undo while the journal is there; otherwise it runs.
    std::string zorvaSaid;
    {
        auto z = faults::Start(ZorvaOptions(t));
        if (journal) {
            harness::ExitStatus end = z->WaitExit(30000);
            EXPECT_EQ(end.code, 65) << z->Dump();
            for (size_t k = 0; k < std::size(kUndoRefusal); ++k)
                EXPECT_EQ(z->RowTrimmed(8 + int(k)), kUndoRefusal[k]) << z->Dump();
            EXPECT_FALSE(z->Contains("MAREAS.BAK")) << "the refusal sends the sysop to the backups";
            zorvaSaid = "65, the undo's refusal";
        } else {
            ASSERT_TRUE(faults::Await(*z, faults::kGroupPrompt)) << z->Dump();
            z->Press(harness::key::Enter);
            EXPECT_EQ(z->WaitExit(30000).code, 0);
            zorvaSaid = "0, the group screen";
        }
        EXPECT_TRUE(Same(t, before) || !untouched) << "zorva changed the files";
        if (journal) {
            EXPECT_TRUE(fixtures::ReadFile(t.Data("MAREAS.DAT")) == fixtures::ReadFile(aside + "/MAREAS.DAT"));
        }
    }
    PutBack(t, aside);

    // zorva-tool import: the same.
    std::string importSaid;
    {
        auto i = faults::Start(t.Options(Journey::kToolImport));
        harness::ExitStatus end = i->WaitExit(30000);
        if (journal) {
            EXPECT_EQ(end.code, 65) << i->Stderr();
            EXPECT_NE(i->Stderr().find("an earlier zorva-tool undo did not finish (ZORVA.UND)"), std::string::npos)
                << i->Stderr();
            EXPECT_NE(i->Stderr().find("Run zorva-tool undo to finish it"), std::string::npos) << i->Stderr();
            EXPECT_EQ(i->Stderr().find("MAREAS.BAK"), std::string::npos) << i->Stderr();
            EXPECT_TRUE(fixtures::ReadFile(t.Data("MAREAS.DAT")) == fixtures::ReadFile(aside + "/MAREAS.DAT"));
            EXPECT_TRUE(fixtures::ReadFile(t.Data("MSCAN.DAT")) == fixtures::ReadFile(aside + "/MSCAN.DAT"));
        } else {
            EXPECT_EQ(end.code, 0) << i->Stderr();  // group E is there already: nothing to import
            EXPECT_TRUE(Same(t, before));
        }
        importSaid = std::to_string(end.code);
    }
    PutBack(t, aside);

    // The next undo finishes (or, with nothing done yet, makes) the undo.
    {
        auto u = faults::Start(UndoOptions(t, form));
        harness::ExitStatus end = u->WaitExit(30000);
        EXPECT_EQ(end.code, 0) << u->Stdout() << u->Stderr();
        EXPECT_TRUE(Same(t, original)) << "the next undo did not bring back the point's files";
        if (journal) {
            EXPECT_NE(u->Stdout().find("An earlier undo did not finish"), std::string::npos) << u->Stdout();
        }
        for (const char* name : {"ZORVA.UND", "ZORVA.RUN", "ZORVA.$$$", "MSCAN.$$$", "MAREAS.$$$"})
            EXPECT_FALSE(fixtures::Exists(t.Data(name))) << name << " left after the next undo";
        EXPECT_FALSE(fixtures::Exists(t.Lock())) << "TGLOCK.1 left after the next undo";
        // Nothing is left to do, and the point is proved: a third undo of it finds nothing.
        auto again = faults::Start(UndoOptions(t, form));
        harness::ExitStatus third = again->WaitExit(30000);
        EXPECT_EQ(third.code, 0) << again->Stderr();
        EXPECT_NE(again->Stdout().find("Nothing to undo"), std::string::npos) << again->Stdout();
    }
    std::printf("undo kill: %s, at %d (%s): %s; zorva %s; import %s; the next undo 0\n", form.name, n,
                operation.c_str(), left.c_str(), zorvaSaid.c_str(), importSaid.c_str());
}

#endif

TEST(UndoKill, EveryStepOfUndoLeavesWhatTheNextRunsFinishOrRefuse) {
#ifndef ZORVA_FAULT_INJECTION
    GTEST_SKIP() << "needs the fault-injection build (ZORVA_FAULT_INJECTION=ON)";
#else
    const UndoForm forms[] = {
        {"undo --yes after an import", Journey::kToolUndo, false},
        {"undo --to 1 --yes after three imports", Journey::kToolUndoTo, false},
        {"undo --to 1 --force --yes", Journey::kToolUndoTo, true},
    };
    for (const UndoForm& form : forms) {
        // The whole undo, traced: how many guarded operations it makes.
        faults::Tree t(form.journey);
        Prepare(t, form);
        fixtures::TempDir scratch;
        harness::RunOptions o = UndoOptions(t, form);
        o.env.push_back({"ZORVA_FAULT_TRACE", scratch / "trace"});
        auto s = faults::Start(o);
        ASSERT_EQ(s->WaitExit(30000).code, 0) << s->Stderr();
        const std::vector<std::string> operations = OperationsOf(scratch / "trace");
        ASSERT_GT(operations.size(), 10u);
        // The undo's reads before its first change all leave what the first one does: the
        // first stands for them; every operation from TGLOCK.1's creation on is a point.
        std::vector<int> points = {1};
        bool changing = false;
        for (size_t k = 1; k < operations.size(); ++k) {
            changing = changing || operations[k].rfind("create ", 0) == 0;
            if (changing) points.push_back(int(k + 1));
        }
        ASSERT_GT(points.size(), 10u);
        // Four kill points at a time, each on a tree of its own.
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k)
            threads.emplace_back([&] {
                for (size_t at; (at = next++) < points.size();)
                    KillAt(form, points[at], operations[size_t(points[at] - 1)]);
            });
        for (std::thread& thread : threads) thread.join();
    }
#endif
}

}  // namespace
