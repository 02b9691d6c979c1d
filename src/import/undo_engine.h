// The undo engine: one undo of MAREAS.DAT and MSCAN.DAT to a restore point
// (restore_points.h), or the finish of one that was cut off. It prepares (the files
// there, the nodes, the run lock, what an earlier run or undo left, the point and its
// proof), asks its observer the question, then takes its protected steps, each told to
// the observer before and after its work, and returns how it ended; zorva-tool undo words
// that and turns it into its exit code.
//
// A failure at any step leaves the files as they were before undo or as they were at
// the point, never a mix, and something the next run can finish or refuse by name:
//   kLockFile      TGLOCK.1 created, as a run does.
//   kKeepFiles     with --force only: the files as they are kept as a generation, whole
//                  once its note is there (a generation without one is no point).
//   kJournal       the journal ZORVA.UND written under its temporary name, flushed and
//                  renamed into place: it is there whole or not at all. From here on
//                  every run knows an undo was under way, and from which files.
//   kRestoreMScan  the point's MSCAN copied to MSCAN.$$$ (with the point's permission
//                  bits and owner, as the backups have their sources'), flushed, and
//                  renamed onto MSCAN.DAT.
//   kRestoreMAreas the same for MAREAS.DAT.
//   kEnd           a run's marker ZORVA.RUN (when one was left), TGLOCK.1 and last the
//                  journal erased.
// A rename replaces a file whole, and each is on disk before the next step begins.
// MSCAN.DAT goes first because the state between the two renames (the appended records
// still in MAREAS.DAT, the scan records as at the point) is the one an import itself
// passes through before its scan-flag update. Cut off before the journal, the undo has
// changed nothing (the next one starts afresh); cut off after it, the next undo, told by
// the journal which files it was restoring, finishes it without asking again (the files
// were proved, or forced, when it began, and every run refuses while the journal is
// there); zorva and zorva-tool import refuse to build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/backups.h"
#include "bbs/restore_points.h"
#include "bbs/undo_journal.h"
#include "foreign/telegard_config.h"

enum class UndoStep { kLockFile, kKeepFiles, kJournal, kRestoreMScan, kRestoreMAreas, kEnd };

enum class UndoEnd {
    kUndone,             // the point is put back (plan.resumed: an earlier undo finished)
    kNothingToUndo,      // the files are as plan.point holds them (none to put back)
    kDeclined,           // the question was answered no: nothing changed
    kRefused,            // the files do not prove the point: plan.proof.reason
    kNoPoint,            // the point asked for is not there
    kFileMissing,        // MAREAS.DAT, MSCAN.DAT or NODES.DAT missing: file
    kNodeActive,         // node
    kOtherRun,           // another run holds the run lock
    kLockFailed,         // the data directory could not be locked: error
    kRunFileRefused,     // a journal, note or generation unusable: file, why
    kJournalSourceGone,  // a cut-off undo's point has lost a file: file
    kLockFileRefused,    // TGLOCK.1 could not be made: why, error
};

struct UndoRequest {
    int32_t to = 0;                      // the point's number; 0: the newest the files prove
    bool force = false;                  // with to: put back a point the files do not prove
    std::string program = "zorva-tool";  // names the generation a force keeps
};

// What the preparation found: the point, its proof and what the undo will do.
struct UndoPlan {
    bool resumed = false;       // ZORVA.UND was there: an earlier undo is finished
    bool journalWhole = false;  // resumed, and the journal named its point
    bool forced = false;        // the point is put back though the files do not prove it
    RestorePoint point;         // the point put back (or that the files are at)
    BackupProof proof;          // the files against that point
};

struct UndoResult {
    UndoEnd end = UndoEnd::kUndone;
    UndoPlan plan;
    std::string file;  // kFileMissing, kRunFileRefused, kJournalSourceGone: the DOS path
    std::string why;   // kRunFileRefused: what is wrong with it; kLockFileRefused: the words
    int32_t node = 0;  // kNodeActive
    int error = 0;     // kLockFailed, kLockFileRefused: the DOS error
};

// Hears what the undo does. The steps come before and after their work; nothing of the
// files may be touched here.
class UndoObserver {
public:
    virtual ~UndoObserver() = default;
    // Once the plan is made and before anything changes (not for the finish of a
    // cut-off undo, which was asked when it began): false keeps the files as they are.
    virtual bool Confirm(const UndoPlan&) { return true; }
    // ZORVA.UND was found (plan.resumed; plan.journalWhole when it names its point).
    virtual void EarlierUndoFound(const UndoPlan&) {}
    virtual void StepBegins(UndoStep, const UndoPlan&) {}
    virtual void StepDone(UndoStep, const UndoPlan&) {}
};

// The undo as this header tells it. A failed guarded operation ends the process through
// the failure handler, leaving what the steps above say.
UndoResult RunUndoEngine(const configrec& config, const UndoRequest& request, UndoObserver& observer);
