#include "import/import_engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "bbs/marea.h"
#include "bbs/runs_state.h"
#include "bbs/safety_steps.h"
#include "foreign/telegard_config.h"
#include "import/area_construction.h"
#include "import/area_stream.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/system.h"

namespace {

RunResult Ended(RunEnd end, std::string file = std::string()) { return RunEnded(end, std::move(file)); }

// True when a stop signal has come to a run that writes: the run ends here, as kStopped.
bool Stopping(const RunChanges& changes, RunResult& result) {
    if (!changes.StopAsked()) return false;
    result = Ended(RunEnd::kStopped);
    return true;
}

// The file's size in bytes; false when it (or its directory) is missing.
bool SizeIfThere(const std::string& dosPath, uint32_t& bytes) {
    DosFile f;
    if (!OpenIfThere(f, dosPath, 1)) return false;
    bytes = FileSize(f);
    CloseFile(f);
    return true;
}

// Every check that needs no change: the files there and regular, MAREAS.DAT with a
// record, a cut-off run, MSCAN.DAT whole scan records, the nodes, and whether another
// run holds the files. A run that writes stops at the first refusal; a dry run notes it.
bool Prepare(BbsSettings& settings, const ImportRun& run, const RunChanges& changes, DryRunFindings& findings,
             RunResult& result) {
    uint32_t bytes = 0;
    const configrec& config = settings.config;
    const std::string network = DataFileName(config, "NETWORK.DAT");
    if (!SizeIfThere(network, bytes)) {
        result = Ended(RunEnd::kFileMissing, network);
        return false;
    }
    ReadNetwork(settings);

    const std::string mareas = DataFileName(config, "MAREAS.DAT");
    if (!SizeIfThere(mareas, findings.mareasBytes)) {
        result = Ended(RunEnd::kFileMissing, mareas);
        return false;
    }
    if (findings.mareasBytes < sizeof(marearec)) {
        // Holding no record, it fails its first read here, before anything has changed.
        ImportRun scratch;
        ReadMAreas(config, scratch);
    }

    const std::string mscan = DataFileName(config, "MSCAN.DAT");
    uint32_t mscanBytes = 0;
    if (!SizeIfThere(mscan, mscanBytes)) {
        result = Ended(RunEnd::kFileMissing, mscan);
        return false;
    }
    const std::string nodes = DataFileName(config, "NODES.DAT");
    if (!SizeIfThere(nodes, bytes)) {
        result = Ended(RunEnd::kFileMissing, nodes);
        return false;
    }

    // A run that writes holds the lock by now: a marker here is no other run's at work.
    findings.otherRun = changes.OtherRunHolds(config);
    // A cut-off undo may have put back one file and not the other: it is finished first.
    const RunsFound earlier = findings.otherRun ? RunsFound{} : FindRunsState(config, MarkerLook::kCompareFiles);
    findings.cutOff = earlier.state.refusesImport && earlier.state.cutOff != CutOff::kUnusableFile;
    findings.refusedFile = earlier.facts.unusableFile;
    findings.refusedWhy = earlier.facts.unusableWhy;
    if (earlier.state.refusesImport && changes.RefusalStops()) {
        result = RefusedForEarlierRuns(earlier);
        return false;
    }
    // A partial scan record would stop the scan update after every area is appended.
    if (run.mscanRecordSize != 0 && mscanBytes % run.mscanRecordSize != 0) {
        findings.tornScanFile = true;
        if (changes.RefusalStops()) {
            result = Ended(RunEnd::kTornScanFile, mscan);
            return false;
        }
    }

    findings.activeNode = FirstActiveNode(config);
    if (findings.activeNode != 0 && changes.RefusalStops()) {
        result = Ended(RunEnd::kNodeActive);
        result.node = findings.activeNode;
        return false;
    }
    // TGLOCK.1 is made after the backups: a semaphore path that names no directory would
    // stop the run only then, with the backups already replaced.
    if (int error = ProbeLockFile(config)) {
        findings.lockFileRefusal = LockFileRefusal(config, error);
        if (changes.RefusalStops()) {
            result = Ended(RunEnd::kLockFileRefused);
            result.why = findings.lockFileRefusal;
            result.error = error;
            return false;
        }
    }
    return true;
}

enum class WalkEnd { kAll, kLimit, kStopped };

// The walk over the source's areas through the import core, each new record handed to
// the changes: they end it at the area limit, or at a stop signal once the records
// gathered are written (the dry form goes on to name every area the limit stops).
WalkEnd WalkAreas(BbsSettings& settings, ImportRun& run, RunObserver& observer, RunChanges& changes) {
    observer.AreasBegin(run);
    run.startTime = TimeOfDaySeconds();
    BeginImport(run);

    changes.BeginAppends(settings.config);
    if (!settings.networkRead) ReadNetwork(settings);
    const std::unique_ptr<AreaStream> areas = OpenAreaStream(settings);
    const int total = areas->Total();
    WalkEnd end = WalkEnd::kAll;
    SourceArea area;
    for (int read = 1; areas->Next(area); ++read) {
        // The clock is read only for an area that may become a record.
        const bool taken = NotTakenReason(run, area) == NotTaken::kTaken;
        const int32_t created = taken ? SecondsSince1970(ReadClock()) : 0;
        AreaDecision d = DecideArea(run, std::move(area), settings.network, created);
        observer.AreaDecided(d, read, total);
        if (d.outcome == AreaOutcome::kLimit) {
            end = WalkEnd::kLimit;
            if (changes.LimitEndsWalk()) break;
        }
        if (d.outcome == AreaOutcome::kImport) changes.Append(d);
        // No area is shown before its record is written.
        if (changes.BlockFull() || observer.ShowDue()) {
            changes.WriteAppends();
            observer.ShowAreas();
            if (changes.StopAsked()) {
                end = WalkEnd::kStopped;
                break;
            }
        }
    }
    changes.WriteAppends();
    observer.ShowAreas();
    changes.EndAppends();
    return end;
}

// The run itself, as import_engine.h tells it.
RunResult RunEngine(BbsSettings& settings, ImportRun& run, RunObserver& observer, RunChanges& changes,
                    const EngineMode& mode, DryRunFindings* findings) {
    DryRunFindings noted;
    RunResult result;
    const configrec& config = settings.config;
    run.defaults = settings.zorvaDat.record;
    run.mscanRecordSize = config.mscanrecsize.get();

    if (Stopping(changes, result) || !changes.TakeLock(config, result)) return result;
    if (mode.checkFirst && !Prepare(settings, run, changes, noted, result)) return result;
    if (!changes.Protect(config, run, observer, result, mode.program)) return result;
    if (Stopping(changes, result)) return changes.Stop(config, run, false);

    observer.StepBegins(RunStep::kHighQwk, run);
    ReadMAreas(config, run);
    observer.StepDone(RunStep::kHighQwk, run);

    if (!observer.ChooseAreas(run)) {
        changes.Leave(run);
        return Ended(RunEnd::kLeft);
    }
    if (Stopping(changes, result)) return changes.Stop(config, run, false);
    changes.Mark(config, mode.program, run);

    const WalkEnd walked = WalkAreas(settings, run, observer, changes);
    if (walked == WalkEnd::kStopped || Stopping(changes, result)) return changes.Stop(config, run, true);
    const bool limit = walked == WalkEnd::kLimit;
    if (limit) observer.AreaLimitReached();

    observer.StepBegins(RunStep::kScanUpdate, run);
    noted.usersChanged = changes.UpdateScan(config, run);
    observer.StepDone(RunStep::kScanUpdate, run);
    run.endTime = TimeOfDaySeconds();
    changes.End(run);

    if (findings != nullptr) *findings = noted;
    return Ended(limit ? RunEnd::kAreaLimit : RunEnd::kDone);
}

}  // namespace

