#include "import/import_engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foreign/telegard_config.h"
#include "import/area_construction.h"
#include "bbs/marea.h"
#include "bbs/restore_points.h"
#include "bbs/run_marker.h"
#include "bbs/safety_steps.h"
#include "bbs/scan_flags.h"
#include "bbs/undo_journal.h"
#include "platform/dos_namespace.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/run_lock.h"
#include "platform/syscalls.h"
#include "platform/system.h"

namespace {

// The walk's source of areas: FASTECHO.CFG's area records in file order. False when all
// AreaCount records are read, or the file ended inside one (a partly present record is
// not imported).
bool ReadNextArea(FastEchoFile& fastEcho, FastEchoArea& area) {
    return fastEcho.areasRead < fastEcho.header.AreaCount.gets() && ReadArea(fastEcho, area);
}

// Where new records go: gathered, and written at their places in MAREAS.DAT a block at
// a time, when the block is full and whenever the observer is to show what it was told.
void AppendRecord(DosFile& mareas, MAreaBlock& block, const AreaDecision& d) {
    GatherMArea(mareas, block, d.index, d.record);
}

void WriteAndShow(DosFile& mareas, MAreaBlock& block, RunObserver& observer, bool write) {
    if (write) {
        WriteGathered(mareas, block);
        StartFlush(mareas);  // on its way to the disk while the walk goes on
    }
    observer.ShowAreas();
}

RunResult Ended(RunEnd end, std::string file = std::string()) {
    RunResult result;
    result.end = end;
    result.file = std::move(file);
    return result;
}

// True when a stop signal has come: the run ends here, as kStopped.
bool Stopping(RunResult& result) {
    if (StopSignal() == 0) return false;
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
// record, a cut-off run, MSCAN.DAT whole scan records, the nodes; in a dry run also
// another run. A run that writes stops at the first refusal; a dry run notes it.
bool Prepare(BbsSettings& settings, const ImportRun& run, const EngineMode& mode, DryRunFindings& findings,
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
    findings.otherRun = !mode.write && RunLockHeld(config.datapath.str());
    // A cut-off undo may have put back one file and not the other: it is finished first.
    const RunsState earlier = findings.otherRun ? RunsState{} : FindRunsState(config, MarkerLook::kCompareFiles).state;
    findings.cutOff = earlier.refusesImport;
    if (findings.cutOff && mode.write) {
        result = Ended(RunEnd::kCutOff);
        result.cutOff = earlier.cutOff;
        return false;
    }
    // A partial scan record would stop the scan update after every area is appended.
    if (run.mscanRecordSize != 0 && mscanBytes % run.mscanRecordSize != 0) {
        findings.tornScanFile = true;
        if (mode.write) {
            result = Ended(RunEnd::kTornScanFile, mscan);
            return false;
        }
    }

    findings.activeNode = FirstActiveNode(config);
    if (findings.activeNode != 0 && mode.write) {
        result = Ended(RunEnd::kNodeActive);
        result.node = findings.activeNode;
        return false;
    }
    return true;
}

// The run lock. Two runs on the same files would number their areas from the same
// highest QWK index and overwrite each other's backups; the lock keeps a second one out.
bool TakeLock(const configrec& config, RunResult& result) {
    int taken = TakeRunLock(config.datapath.str());
    if (taken == kRunLockBusy) {
        result = Ended(RunEnd::kOtherRun);
        return false;
    }
    // A missing data directory is told by the first backup.
    if (taken != 0 && taken != kFileNotFound && taken != kPathNotFound) {
        result = Ended(RunEnd::kLockFailed);
        result.error = taken;
        return false;
    }
    return true;
}

// What an earlier run left, the last step before the first backup.
bool LookBack(const configrec& config, RunResult& result) {
    // A file DOS could not open for its path's length is refused before anything is
    // changed, as its open would be (error 3, the path and its length noted).
    for (const std::string& file : RunPathsDosMustOpen(config)) {
        if (!DosPathLengthProblem(file).empty()) IoErrorReport(ProbeFile(file), Site::current());
    }
    // After a run cut off while it changed MAREAS.DAT or MSCAN.DAT, the backups are the
    // only copy of the files as they were: new ones must not be made over them.
    const RunsState earlier = FindRunsState(config, MarkerLook::kCompareFiles).state;
    if (earlier.refusesImport) {
        result = Ended(RunEnd::kCutOff);
        result.cutOff = earlier.cutOff;
        return false;
    }
    if (earlier.finish == Finish::kEraseMarker) EraseRunMarker(config);
    // Two host files that DOS takes for one of the run's files: the emulator shows one of
    // them, perhaps not the one we would change. Refused as a file that may not be
    // opened, before the first backup.
    for (const std::string& file : RunFileNames(config)) {
        if (!TwinsOf(file).empty()) IoErrorReport(kAccessDenied, Site::current());
    }
    return true;
}

// The backups, the nodes and TGLOCK.1, each told to the observer around its work.
bool ProtectedSteps(const configrec& config, ImportRun& run, RunObserver& observer, RunResult& result,
                    const std::string& program) {
    struct Copy {
        RunStep step;
        const char* source;
        const char* backup;
    };
    const Copy copies[] = {{RunStep::kBackupMAreas, "MAREAS.DAT", "MAREAS.BAK"},
                           {RunStep::kBackupMScan, "MSCAN.DAT", "MSCAN.BAK"}};
    // Each backup is in place before its line says "done.": whatever fails after it,
    // the backup that line names is the copy. The note of the pair is written with the
    // second, the one that makes the pair one run's.
    CopiedBytes mareasCopied;
    for (const auto& [step, source, backup] : copies) {
        observer.StepBegins(step, run);
        // The pair the backups hold stays a restore point when the files differ from it.
        if (step == RunStep::kBackupMAreas) KeepRestorePoint(config);
        std::vector<BackupCopy> made;
        const BackupMade copied = CopyToBackup(config, source, backup, made);
        if (copied == BackupMade::kSourceMissing) {
            result = Ended(RunEnd::kSourceMissing, source);
            return false;
        }
        // Given up between blocks: the backups stay as they were (MAREAS.BAK, when the
        // stop comes while MSCAN.DAT is copied, is this run's, as its line says).
        if (copied == BackupMade::kStopped) {
            result = Ended(RunEnd::kStopped);
            return false;
        }
        if (step == RunStep::kBackupMAreas) {
            mareasCopied = made[0].copied;
            ForgetBackupsNote(config);  // it tells of the pair MAREAS.BAK no longer belongs to
        } else {
            NoteBackupsMade(config, program, mareasCopied, made[0].copied);
        }
        InstallBackups(made);
        observer.StepDone(step, run);
    }
    if (Stopping(result)) return false;

    observer.StepBegins(RunStep::kNodeCheck, run);
    if (int32_t node = FirstActiveNode(config)) {
        result = Ended(RunEnd::kNodeActive);
        result.node = node;
        return false;
    }
    observer.StepDone(RunStep::kNodeCheck, run);
    if (Stopping(result)) return false;

    run.lockFile = CreateLockFile(config);
    observer.StepDone(RunStep::kLockFile, run);
    return true;
}

enum class WalkEnd { kAll, kLimit, kStopped };

// The walk over FastEcho's areas through the import core. Writing, each new record is
// appended and the walk stops at the area limit, or at a stop signal once the records
// gathered are written; dry, it goes on to name every area the limit stops.
WalkEnd WalkAreas(BbsSettings& settings, ImportRun& run, RunObserver& observer, bool write) {
    observer.AreasBegin(run);
    run.startTime = TimeOfDaySeconds();
    BeginImport(run);

    DosFile mareas;
    if (write) OpenMAreas(settings.config, mareas);
    if (!settings.networkRead) ReadNetwork(settings);
    const std::vector<SourceArea>* list = settings.areaList;
    if (list == nullptr) SeekAreaRecords(settings.fastEcho);
    const int total = list != nullptr ? int(list->size()) : settings.fastEcho.header.AreaCount.gets();
    WalkEnd end = WalkEnd::kAll;
    MAreaBlock block;
    FastEchoArea record;
    SourceArea area;
    for (int read = 1;; ++read) {
        if (list != nullptr) {
            if (read > total) break;
            area = (*list)[size_t(read - 1)];
        } else {
            if (!ReadNextArea(settings.fastEcho, record)) break;
            area = FastEchoSourceArea(settings.fastEcho, record);
        }
        // The clock is read only for an area that may become a record.
        const bool taken = NotTakenReason(run, area) == NotTaken::kTaken;
        const int32_t created = taken ? SecondsSince1970(ReadClock()) : 0;
        AreaDecision d = DecideArea(run, std::move(area), settings.network, created);
        observer.AreaDecided(d, read, total);
        if (d.outcome == AreaOutcome::kLimit) {
            end = WalkEnd::kLimit;
            if (write) break;
        }
        if (write && d.outcome == AreaOutcome::kImport) AppendRecord(mareas, block, d);
        if (block.records.size() >= kMAreaBlockRecords || observer.ShowDue()) {
            WriteAndShow(mareas, block, observer, write);
            if (write && StopSignal() != 0) {
                end = WalkEnd::kStopped;
                break;
            }
        }
    }
    WriteAndShow(mareas, block, observer, write);
    if (write) {
        // On the disk before the run's marker can go: a power cut after the marker went
        // must not leave a MAREAS.DAT short of what the screen and MSCAN.DAT tell.
        FlushData(mareas);
        CloseFile(mareas);
    }
    return end;
}

// The users whose scan records the run's new areas would change; MSCAN.DAT only read.
int64_t UsersChanged(const configrec& config, const ImportRun& run) {
    if (run.lastNewArea < run.firstNewArea || run.mscanRecordSize == 0) return 0;
    DosFile mscan;
    OpenFile(mscan, DataFileName(config, "MSCAN.DAT"), run.mscanRecordSize);
    const uint32_t users = FileSize(mscan);
    const NewAreaScan scan = NewAreaScanOf(run);
    const std::vector<uint8_t> mask = NewAreaMask(scan);
    std::vector<uint8_t> user(run.mscanRecordSize);
    int64_t changed = 0;
    for (uint32_t u = 0; u < users; ++u) {
        ReadRecord(mscan, user.data());
        if (MergeNewAreaBits(user.data(), scan, mask)) changed += 1;
    }
    CloseFile(mscan);
    return changed;
}

// A run stopped by a stop signal once TGLOCK.1 is there: it goes. After the marker was
// made, it stays when a record was appended, as for any run cut off, and goes when none
// was: nothing has changed then.
RunResult StoppedAfter(const configrec& config, const ImportRun& run, RunResult& result, bool marked) {
    const bool changedFiles = marked && run.lastNewArea >= run.firstNewArea;
    if (marked && !changedFiles) EraseRunMarker(config);
    EraseFile(run.lockFile);
    result = Ended(RunEnd::kStopped);
    result.changedFiles = changedFiles;
    return result;
}

// The run itself, as import_engine.h tells it.
RunResult RunEngine(BbsSettings& settings, ImportRun& run, RunObserver& observer, const EngineMode& mode,
                    DryRunFindings* findings) {
    DryRunFindings noted;
    RunResult result;
    const configrec& config = settings.config;
    run.defaults = settings.zorvaDat.record;
    run.mscanRecordSize = config.mscanrecsize.get();

    if (mode.write && Stopping(result)) return result;
    if (mode.write && !TakeLock(config, result)) return result;
    if (mode.checkFirst || !mode.write) {
        if (!Prepare(settings, run, mode, noted, result)) return result;
    }
    if (mode.write) {
        if (Stopping(result) || !LookBack(config, result)) return result;
        if (!ProtectedSteps(config, run, observer, result, mode.program)) return result;
        if (Stopping(result)) return StoppedAfter(config, run, result, false);
    }

    observer.StepBegins(RunStep::kHighQwk, run);
    ReadMAreas(config, run);
    observer.StepDone(RunStep::kHighQwk, run);

    if (!observer.ChooseAreas(run)) {
        if (mode.write) EraseFile(run.lockFile);
        return Ended(RunEnd::kLeft);
    }
    if (mode.write && Stopping(result)) return StoppedAfter(config, run, result, false);
    if (mode.write) CreateRunMarker(config, MarkerOfThisRun(config, mode.program, run.mscanRecordSize));

    const WalkEnd walked = WalkAreas(settings, run, observer, mode.write);
    if (walked == WalkEnd::kStopped || (mode.write && Stopping(result))) return StoppedAfter(config, run, result, true);
    const bool limit = walked == WalkEnd::kLimit;
    if (limit) observer.AreaLimitReached();

    observer.StepBegins(RunStep::kScanUpdate, run);
    if (mode.write) {
        noted.usersChanged = UpdateScanFlags(config, NewAreaScanOf(run));
        NoteRunAppended(config);
        EraseRunMarker(config);
    } else {
        noted.usersChanged = UsersChanged(config, run);
    }
    observer.StepDone(RunStep::kScanUpdate, run);
    run.endTime = TimeOfDaySeconds();
    if (mode.write) EraseFile(run.lockFile);

    if (findings != nullptr) *findings = noted;
    return Ended(limit ? RunEnd::kAreaLimit : RunEnd::kDone);
}

}  // namespace

RunResult RunImportEngine(BbsSettings& settings, ImportRun& run, RunObserver& observer, const EngineMode& mode,
                          DryRunFindings* findings) {
    // The test build's failure sweep tells the engine's guarded operations from the
    // program's own by these marks in its trace.
    TraceEngine(true);
    const RunResult result = RunEngine(settings, run, observer, mode, findings);
    TraceEngine(false);
    return result;
}

void WalkAreasDry(BbsSettings& settings, ImportRun& run, RunObserver& observer) {
    WalkAreas(settings, run, observer, false);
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
