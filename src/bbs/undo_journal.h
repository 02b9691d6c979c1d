// ZORVA.UND: the journal an undo keeps in datapath while it puts a restore point back.
// Written whole under its temporary name, flushed and renamed into place before the undo
// changes a file (it is there whole or not at all), and erased last, so that an undo
// cut off at any step leaves it, naming the point's files for the next undo to finish
// from. CR LF lines:
//   zorva-tool undo: MSCAN.DAT and MAREAS.DAT go back to <mscan> and <mareas>
//   MSCAN.DAT first (through MSCAN.$$$), then MAREAS.DAT (through MAREAS.$$$)
//   removes <n> areas (<areas>)
//   from <mscan> <mareas>
//   Run zorva-tool undo to finish it.
// the point's files named below datapath ("MSCAN.BAK", "RESTORE\00000002.MSC").
#pragma once

#include <string>
#include <vector>

#include "bbs/backups.h"
#include "bbs/restore_points.h"
#include "bbs/run_marker.h"
#include "foreign/telegard_config.h"

inline constexpr const char* kUndoJournal = "ZORVA.UND";

// Every DOS path an import run or undo opens or creates in Telegard's directories, each
// kind once at its longest: the run's files (RunFileNames), a restore point's file and
// this journal. DOS must be able to open every one before a run changes anything.
std::vector<std::string> RunPathsDosMustOpen(const configrec& config);

// Writes the journal of an undo that puts point back, taking back what proof found.
void WriteUndoJournal(const configrec& config, const RestorePoint& point, const BackupProof& proof);
// The files a whole journal says its undo restores from: the backups, or a generation of
// the restore folder, never any other file. False for a journal cut off while it was
// written (its undo had not begun to change the files) or of an older form.
bool ReadUndoJournal(const configrec& config, RestorePoint& point);

// A file of the runs' own that no run could use: a journal that is not a regular file, or
// what UnusableRestoreFile finds. True with its DOS path and what is wrong with it.
bool UnusableRunFile(const configrec& config, std::string& file, std::string& why);
