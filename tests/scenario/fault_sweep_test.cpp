// The failure sweep: each journey is run once with no fault, keeping the test build's
// trace of its guarded file operations, and then once more for each of them with that
// operation failing; after every run all promises must hold. The import engine's
// guarded operations are one list for zorva and zorva-tool import: each point of it
// fails in both programs, with the same error, and is checked by the same promises, so
// that an operation the engine gains is swept in both. Needs the test-only build whose
// guarded operations can be told to fail (ZORVA_FAULT="N:E"); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "scenario/fault_promises.h"

namespace {

#ifdef ZORVA_FAULT_INJECTION
using faults::Journey;

struct TracedCall {
    std::string kind;  // open, create, read, write, sync, close, rename, unlink
    std::string path;  // below the tree: "/TG/DATA/MAREAS.DAT"
};

// One guarded operation of a run, as the trace tells it.
struct TracedOperation {
    bool engine = false;            // made by the import engine
    std::string location;           // the code location its report gives, 8 hex digits
    std::string operation;          // as a message names it: "open", "create the new copy of", ...
    std::string dosPath;            // the file it names
    std::vector<TracedCall> calls;  // what it did to the files below the tree
};

// The trace: "#N<tab>LOCATION<tab>OPERATION<tab>DOS PATH" as the N-th guarded operation
// begins, "#-" as an unguarded one begins, "@engine" and "@" around the engine's work,
// and "KIND PATH" for each call that acts on a file.
std::vector<TracedOperation> ReadTrace(const std::string& file, const std::string& dir) {
    std::vector<TracedOperation> operations;
    std::ifstream in(file);
    bool engine = false, current = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind('@', 0) == 0) {
            engine = line == "@engine";
        } else if (line == "#-") {
            current = false;
        } else if (line.rfind('#', 0) == 0) {
            TracedOperation op;
            op.engine = engine;
            size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
            op.location = line.substr(a + 1, b - a - 1);
            op.operation = line.substr(b + 1, c - b - 1);
            op.dosPath = line.substr(c + 1);
            operations.push_back(op);
            current = true;
        } else if (current) {
            size_t space = line.find(' ');
            std::string path = line.substr(space + 1);
            struct stat st;
            if (path.rfind(dir + "/", 0) != 0) continue;
            if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            operations.back().calls.push_back({line.substr(0, space), path.substr(dir.size())});
        }
    }
    return operations;
}

