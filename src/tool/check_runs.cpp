/*
 * Judges from the lock file, the run marker, the undo journal and the backups whether a run is at
 * work, was cut off or can be undone. CheckRuns narrows down step by step: a held run lock ends
 * it, then a journal, then data files that are not usable, and what remains rests on the proof
 * drawn from the backups. The same proof reads differently by what was left behind: backups that
 * can be undone are a plain note when neither lock file nor marker exists, and the sign of a
 * cut-off run when one does.
 */
#include "tool/check_findings.h"

#include "bbs/backups.h"
#include "bbs/restore_points.h"
#include "bbs/run_marker.h"
#include "bbs/runs_state.h"
#include "bbs/safety_steps.h"
#include "bbs/undo_journal.h"
#include "common/letters.h"
#include "common/number_text.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/run_lock.h"

namespace check_findings {

namespace {

// Copies a run or an undo was writing under a temporary name when it was cut off (a full
// disk, a kill): of no use, and the next one that writes that file replaces them.
void CheckLeftovers(Check& c, const configrec& config) {
    // Each folder has to end in one separator: it is cut off to list the folder and kept to join
    // the file name to it.
    for (const std::string& folder : {DataFileName(config, ""), RestoreFolder(config) + "\\"}) {
        for (const std::string& name : FileNamesIn(folder.substr(0, folder.size() - 1))) {
            // The ending is compared in upper case, so mareas.$$$ on a host that keeps lower case
            // counts too.
            if (!UpperCaseText(name).ends_with(".$$$") || !IsExistingFile(folder + name)) continue;
            c.Add(Severity::kWarning, folder + name,
                  "a partial copy left by a run or an undo that was cut off while it wrote it",
                  "erase it; the next run or undo that writes this file makes it anew");
        }
    }
}

// The generations kept besides the backups, and what is left of one cut off while it was kept.
void CheckGenerations(Check& c, const configrec& config) {
    const std::vector<RestorePoint> points = RestorePoints(config);
    // The backups are themselves a restore point and are looked for in the last place only, so
    // this relies on RestorePoints putting them there: 4 points ending with the backups count as 3
    // generations.
    const int64_t generations = int64_t(points.size()) - (!points.empty() && points.back().backups ? 1 : 0);
    if (generations > 0)
        c.Add(Severity::kNote, RestoreFolder(config),
              "keeps " + Plural(generations, "restore point", "restore points") + " besides the backups (at most " +
                  std::to_string(KeptGenerations(config)) + ")",
              "zorva-tool undo --list shows what undo of each takes back");
}

}  // namespace

void CheckRuns(Check& c, const configrec& config, uint32_t R, bool dataFiles) {
    const std::string lock = LockFileName(config);
    // A failed probe is told without ending the check, since the state of the files can still be
    // read.
    if (int error = ProbeLockFile(config))
        c.Add(Severity::kError, lock,
              "cannot be made (" + FileFailureCause(error) + "), so every import and undo is refused before it begins",
              error == kPathNotFound ? "make the directory " + config.semaphorepath.str() +
                                           ", or give Telegard's semaphore path the directory it is in"
                                     : std::string("make TGLOCK.1 possible to create there"));
    const bool locked = IsExistingFile(lock);
    // This has to come before the marker, leftovers and backups are judged: a run at work has
    // files half written, which would pass for the remains of one cut off.
    if (RunLockHeld(config.datapath.str())) {
        c.Add(Severity::kNote, config.datapath.str(), "a run is working on these files now",
              "check again when it has finished");
        return;
    }
    const RunsFound runs = FindRunsState(config, MarkerLook::kMarkerOnly);
    const bool marker = runs.facts.marker;
    if (runs.state.cutOff == CutOff::kUnusableFile)
        c.Add(Severity::kError, runs.facts.unusableFile,
              runs.facts.unusableWhy + ": every import and undo refuses to run while it is there",
              "move it out of the way");
    // A half-finished undo may have put back only some of the files, so no conclusion is drawn
    // from leftovers or backups until it is finished.
    if (runs.facts.journal) {
        c.Add(Severity::kError, DataFileName(config, kUndoJournal), "an undo was cut off before it finished",
              "run zorva-tool undo to finish it");
        return;
    }
    CheckLeftovers(c, config);
    // The leftovers are found by name alone and are told even when the data files are not usable;
    // the restore points and the proof wait for usable ones.
    if (!dataFiles) return;
    CheckGenerations(c, config);
    const BackupProof proof = ProveBackups(config, R);
    // With nothing left behind, the other verdicts are no finding: having no import to take back
    // is an ordinary state.
    if (!locked && !marker) {
        if (proof.verdict == BackupVerdict::kUndoable)
            c.Add(Severity::kNote, DataFileName(config, "MAREAS.BAK"),
                  "the backups hold the files as before the last import (" +
                      (proof.appended.empty() ? std::string("no area appended") : AppendedAreasText(proof)) + ")",
                  "zorva-tool undo takes that import back");
        return;
    }
    // At least one of the two exists here, so the text below always names something; with both it
    // begins "TGLOCK.1 and ZORVA.RUN left", and the finding is filed under the lock file.
    const std::string file = locked ? lock : RunMarkerFileName(config);
    const std::string left = std::string(locked ? "TGLOCK.1" : "") + (locked && marker ? " and " : "") +
                             (marker ? "ZORVA.RUN" : "") + " left while no run works";
    switch (proof.verdict) {
    case BackupVerdict::kNothingToUndo:
        c.Add(Severity::kWarning, file, left + ": a stale lock, the backups show no change since the last run",
              locked ? "erase TGLOCK.1 (the next import empties it too)" : std::string("erase ZORVA.RUN"));
        break;
    case BackupVerdict::kUndoable:
        // An empty list of appended areas does not make the run harmless: it may have stopped
        // before one whole area was written, and the count of users shows how far the scan bits
        // got.
        c.Add(Severity::kError, file,
              left + ": a run was cut off; it appended " +
                  (proof.appended.empty() ? std::string("no whole area") : AppendedAreasText(proof)) + ", and " +
                  std::to_string(proof.usersLacking) + " of " + std::to_string(proof.users) +
                  " users lack their scan bits",
              "zorva-tool undo restores MAREAS.DAT and MSCAN.DAT as they were before that run");
        break;
    case BackupVerdict::kNoBackup:
    case BackupVerdict::kRefused:
        c.Add(Severity::kError, file, left + ": a run was cut off, and undo cannot restore: " + proof.reason,
              "compare MAREAS.DAT and MSCAN.DAT with their backups (zorva-tool dump) before any import");
        break;
    }
}

}  // namespace check_findings