RunResult RunImportEngine(BbsSettings& settings, ImportRun& run, RunObserver& observer, RunChanges& changes,
                          const EngineMode& mode, DryRunFindings* findings) {
    // The test build's failure sweep tells the engine's guarded operations from the
    // program's own by these marks in its trace.
    TraceEngine(true);
    const RunResult result = RunEngine(settings, run, observer, changes, mode, findings);
    TraceEngine(false);
    return result;
}

void WalkAreasDry(BbsSettings& settings, ImportRun& run, RunObserver& observer) {
    DryChanges changes;
    WalkAreas(settings, run, observer, changes);
}

uint32_t MAreasSizeAfter(const ImportRun& run, uint32_t sizeBefore) {
    if (run.lastNewArea < run.firstNewArea) return sizeBefore;
    return uint32_t(run.lastNewArea + 1) * uint32_t(sizeof(marearec));
}

namespace {

struct ExistingAreas final : MAreaReader {
    explicit ExistingAreas(ImportRun& r) : run(r) {}
    void Sized(uint32_t count) override {
        // Room for the file's names and as many again, up to the most areas Telegard can
        // have, so that an import rarely grows the table.
        ReserveBaseNames(run.fileNames, std::max<size_t>(count, std::min<size_t>(size_t(count) * 2, kMaxAreas)));
    }
    // The names of a block NoteExistingAreas looks up together.
    void Take(int32_t first, const marearec* records, size_t count) override {
        NoteExistingAreas(run, first, records, count);
    }
    ImportRun& run;
};

}  // namespace

void ReadMAreas(const configrec& config, ImportRun& run) {
    ExistingAreas reader(run);
    ReadMAreaBlocks(config, reader);
}
