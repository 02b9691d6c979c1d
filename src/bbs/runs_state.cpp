#include "bbs/runs_state.h"

#include "bbs/undo_journal.h"
#include "platform/files.h"

RunsState RunsStateOf(const RunsFacts& facts) {
    RunsState s;
    if (!facts.unusableFile.empty()) {
        // A later step would fail on it, leaving TGLOCK.1 behind: refused first.
        s.cutOff = CutOff::kUnusableFile;
        s.finish = Finish::kMoveAway;
        s.refusesImport = true;
        return s;
    }
    if (facts.journal) {
        // The files are an undo's, half put back: only the next undo may touch them.
        s.cutOff = facts.journalWhole ? CutOff::kUndo : CutOff::kUndoJournal;
        s.finish = facts.journalWhole ? Finish::kFinishUndo : Finish::kProveUndo;
        s.refusesImport = true;
        return s;
    }
    if (!facts.marker) return s;
    if (facts.filesChanged) {
        // The backups are the only copy of the files before that import.
        s.cutOff = CutOff::kImport;
        s.finish = Finish::kUndoImport;
        s.refusesImport = true;
    } else {
        s.cutOff = CutOff::kImportBeforeChange;
        s.finish = Finish::kEraseMarker;
    }
    return s;
}

RunsFound FindRunsState(const configrec& config, MarkerLook look) {
    RunsFound found;
    RunsFacts& facts = found.facts;
    UnusableRunFile(config, facts.unusableFile, facts.unusableWhy);
    facts.journal = IsExistingFile(DataFileName(config, kUndoJournal));
    if (facts.journal) {
        facts.journalWhole = ReadUndoJournal(config, found.journalPoint);
    } else if (look == MarkerLook::kCompareFiles) {
        const EarlierRunCheck earlier = CheckEarlierRun(config);
        facts.marker = earlier.found != EarlierRun::kNone;
        facts.filesChanged = earlier.found != EarlierRun::kChangedNothing;
    } else {
        facts.marker = IsExistingFile(RunMarkerFileName(config));
    }
    found.state = RunsStateOf(facts);
    return found;
}
