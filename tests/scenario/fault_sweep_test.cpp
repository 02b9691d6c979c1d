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

#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "scenario/fault_promises.h"

namespace {

#ifdef ZORVA_FAULT_INJECTION
using faults::Journey;

// What each guarded operation of a journey really did, from a run with no fault that
// keeps the test build's trace: per operation number, the work on each file (paths
// below the tree, directories left out).
struct TracedCall {
    std::string kind;  // open, create, read, write, sync, close, rename, unlink
    std::string path;  // below the tree: "/TG/DATA/MAREAS.DAT"
};
using JourneyTrace = std::map<int, std::vector<TracedCall>>;

JourneyTrace TraceJourney(Journey journey) {
    faults::Tree tree(journey);
    if (faults::IsUndo(journey)) faults::ImportBeforeUndo(tree, journey);
    fixtures::TempDir scratch;
    harness::RunOptions options = tree.Options(journey);
    options.env.push_back({"ZORVA_FAULT_TRACE", scratch / "trace"});
    faults::Start(options)->WaitExit(30000);
    JourneyTrace trace;
    std::ifstream in(scratch / "trace");
    int current = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind('#', 0) == 0) {
            current = line == "#-" ? 0 : std::stoi(line.substr(1));
            continue;
        }
        size_t space = line.find(' ');
        std::string path = line.substr(space + 1);
        struct stat st;
        if (current == 0 || path.rfind(tree.dir.path() + "/", 0) != 0) continue;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        trace[current].push_back({line.substr(0, space), path.substr(tree.dir.path().size())});
    }
    return trace;
}

// The work a message's operation names; "" for one a regular file's handle may answer
// without the host.
const std::pair<const char*, const char*> kOperationKinds[] = {
    {"put the new copy in place as", "rename"}, {"create the new copy of", "create"},
    {"write through to the disk", "sync"},      {"query the position of", ""},
    {"query the size of", ""},                  {"seek in", ""},
    {"create", "create"},                       {"rename", "rename"},
    {"erase", "unlink"},                        {"close", "close"},
    {"write", "write"},                         {"read", "read"},
    {"open", "open"},
    // Work on a directory, which the trace leaves out.
    {"make the directory", ""},                 {"list", ""},
};

// Empty when zorva-tool's message names the file and the operation the failed guarded
// operation was at: "cannot OPERATION DOS-PATH (HOST-PATH[ to HOST-PATH]): DOS error N".
std::string WrongNaming(const std::string& err, const std::vector<TracedCall>& calls, const std::string& dir) {
    size_t at = err.find("zorva-tool: cannot ");
    if (at == std::string::npos) return "no message: " + err;
    std::string message = err.substr(at, err.find('\n', at) - at);
    std::string rest = message.substr(std::string("zorva-tool: cannot ").size());
    const char* kind = nullptr;
    for (const auto& [operation, work] : kOperationKinds) {
        std::string head = std::string(operation) + " ";
        if (rest.rfind(head, 0) == 0) {
            kind = work;
            rest = rest.substr(head.size());
            break;
        }
    }
    if (kind == nullptr) return "no operation named: " + message;
    size_t end = rest.find(": DOS error ");
    size_t open = rest.find(" (");
    if (end == std::string::npos || open == std::string::npos || open > end || rest[end - 1] != ')' ||
        rest.size() < 3 || rest[1] != ':')
        return "not both a DOS and a host path: " + message;
    std::vector<std::string> hosts;
    std::string host = rest.substr(open + 2, end - 1 - (open + 2));
    for (size_t cut; (cut = host.find(" to ")) != std::string::npos; host = host.substr(cut + 4))
        hosts.push_back(host.substr(0, cut));
    hosts.push_back(host);
    for (std::string& h : hosts) h = h.rfind(dir + "/", 0) == 0 ? h.substr(dir.size()) : "(outside) " + h;

    std::string did;
    for (const TracedCall& c : calls) did += " " + c.kind + " " + c.path + ";";
    if (calls.empty() && (*kind == 0 || std::string(kind) == "read")) return "";
    for (const TracedCall& c : calls)
        for (const std::string& h : hosts)
            if (c.kind == kind && c.path == h) return "";
    return "\"" + message + "\", but the operation did" + (did.empty() ? " no work on a file" : did);
}

struct RunResult {
    bool injected = false;  // the report came: the fault struck
    std::vector<std::string> broken;
};

// The error each fault gives, taken in turn, so every kind of report is seen.
int ErrorForFault(int n) {
    static const int errors[] = {5, 101, 2};
    return errors[n % 3];
}

RunResult RunWithFault(Journey journey, int n, const JourneyTrace& trace) {
    faults::Tree tree(journey);
    std::map<std::string, faults::MaybeBytes> original;
    if (faults::IsUndo(journey)) original = faults::ImportBeforeUndo(tree, journey);
    tree.Snapshot();
    harness::RunOptions options = tree.Options(journey);
    int error = ErrorForFault(n);
    options.env.push_back({"ZORVA_FAULT", std::to_string(n) + ":" + std::to_string(error)});
    auto s = faults::Start(options);
    harness::ExitStatus end = faults::Drive(*s, journey);
    RunResult result;
    result.injected = faults::HasReport(*s, tree);
    result.broken = faults::IsUndo(journey)
                        ? faults::BrokenUndoPromises(tree, journey, original, *s, end, result.injected ? error : 0)
                        : faults::BrokenPromises(tree, *s, end, result.injected ? error : 0,
                                                 faults::ZorvaAllowed(tree, journey));
    if (result.injected && tree.tool) {
        auto calls = trace.find(n);
        std::string wrong = WrongNaming(s->Stderr(), calls == trace.end() ? std::vector<TracedCall>{} : calls->second,
                                        tree.dir.path());
        if (!wrong.empty()) result.broken.push_back("the message names another file or operation: " + wrong);
    }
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
    const JourneyTrace trace = journey == Journey::kToolImport || faults::IsUndo(journey)
                                   ? TraceJourney(journey)
                                   : JourneyTrace{};
    auto worker = [&] {
        for (;;) {
            int n = next++;
            if (n > firstClean.load()) return;
            RunResult r = RunWithFault(journey, n, trace);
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
        {Journey::kToolUndoTo, "zorva-tool undo --to 1 --yes after three imports"},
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
