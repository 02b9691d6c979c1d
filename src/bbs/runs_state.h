// What, if anything, an earlier import or undo left cut off in the data directory, and
// how it is finished: the one answer that the engine (before its first change), check,
// undo and zorva ask for, each wording it its own way. Changes nothing.
//
// The states, the first that holds:
//   a file no run can use  ZORVA.UND, or a note, generation or KEEP.TXT of RESTORE, that
//                          is not a regular file, or a generation numbered 99999999
//                          (UnusableRunFile): every import and undo refuses, naming it,
//                          before it changes anything; the sysop moves it away.
//   ZORVA.UND, whole       an undo was cut off; the next undo finishes it from the files
//                          its journal names. Nothing else may touch the files meanwhile.
//   ZORVA.UND, not whole   an undo was cut off while it wrote its journal (so before it
//                          changed a file), or one of an older form: the next undo proves
//                          the files anew and finishes it. Nothing else may touch them.
//   ZORVA.RUN, changes     an import was cut off after it began changing MAREAS.DAT and
//                          MSCAN.DAT: the backups are the only copy of the files before
//                          it; undo restores them, and no import may replace them.
//   ZORVA.RUN, no change   an import stopped before its first change (both files are their
//                          backups byte for byte): the next import erases the marker.
//   neither                nothing was cut off.
#pragma once

#include <string>

#include "bbs/restore_points.h"
#include "bbs/run_marker.h"
#include "foreign/telegard_config.h"

// What the data directory shows of earlier runs: the facts the answer is made from.
struct RunsFacts {
    bool journal = false;       // ZORVA.UND is there (a regular file)
    bool journalWhole = false;  // ... and names the files its undo restores from
    bool marker = false;        // ZORVA.RUN is there (not looked for beside a journal)
    // MAREAS.DAT or MSCAN.DAT is not its backup byte for byte (or a backup is gone);
    // taken as true when the files were not compared.
    bool filesChanged = true;
    std::string unusableFile;  // a file of the runs' own no run can use (DOS path), or empty
    std::string unusableWhy;   // ... and what is wrong with it
};

// What was cut off.
enum class CutOff {
    kNothing,
    kImportBeforeChange,  // ZORVA.RUN of an import that changed nothing
    kImport,              // ZORVA.RUN of an import that changed the files
    kUndoJournal,         // ZORVA.UND, not whole
    kUndo,                // ZORVA.UND, whole
    kUnusableFile,        // not cut off: a file of the runs' own that no run can use
};

// How it is finished.
enum class Finish {
    kNothing,      // nothing to finish
    kEraseMarker,  // the next import erases ZORVA.RUN and goes on
    kUndoImport,   // zorva-tool undo puts the backups back (or the sysop copies them)
    kProveUndo,    // zorva-tool undo proves the files anew and finishes the undo
    kFinishUndo,   // zorva-tool undo finishes the undo from the files its journal names
    kMoveAway,     // the sysop moves the unusable file out of the way
};

struct RunsState {
    CutOff cutOff = CutOff::kNothing;
    Finish finish = Finish::kNothing;
    // An import refuses to begin: what is left must be finished by undo first (or, for an
    // unusable file, moved away; undo refuses then too).
    bool refusesImport = false;
};
// An undo was cut off (its journal whole or not).
inline bool UndoCutOff(const RunsState& s) { return s.cutOff == CutOff::kUndo || s.cutOff == CutOff::kUndoJournal; }

// The one answer for the facts.
RunsState RunsStateOf(const RunsFacts& facts);

// How far FindRunsState looks at a marker: the engine compares MAREAS.DAT and MSCAN.DAT
// with their backups (a marker of a run that changed nothing is erased); check and undo,
// which prove the backups their own way, take a marker as a run cut off after its changes.
enum class MarkerLook { kCompareFiles, kMarkerOnly };

// The facts as the data directory shows them, and what they say.
struct RunsFound {
    RunsFacts facts;
    RunsState state;
    RestorePoint journalPoint;  // kUndo: the files the cut-off undo restores from
};
RunsFound FindRunsState(const configrec& config, MarkerLook look);
