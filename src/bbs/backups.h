// What a restore point (restore_points.h) proves about MAREAS.DAT and MSCAN.DAT: whether
// the only changes since it are those the imports since then made (records appended; in
// the scan records, the bits of those areas), so that putting the point back undoes
// exactly those imports and nothing else. Shared by undo (which restores) and check
// (which tells).
//
// The proof, with the point's whole records counted as B:
// - MAREAS.DAT holds every whole record of the point byte for byte; stray bytes of the
//   point past its last whole record are allowed (an append writes over them; restoring
//   brings them back).
// - The records past B are the ones the runs since the point appended, as their notes
//   hold them: first the point's own run's, then, for each later point whose MAREAS
//   holds exactly the records reached so far, that point's run's (however much of the
//   run before it is left: a point an undo put back is followed by new runs, not by its
//   own run's records), and nothing else. The
//   last run may have appended less than it noted (an area removed from the end since),
//   and one whose count is not known (a run cut off: ZORVA.RUN; backups without a note)
//   is allowed anything, but only as the newest. A partial record at the end (a cut-off
//   append) is allowed.
// - MSCAN.DAT is as long as the point's and differs from it only in the bits of the
//   areas of MAREAS.DAT's whole records past B (a scan-flag update cut off between users,
//   some done and some not, is allowed).
// Area, record and user numbers in the texts count from 1, as Telegard shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/marea.h"
#include "bbs/restore_points.h"

enum class BackupVerdict {
    kNoBackup,       // MAREAS.BAK or MSCAN.BAK missing (no restore point at all)
    kRefused,        // the files changed in a way the point cannot undo
    kNothingToUndo,  // both files are as the point holds them
    kUndoable,       // putting the point back undoes imports, and only those
};

struct BackupProof {
    BackupVerdict verdict = BackupVerdict::kNoBackup;
    std::string reason;              // kNoBackup, kRefused: the line that says why
    int32_t backupAreas = 0;         // whole records of MAREAS.BAK
    int32_t areas = 0;               // whole records of MAREAS.DAT
    uint32_t tornBytes = 0;          // bytes of a partial record at MAREAS.DAT's end
    bool mareasSame = false;         // MAREAS.DAT is the point's byte for byte
    bool mscanSame = false;          // MSCAN.DAT is the point's byte for byte
    std::vector<marearec> appended;  // the records past the backup's, area backupAreas + 1 on
    int64_t users = 0;               // whole records of MSCAN.DAT
    int64_t usersChanged = 0;        // users whose record differs from the backup's
    int64_t usersLacking = 0;        // users without the bits the import gives the appended areas
    uint64_t mareasBackupBytes = 0;  // the size of the point's MAREAS
    std::string mareasName = "MAREAS.BAK", mscanName = "MSCAN.BAK";  // the point's files, in the texts
};

// Reads MAREAS.DAT and MSCAN.DAT (both must exist), the files of points[chosen] and the
// MAREAS of later points it needs, and gives the verdict; changes nothing. The files are
// read a block at a time: memory stays small whatever their size.
BackupProof ProveRestorePoint(const configrec& config, const std::vector<RestorePoint>& points, size_t chosen,
                              uint32_t mscanRecordSize);
// The same for MAREAS.BAK and MSCAN.BAK; kNoBackup when either is missing.
BackupProof ProveBackups(const configrec& config, uint32_t mscanRecordSize);

// "areas 13-20", "area 13": the appended areas, numbered from 1.
std::string AppendedAreasText(const BackupProof& proof);
