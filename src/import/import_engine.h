// The import engine: one run of an import, the same for zorva, zorva-tool import and
// zorva-tool plan. It checks what needs no change, takes the run lock, makes the
// backups, checks the nodes, creates TGLOCK.1, reads MAREAS.DAT, asks for the choice,
// leaves the run marker, walks FastEcho's areas through the import core, updates the
// scan records and ends. It tells an observer what happens and returns how the run
// ended; each program words that and turns it into its exit code at its own top.
//
// Order. zorva's order is the one its screens show: the lock, the earlier run, the two
// backups, the nodes, TGLOCK.1, MAREAS.DAT, the group choice, NETWORK.DAT when the
// walk begins. With checkFirst (zorva-tool) the same steps run in the same order, but
// once the lock is taken, and before anything changes, every file the run needs is
// opened and checked (there, a regular file, a cut-off run, MSCAN.DAT a whole number of
// scan records, a node), so that a run refused for any of these has changed nothing.
//
// A stop signal (SIGHUP, SIGTERM: StopSignal, system.h) stops a run that writes at its
// next point where the backups, the marker and undo cover what was done: before the
// first backup, once both are made, after the node check, once TGLOCK.1 is there, at the
// choice, after each block of new records is on the disk, before the scan update. An
// update begun goes to its end. TGLOCK.1 is erased; after the first new record the
// marker stays, as for any run cut off.
//
// Dry run (write off, for plan): the checks are made and noted, not acted on; no lock,
// no backup, no TGLOCK.1, no marker; the walk goes on past the limit so that every area
// it stops is named, and the scan update only counts the users it would change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/bbs_settings.h"
#include "bbs/runs_state.h"
#include "import/import_core.h"
#include "platform/files.h"

// The steps the observer hears of, before their work and once it is done.
enum class RunStep {
    kBackupMAreas,  // MAREAS.DAT to MAREAS.BAK
    kBackupMScan,   // MSCAN.DAT to MSCAN.BAK
    kNodeCheck,     // NODES.DAT
    kLockFile,      // TGLOCK.1 created (done only)
    kHighQwk,       // MAREAS.DAT read: its names and the highest QWK index
    kScanUpdate,    // the scan records of MSCAN.DAT
};

// How a run ended.
enum class RunEnd {
    kDone,           // every area walked and the scan records updated
    kAreaLimit,      // the area limit stopped the walk; what fitted is imported
    kLeft,           // the choice was to import nothing (Enter at the group screen)
    kOtherRun,       // another run holds the run lock
    kLockFailed,     // the data directory could not be locked (error)
    kCutOff,         // an earlier run was cut off while it changed the files
    kSourceMissing,  // the source of a backup is missing (file)
    kNodeActive,     // a node is active (node)
    kFileMissing,    // checkFirst: a file the run needs is missing (file)
    kTornScanFile,   // checkFirst: MSCAN.DAT is no whole number of scan records (file)
    kStopped,        // a stop signal (system.h) stopped the run (changedFiles); TGLOCK.1 erased
};

struct RunResult {
    RunEnd end = RunEnd::kDone;
    std::string file;  // kSourceMissing: the name; kFileMissing, kTornScanFile: the DOS path
    int32_t node = 0;  // kNodeActive: the node's number, from 1
    int error = 0;     // kLockFailed: the DOS error
    CutOff cutOff = CutOff::kNothing;  // kCutOff: what was cut off (runs_state.h)
    bool changedFiles = false;  // kStopped: after MAREAS.DAT began to change; ZORVA.RUN stays
};

// What a dry run found that a run now would be refused for, and what it would change
// (a run that writes fills in what it changed).
struct DryRunFindings {
    int32_t activeNode = 0;  // 0: none
    bool otherRun = false;
    bool cutOff = false;
    bool tornScanFile = false;
    int64_t usersChanged = 0;
    uint32_t mareasBytes = 0;  // MAREAS.DAT's size before
};

// Hears what the run does. Every call comes before the work it names, or right after
// it; nothing of the run's files may be touched here.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void StepBegins(RunStep, const ImportRun&) {}
    virtual void StepDone(RunStep, const ImportRun&) {}
    // After TGLOCK.1 and MAREAS.DAT: sets run.chosenGroup and run.importAll; false to
    // import nothing. The default keeps the choice given before the run.
    virtual bool ChooseAreas(ImportRun&) { return true; }
    // Before the walk, with MAREAS.DAT's areas and the highest QWK index in the run.
    virtual void AreasBegin(const ImportRun&) {}
    // Each area record read (read of total), whatever becomes of it.
    virtual void AreaDecided(const AreaDecision&, int /*read*/, int /*total*/) {}
    // Whether the areas told so far are to be shown now (zorva's screen: a frame every
    // 1/30 s). The engine first writes every record gathered, then calls ShowAreas: no
    // area is seen before its record is on the disk.
    virtual bool ShowDue() { return false; }
    // Every area told so far is on the disk (dry: decided): show them.
    virtual void ShowAreas() {}
    // The area limit stopped the walk; the scan update follows.
    virtual void AreaLimitReached() {}
};

struct EngineMode {
    bool write = true;          // false: a dry run
    bool checkFirst = false;    // every check before the first change
    const char* program = "zorva";  // named in the run marker
};

// Runs an import over the settings read (ZORVA.DAT, CONFIG.TG and FASTECHO.CFG; zorva
// keeps their files open to the end of its run; NETWORK.DAT is read into them once); run
// holds the choice when the observer does not make it. The findings are filled at the
// end of a run that walked the areas. A failed guarded operation ends the process through the failure handler.
RunResult RunImportEngine(BbsSettings& settings, ImportRun& run, RunObserver& observer, const EngineMode& mode,
                          DryRunFindings* findings = nullptr);

// The walk alone, dry, over the run as it stands (MAREAS.DAT's areas noted in it and
// settings.network read): every area decided and told to the observer, nothing written.
void WalkAreasDry(BbsSettings& settings, ImportRun& run, RunObserver& observer);

// Reads MAREAS.DAT once into the run: every record's file name and QWK number, the
// count, and the last record (the one new records are built over). An empty file fails
// its first read (error 100).
void ReadMAreas(const configrec& config, ImportRun& run);

// MAREAS.DAT's size in bytes after a run that imported into run (unchanged when it
// imported nothing): the new records are written from the first free record on, over
// a partial record at the end.
uint32_t MAreasSizeAfter(const ImportRun& run, uint32_t sizeBefore);
