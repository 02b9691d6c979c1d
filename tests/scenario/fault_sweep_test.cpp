// The failure sweep: each journey is run again and again with its 1st, 2nd, 3rd, ...
// guarded file operation failing, until a run goes through with no fault left to inject,
// and after every run all promises must hold. Needs the test-only build whose guarded
// operations can be told to fail (ZORVA_FAULT="N:E"); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <thread>

#include "scenario/fault_promises.h"

namespace {

#ifdef ZORVA_FAULT_INJECTION
using faults::Journey;

struct RunResult {
    bool injected = false;  // the report came: the fault struck
    std::vector<std::string> broken;
};

// The error each fault gives, taken in turn, so every kind of report is seen.
int ErrorForFault(int n) {
    static const int errors[] = {5, 101, 2};
    return errors[n % 3];
}

RunResult RunWithFault(Journey journey, int n) {
    faults::Tree tree(journey);
    std::map<std::string, faults::MaybeBytes> original;
    if (journey == Journey::kToolUndo) original = faults::ImportBeforeUndo(tree);
    tree.Snapshot();
    harness::RunOptions options = tree.Options(journey);
    int error = ErrorForFault(n);
    options.env.push_back({"ZORVA_FAULT", std::to_string(n) + ":" + std::to_string(error)});
    auto s = faults::Start(options);
    harness::ExitStatus end = faults::Drive(*s, journey);
    RunResult result;
    result.injected = faults::HasReport(*s, tree);
    result.broken = journey == Journey::kToolUndo
                        ? faults::BrokenUndoPromises(tree, original, *s, end, result.injected ? error : 0)
                        : faults::BrokenPromises(tree, *s, end, result.injected ? error : 0,
                                                 faults::ZorvaAllowed(tree, journey));
    if (!result.injected && (journey == Journey::kImport || journey == Journey::kToolImport) &&
        tree.Now("MAREAS.DAT") == tree.before.at("MAREAS.DAT"))
        result.broken.push_back("a whole import run appended nothing");
    if (!result.broken.empty()) result.broken.push_back("screen at the end:\n" + s->Dump());
    return result;
}

struct SweepTotals {
    int faults = 0;
    bool held = true;
};

// Runs fault 1, 2, 3, ... on several workers until the first run that no fault reached.
SweepTotals Sweep(Journey journey, const char* name) {
    std::atomic<int> next{1};
    std::atomic<int> firstClean{INT_MAX};
    std::mutex resultsLock;
    std::map<int, RunResult> results;
    auto worker = [&] {
        for (;;) {
            int n = next++;
            if (n > firstClean.load()) return;
            RunResult r = RunWithFault(journey, n);
            if (!r.injected) {
                int seen = firstClean.load();
                while (n < seen && !firstClean.compare_exchange_weak(seen, n)) {
                }
            }
            std::lock_guard<std::mutex> hold(resultsLock);
            results[n] = std::move(r);
        }
    };
    unsigned workers = std::max(4u, 3 * std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < workers; ++k) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    SweepTotals totals;
    int clean = firstClean.load();
    EXPECT_NE(clean, INT_MAX) << name << ": no run went through";
    totals.faults = clean == INT_MAX ? 0 : clean - 1;
    for (const auto& [n, r] : results) {
        if (n > clean) continue;
        if (n < clean && !r.injected) {
            ADD_FAILURE() << name << ", fault " << n << ": not injected";
            totals.held = false;
        }
        for (const std::string& text : r.broken) {
            ADD_FAILURE() << name << ", fault " << n << " (error " << ErrorForFault(n) << "): " << text;
            totals.held = false;
        }
    }
    std::printf("%s: %d faults injected, %s\n", name, totals.faults, totals.held ? "held" : "BROKEN");
    return totals;
}
#endif

TEST(FaultSweep, EveryGuardedOperationFailingKeepsEveryPromise) {
#ifndef ZORVA_FAULT_INJECTION
    GTEST_SKIP() << "needs the fault-injection build (ZORVA_FAULT_INJECTION=ON)";
#else
    const std::pair<Journey, const char*> journeys[] = {
        {Journey::kImport, "import run of group E"},
        {Journey::kFirstRun, "first-run setup"},
        {Journey::kEdit, "/C edit with Q"},
        {Journey::kToolImport, "zorva-tool import E --yes"},
        {Journey::kToolUndo, "zorva-tool undo --yes after an import"},
    };
    int faults = 0, held = 0;
    for (const auto& [journey, name] : journeys) {
        SweepTotals t = Sweep(journey, name);
        faults += t.faults;
        held += t.held ? 1 : 0;
    }
    std::printf("fault sweep (%s build): %d faults injected, %d of %d journeys held\n", kOs2Build ? "OS/2" : "DOS",
                faults, held, int(std::size(journeys)));
#endif
}

}  // namespace
