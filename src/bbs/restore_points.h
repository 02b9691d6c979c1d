// Restore points: states of MAREAS.DAT and MSCAN.DAT that undo can go back to.
//
// The newest is the pair of backups, MAREAS.BAK and MSCAN.BAK, that every run makes as
// it starts. Before a run replaces them, KeepRestorePoint keeps the pair they hold as a
// numbered generation when it is still a restore point (the files differ from it), so
// that a later run (one that imports nothing, Enter at the group screen, a damaged
// MAREAS.DAT) cannot take the way back away. In the data directory's folder RESTORE:
//   nnnnnnnn.MAR, nnnnnnnn.MSC  generation n: the bytes of MAREAS.BAK and MSCAN.BAK
//   nnnnnnnn.INF                its note, written last: the generation is whole once
//                               the note is there
//   BACKUPS.INF                 the note of MAREAS.BAK and MSCAN.BAK themselves
//   KEEP.TXT                    how many generations are kept (5 when it is missing)
// Numbers grow by one and are never reused while a generation holds them; the backups
// are shown under the number they will get when they are kept. Every file is written
// under a temporary name, flushed and renamed into place, never through a link; the
// .MAR and .MSC of the backups are second names (hard links) of MAREAS.BAK and
// MSCAN.BAK where the file system has them, as a backup is only ever replaced whole.
//
// A note is text lines, each ended by CR LF:
//   zorva-tool 1.02 DOS 2026-12-24 19:40:00 process 4711
//   MAREAS 1900 0123456789abcdef MSCAN 4608 fedcba9876543210 wide
//   appended 2
//   0011223344556677
//   8899aabbccddeeff
// Line 1: the run that made the pair, as ZORVA.RUN names it. Line 2: the size and digest
// of each file of the pair, by which a note is known to belong to it: the wide digest
// (digest.h), or FNV-1a in a note without the word "wide" (as notes were first made,
// and are still read), the records' digests below of the same kind. Line 3: how many
// records that run appended to MAREAS.DAT ("unknown" when no note was made), then the
// digest of each, in order. A run notes 0 as it makes the backups and what it appended
// as it ends; a run cut off in between leaves ZORVA.RUN, which says its count is not
// known. Shared by zorva and zorva-tool; no console.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/file_compare.h"
#include "bbs/safety_steps.h"
#include "foreign/telegard_config.h"

struct PointNote {
    std::string madeBy;  // line 1, "unknown" when the pair had no note
    uint64_t mareasSize = 0, mscanSize = 0;
    uint64_t mareasDigest = 0, mscanDigest = 0;
    bool wideDigest = true;  // the digests of the note are wide ones, not FNV-1a
    bool appendedKnown = false;
    std::vector<uint64_t> appended;  // the digest of each record the run appended
};

struct RestorePoint {
    int32_t number = 0;
    bool backups = false;    // MAREAS.BAK and MSCAN.BAK themselves
    std::string mareasFile;  // DOS paths
    std::string mscanFile;
    bool noted = false;  // a note was read (whether it fits the files is the reader's to test)
    PointNote note;
};

// Generations oldest first, then the backups when both exist; reads only the notes.
std::vector<RestorePoint> RestorePoints(const configrec& config);

// True when the note belongs to the files of its pair (DOS paths; both must exist),
// their sizes told first so that a file of another size is never read.
bool NoteFits(const PointNote& note, const std::string& mareasFile, const std::string& mscanFile);
// The digest a note keeps of one MAREAS.DAT record: wide, or FNV-1a (a note's wideDigest).
uint64_t RecordDigest(const uint8_t* record, bool wide);

// Called by a run before it copies MAREAS.DAT and MSCAN.DAT to replace MAREAS.BAK and
// MSCAN.BAK, holding the run lock: keeps the pair they hold as a generation when the
// files differ from it (and the newest generation is not that pair already), and keeps
// only the newest KeptGenerations(). Without an MSCAN.DAT no pair will be made: the
// backups' note goes. A MAREAS.DAT that cannot be opened is left for the backup step to
// report; nothing changes then.
void KeepRestorePoint(const configrec& config);
// Called once the run's copies of both files are whole, MAREAS.BAK's in place and
// MSCAN.BAK's about to replace it: notes them as the pair this run makes, by the sizes
// and digests taken as they were copied. A run cut off before MSCAN.BAK is replaced
// leaves a note that fits no pair there.
void NoteBackupsMade(const configrec& config, const std::string& program, const CopiedBytes& mareas,
                     const CopiedBytes& mscan);
// Called as MAREAS.BAK is replaced on its own, before MSCAN.BAK: the backups' note
// goes, as it tells of a pair that is no longer there.
void ForgetBackupsNote(const configrec& config);
// Called by a run that changed the files as it ends, before ZORVA.RUN is erased: notes
// what it appended to MAREAS.DAT in BACKUPS.INF.
void NoteRunAppended(const configrec& config);
// Keeps the files as they are now (MAREAS.DAT and MSCAN.DAT) as a generation made by
// `madeBy`, before undo replaces them by force; returns its number. No older generation
// is let go then (the next run's KeepRestorePoint does it).
int32_t KeepFilesAsGeneration(const configrec& config, const std::string& madeBy);

// How many generations are kept: KEEP.TXT, or 5. Setting it erases the oldest ones
// beyond the new count at once.
int32_t KeptGenerations(const configrec& config);
void SetKeptGenerations(const configrec& config, int32_t count);
inline constexpr int32_t kDefaultKeptGenerations = 5;
inline constexpr int32_t kMostKeptGenerations = 999;

// Writes bytes as the file target (a DOS path) under its temporary name, with the access
// of the file model, flushes them and renames them into place.
void WriteCopyOf(const std::string& target, const std::string& model, const std::vector<uint8_t>& bytes);

// The number of generation n's file "nnnnnnnn.EXT" of this extension (in any letter
// case); 0 when the name is none.
int32_t GenerationNumber(const std::string& name, const char* extension);
// datapath + "RESTORE", the folder of the generations.
std::string RestoreFolder(const configrec& config);
// The longest DOS path of a restore point's file, "RESTORE\nnnnnnnn.INF" (its
// temporary name is as long).
std::string LongestRestorePointPath(const configrec& config);
// The highest number a generation's name can hold: one with it leaves none for the next.
inline constexpr int32_t kLastGeneration = 99999999;
// A file of the restore folder that no run could use, found without changing anything:
// RESTORE itself, or a note, generation or KEEP.TXT in it, that is not what it must be (a
// directory, a FIFO), or a generation numbered kLastGeneration. True with its DOS path
// and what is wrong with it ("is not a regular file").
bool UnusableRestoreFile(const configrec& config, std::string& file, std::string& why);
// True when the path names something that is there but is no regular file (a
// directory, a FIFO); a file that cannot be reached for another cause is not one.
bool ThereButNotRegular(const std::string& dosPath);

// "MAREAS.BAK", "RESTORE\00000002.MAR": a file of a point as the texts and the journal
// name it, below datapath.
std::string BelowData(const configrec& config, const std::string& dosPath);