// The work a message's operation names; "" for one a regular file's handle may answer
// without the host.
const std::pair<const char*, const char*> kOperationKinds[] = {
    {"put the new copy in place as", "rename"},
    {"create the new copy of", "create"},
    {"write through to the disk", "sync"},
    {"query the position of", ""},
    {"query the size of", ""},
    {"seek in", ""},
    {"create", "create"},
    {"rename", "rename"},
    {"erase", "unlink"},
    {"close", "close"},
    {"write", "write"},
    {"read", "read"},
    {"open", "open"},
    // Work on a directory, which the trace leaves out.
    {"make the directory", ""},
    {"list", ""},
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

// Empty when zorva's report gives the code location of the operation that failed:
// "Runtime error 005 at 0A1B:0C2D." (DOS), "Runtime error 5 at 0A1B0C2D TID=1." (OS/2).
std::string WrongLocation(const std::string& raw, const TracedOperation& op) {
    size_t at = raw.rfind("Runtime error ");
    if (at == std::string::npos) return "no report";
    at = raw.find(" at ", at);
    std::string location = at == std::string::npos ? "" : raw.substr(at + 4, fixtures::ThisBuildIsOs2() ? 8 : 9);
    if (!fixtures::ThisBuildIsOs2() && location.size() == 9 && location[4] == ':') location.erase(4, 1);
    if (location == op.location) return "";
    return "the report's code location " + location + " is not that of the failed operation (" + op.location + ": " +
           op.operation + " " + op.dosPath + ")";
}

// The error each fault gives, taken in turn, so every kind of report is seen.
int ErrorForFault(size_t k) {
    static const int errors[] = {5, 101, 2};
    return errors[k % 3];
}

// The operation of the run with no fault that the n-th of run is: of the same code
// location, work and file, and made as often before it. nullptr when there is none.
const TracedOperation* CleanTwin(const std::vector<TracedOperation>& run, size_t n,
                                 const std::vector<TracedOperation>& clean) {
    auto same = [](const TracedOperation& a, const TracedOperation& b) {
        return a.location == b.location && a.operation == b.operation && a.dosPath == b.dosPath;
    };
    const TracedOperation& op = run[n - 1];
    size_t times =
        size_t(std::count_if(run.begin(), run.begin() + long(n), [&](const auto& o) { return same(o, op); }));
    for (const TracedOperation& c : clean)
        if (same(c, op) && --times == 0) return &c;
    return nullptr;
}

// Every broken promise of one run of the journey: those of its end (the report or
// message for error, the files, the terminal), and the failure told as the struck
// operation's own: zorva's report gives its code location, zorva-tool's message names
// the file and the work its twin did in the run with no fault. struck is nullptr for a
// run no fault reached.
std::vector<std::string> BrokenPromises(faults::Tree& tree, Journey journey,
                                        const std::map<std::string, faults::MaybeBytes>& original, harness::Session& s,
                                        const harness::ExitStatus& end, int error, const TracedOperation* struck,
                                        const TracedOperation* twin) {
    std::vector<std::string> broken =
        faults::IsUndo(journey) ? faults::BrokenUndoPromises(tree, journey, original, s, end, error)
                                : faults::BrokenPromises(tree, s, end, error, faults::ZorvaAllowed(tree, journey));
    if (struck != nullptr && error != 0) {
        std::string wrong;
        if (!tree.tool)
            wrong = WrongLocation(s.RawOutput(), *struck);
        else if (twin == nullptr)
            wrong = struck->operation + " " + struck->dosPath + " is no operation of the run with no fault";
        else
            wrong = WrongNaming(s.Stderr(), twin->calls, tree.dir.path());
        if (!wrong.empty()) broken.push_back("the failure is not told as its own operation's: " + wrong);
    }
    return broken;
}

// A run's marker goes only once what it wrote is on the disk: each write of MAREAS.DAT
// and MSCAN.DAT is written through before ZORVA.RUN is erased, or a power cut then could
// leave changed files that no marker tells of. Empty when so.
std::string MarkerGoesBeforeTheDisk(const std::vector<TracedOperation>& operations) {
    std::map<std::string, bool> unsynced;  // a file written since its last write-through
    for (const TracedOperation& op : operations) {
        for (const TracedCall& c : op.calls) {
            if (c.kind == "write") unsynced[c.path] = true;
            if (c.kind == "sync") unsynced[c.path] = false;
            if (c.kind != "unlink" || c.path != "/TG/DATA/ZORVA.RUN") continue;
            for (const char* file : {"/TG/DATA/MAREAS.DAT", "/TG/DATA/MSCAN.DAT"})
                if (unsynced[file])
                    return std::string("ZORVA.RUN erased before ") + file + " was written through to the disk";
        }
    }
    return "";
}

// One run of a journey and what became of it.
struct Outcome {
    bool injected = false;                    // the report came: the fault struck
    std::vector<TracedOperation> operations;  // its trace, up to the fault
    std::vector<std::string> broken;
};

// Runs the journey on a tree of its own, with its n-th guarded operation failing with
// error, or for n 0 with no fault. Every run keeps its own trace: how many operations
// come before the fault may hang on the clock (zorva shows the areas at most every
// 1/30 s, each time their records are written), so a failure is checked against the
// operation the fault struck in that run, and the work of its twin in the run with no
// fault (clean).
Outcome RunJourney(Journey journey, int n, int error, const std::vector<TracedOperation>& clean) {
    faults::Tree tree(journey);
    std::map<std::string, faults::MaybeBytes> original;
    if (faults::IsUndo(journey)) original = faults::ImportBeforeUndo(tree, journey);
    tree.Snapshot();
    harness::RunOptions options = tree.Options(journey);
    fixtures::TempDir scratch;
    if (n > 0) options.env.push_back({"ZORVA_FAULT", std::to_string(n) + ":" + std::to_string(error)});
    options.env.push_back({"ZORVA_FAULT_TRACE", scratch / "trace"});
    auto s = faults::Start(options);
    harness::ExitStatus end = faults::Drive(*s, journey);
    Outcome outcome;
    outcome.injected = faults::HasReport(*s, tree);
    outcome.operations = ReadTrace(scratch / "trace", tree.dir.path());
    const bool struck = n > 0 && size_t(n) <= outcome.operations.size();
    outcome.broken = BrokenPromises(tree, journey, original, *s, end, outcome.injected ? error : 0,
                                    struck ? &outcome.operations[size_t(n - 1)] : nullptr,
                                    struck ? CleanTwin(outcome.operations, size_t(n), clean) : nullptr);
    if (n == 0 && (journey == Journey::kImport || journey == Journey::kToolImport)) {
        if (tree.Now("MAREAS.DAT") == tree.before.at("MAREAS.DAT"))
            outcome.broken.push_back("a whole import run appended nothing");
        if (std::string late = MarkerGoesBeforeTheDisk(outcome.operations); !late.empty())
            outcome.broken.push_back(late);
    }
    if (!outcome.broken.empty()) outcome.broken.push_back("screen at the end:\n" + s->Dump());
    return outcome;
}

struct JourneyCase {
    Journey journey;
    const char* name;
};

// The engine's guarded operations as one list: each named by its code location, its
// operation, its file and which time the run makes it, in the order the runs make them.
struct EngineList {
    std::vector<std::string> points;
    std::map<std::string, size_t> index;

    // The point of each of the run's operations; -1 for one of the program's own.
    std::vector<long> Take(const std::vector<TracedOperation>& operations) {
        std::vector<long> of;
        std::map<std::string, int> times;
        for (const TracedOperation& op : operations) {
            if (!op.engine) {
                of.push_back(-1);
                continue;
            }
            std::string key = op.location + " " + op.operation + " " + op.dosPath;
            key += " #" + std::to_string(++times[key]);
            auto [at, added] = index.try_emplace(key, points.size());
            if (added) points.push_back(key);
            of.push_back(long(at->second));
        }
        return of;
    }
};

struct Job {
    size_t journey;  // into the cases
    int n;           // the operation that fails, from 1
    int error;
};
#endif

TEST(FaultSweep, EveryGuardedOperationFailingKeepsEveryPromise) {
#ifndef ZORVA_FAULT_INJECTION
    GTEST_SKIP() << "needs the fault-injection build (ZORVA_FAULT_INJECTION=ON)";
#else
    const JourneyCase cases[] = {
        {Journey::kImport, "zorva import run of group E"},
        {Journey::kToolImport, "zorva-tool import E --yes"},
        {Journey::kFirstRun, "first-run setup"},
        {Journey::kEdit, "/C edit with Q"},
        {Journey::kToolUndo, "zorva-tool undo --yes after an import"},
        {Journey::kToolUndoTo, "zorva-tool undo --to 1 --yes after three imports"},
    };
    const size_t journeys = std::size(cases);

    // The runs with no fault: what each journey's operations are, and its promises kept.
    std::vector<Outcome> clean(journeys);
    {
        std::vector<std::thread> threads;
        for (size_t j = 0; j < journeys; ++j)
            threads.emplace_back([&, j] { clean[j] = RunJourney(cases[j].journey, 0, 0, {}); });
        for (std::thread& t : threads) t.join();
    }
    EngineList engine;
    std::vector<std::vector<long> > pointOf(journeys);
    std::vector<Job> jobs;
    for (size_t j = 0; j < journeys; ++j) {
        for (const std::string& text : clean[j].broken) ADD_FAILURE() << cases[j].name << ", with no fault: " << text;
        pointOf[j] = engine.Take(clean[j].operations);
        for (size_t k = 0; k < clean[j].operations.size(); ++k) {
            // A point of the engine fails with the same error in both programs.
            const long point = pointOf[j][k];
            jobs.push_back({j, int(k) + 1, ErrorForFault(point >= 0 ? size_t(point) : k)});
        }
    }

    std::vector<Outcome> results(jobs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            const Job& job = jobs[i];
            results[i] = RunJourney(cases[job.journey].journey, job.n, job.error, clean[job.journey].operations);
        }
    };
    unsigned workers = std::max(4u, 3 * std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < workers; ++k) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    std::vector<bool> held(journeys, true);
    for (size_t j = 0; j < journeys; ++j) held[j] = clean[j].broken.empty();
    bool engineHeld = true;
    std::map<size_t, int> engineFaults;  // per journey
    int faults = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        const std::vector<TracedOperation>& struck = results[i].operations;
        const TracedOperation& op = size_t(job.n) <= struck.size() ? struck[size_t(job.n - 1)]
                                                                   : clean[job.journey].operations[size_t(job.n - 1)];
        const long point = pointOf[job.journey][size_t(job.n - 1)];
        std::string where = std::string(cases[job.journey].name) + ", fault " + std::to_string(job.n) + " (error " +
                            std::to_string(job.error) + ", " + op.operation + " " +
                            (op.dosPath.empty() ? "a file by its host path" : op.dosPath) + ")";
        if (point >= 0) {
            where = "engine point " + std::to_string(point + 1) + " in " + where;
            engineFaults[job.journey] += 1;
        }
        faults += 1;
        std::vector<std::string> broken = results[i].broken;
        if (!results[i].injected) broken.insert(broken.begin(), "not injected");
        for (const std::string& text : broken) ADD_FAILURE() << where << ": " << text;
        if (!broken.empty()) {
            held[job.journey] = false;
            if (point >= 0) engineHeld = false;
        }
    }

    std::printf("import engine: %zu guarded operations, %d failed in zorva and %d in zorva-tool import, %s\n",
                engine.points.size(), engineFaults[0], engineFaults[1], engineHeld ? "held" : "BROKEN");
    for (size_t j = 0; j < journeys; ++j)
        std::printf("%s: %zu faults injected (%d of the engine), %s\n", cases[j].name, clean[j].operations.size(),
                    engineFaults[j], held[j] ? "held" : "BROKEN");
    std::printf("fault sweep (%s build): %d faults injected, %d of %zu journeys held\n",
                fixtures::ThisBuildIsOs2() ? "OS/2" : "DOS", faults, int(std::count(held.begin(), held.end(), true)),
                journeys);
#endif
}

}  // namespace
