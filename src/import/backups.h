// What MAREAS.BAK and MSCAN.BAK prove about MAREAS.DAT and MSCAN.DAT: whether the only
// changes since the backups are those an import makes (records appended; in the scan
// records, the bits of those areas), so that putting the backups back undoes exactly
// that import and nothing else. Shared by undo (which restores) and check (which tells).
//
// The proof, with the backup's whole records counted as B:
// - MAREAS.DAT holds every whole record of MAREAS.BAK byte for byte, then only records
//   past them; a partial record at its end (a cut-off append) is allowed, and so are
//   stray bytes of the backup past its last whole record (an append writes over them;
//   restoring brings them back).
// - MSCAN.DAT is as long as MSCAN.BAK and differs from it only in the bits of the areas
//   of MAREAS.DAT's whole records past B (a scan-flag update cut off between users, some
//   done and some not, is allowed).
// Area, record and user numbers in the texts count from 1, as Telegard shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/marea.h"

enum class BackupVerdict {
    kNoBackup,       // MAREAS.BAK or MSCAN.BAK missing
    kRefused,        // the files changed in a way the backups cannot undo
    kNothingToUndo,  // both files are as their backups hold them
    kUndoable,       // putting the backups back undoes an import, and only that
};

struct BackupProof {
    BackupVerdict verdict = BackupVerdict::kNoBackup;
    std::string reason;        // kNoBackup, kRefused: the line that says why
    int32_t backupAreas = 0;   // whole records of MAREAS.BAK
    int32_t areas = 0;         // whole records of MAREAS.DAT
    uint32_t tornBytes = 0;    // bytes of a partial record at MAREAS.DAT's end
    bool mareasSame = false;   // MAREAS.DAT is MAREAS.BAK byte for byte
    bool mscanSame = false;    // MSCAN.DAT is MSCAN.BAK byte for byte
    std::vector<marearec> appended;  // the records past the backup's, area backupAreas + 1 on
    int64_t users = 0;               // whole records of MSCAN.DAT
    int64_t usersChanged = 0;        // users whose record differs from the backup's
    int64_t usersLacking = 0;        // users without the bits the import gives the appended areas
    std::vector<uint8_t> mareasBackup, mscanBackup;  // what a restore writes
};

// Reads MAREAS.DAT, MAREAS.BAK, MSCAN.DAT and MSCAN.BAK in datapath (the two .DAT files
// must exist) and gives the verdict; changes nothing.
BackupProof ProveBackups(uint32_t mscanRecordSize);

// "areas 13-20", "area 13": the appended areas, numbered from 1.
std::string AppendedAreasText(const BackupProof& proof);

// The whole file as bytes (guarded operations).
std::vector<uint8_t> ReadWholeFile(const std::string& dosPath);

// The journal undo keeps in datapath while it restores.
inline constexpr const char* kUndoJournal = "ZORVA.UND";
