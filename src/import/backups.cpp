#include "import/backups.h"

#include <algorithm>
#include <cstring>

#include "foreign/telegard_config.h"
#include "import/import_core.h"
#include "import/scan_flags.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

std::string Count(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "the bits of areas 13-20", "the bit of area 13".
std::string BitsText(const BackupProof& proof) {
    return proof.areas - proof.backupAreas == 1 ? "the bit of " + AppendedAreasText(proof)
                                                : "the bits of " + AppendedAreasText(proof);
}

bool ProveMAreas(BackupProof& proof, const std::vector<uint8_t>& now) {
    const std::vector<uint8_t>& before = proof.mareasBackup;
    const size_t size = sizeof(marearec);
    proof.backupAreas = int32_t(before.size() / size);
    proof.areas = int32_t(now.size() / size);
    proof.tornBytes = uint32_t(now.size() % size);
    proof.mareasSame = now == before;
    if (proof.areas < proof.backupAreas) {
        proof.reason = "MAREAS.DAT has " + Count(proof.backupAreas - proof.areas, "record", "records") +
                       " fewer than MAREAS.BAK";
        return false;
    }
    for (int32_t i = 0; i < proof.backupAreas; ++i) {
        if (std::memcmp(now.data() + size_t(i) * size, before.data() + size_t(i) * size, size) != 0) {
            proof.reason = "MAREAS.DAT record " + std::to_string(i + 1) + " differs from MAREAS.BAK";
            return false;
        }
    }
    for (int32_t i = proof.backupAreas; i < proof.areas; ++i) {
        marearec r;
        std::memcpy(&r, now.data() + size_t(i) * size, size);
        proof.appended.push_back(r);
    }
    return true;
}

bool ProveMScan(BackupProof& proof, const std::vector<uint8_t>& now, uint32_t recordSize) {
    const std::vector<uint8_t>& before = proof.mscanBackup;
    proof.mscanSame = now == before;
    if (recordSize == 0) {
        // No record can hold a bit: only an unchanged file is the backup's.
        if (!proof.mscanSame) proof.reason = "MSCAN.DAT differs from MSCAN.BAK (CONFIG.TG's mscanrecsize is 0)";
        return proof.mscanSame;
    }
    proof.users = int64_t(now.size() / recordSize);
    if (now.size() != before.size()) {
        const int64_t more = proof.users - int64_t(before.size() / recordSize);
        if (more > 0) {
            proof.reason = "MSCAN.DAT has " + Count(more, "user", "users") + " more than MSCAN.BAK";
        } else if (more < 0) {
            proof.reason = "MSCAN.DAT has " + Count(-more, "user", "users") + " fewer than MSCAN.BAK";
        } else {
            proof.reason = "MSCAN.DAT is " + std::to_string(now.size()) + " bytes long, MSCAN.BAK " +
                           std::to_string(before.size());
        }
        return false;
    }

    // The bits an import gives the appended areas: the scan value of each record's own
    // scan type, as the import's template holds it.
    ImportRun run;
    run.mscanRecordSize = recordSize;
    run.scanTemplate.assign(recordSize, 0);
    run.firstNewArea = proof.backupAreas;
    run.lastNewArea = proof.areas - 1;
    for (int32_t i = 0; i < int32_t(proof.appended.size()); ++i) {
        const int64_t k = int64_t(proof.backupAreas) + i;
        if (k < int64_t(recordSize) * 8 && k < kMaxAreas)
            SetScanBit(run.scanTemplate.data(), int32_t(k), proof.appended[size_t(i)].scantype != 1);
    }
    const std::vector<uint8_t> mask = NewAreaMask(run);

    std::vector<uint8_t> user(recordSize);
    for (size_t offset = 0; offset < now.size(); offset += recordSize) {
        const size_t bytes = std::min<size_t>(recordSize, now.size() - offset);
        const uint8_t* a = now.data() + offset;
        const uint8_t* b = before.data() + offset;
        bool changed = false;
        for (size_t i = 0; i < bytes; ++i) {
            if (((a[i] ^ b[i]) & ~mask[i]) != 0) {
                const int64_t number = int64_t(offset / recordSize) + 1;
                proof.reason = proof.appended.empty()
                                   ? "MSCAN.DAT user " + std::to_string(number) + " differs from MSCAN.BAK"
                                   : "MSCAN.DAT user " + std::to_string(number) + " differs outside " +
                                         BitsText(proof);
                return false;
            }
            changed = changed || a[i] != b[i];
        }
        if (changed) proof.usersChanged += 1;
        if (bytes == recordSize && !proof.appended.empty()) {
            std::memcpy(user.data(), a, recordSize);
            if (MergeNewAreaBits(user.data(), run, mask)) proof.usersLacking += 1;
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& dosPath) {
    DosFile f;
    OpenFile(f, dosPath, 1);
    std::vector<uint8_t> bytes(FileSize(f));
    for (size_t done = 0; done < bytes.size();) {
        const uint32_t want = uint32_t(std::min<size_t>(bytes.size() - done, 1u << 20));
        const uint32_t got = ReadBlock(f, bytes.data() + done, want);
        if (got == 0) IoErrorReport(kDiskReadError, Site::current());
        done += got;
    }
    CloseFile(f);
    return bytes;
}

std::string AppendedAreasText(const BackupProof& proof) {
    if (proof.areas - proof.backupAreas == 1) return "area " + std::to_string(proof.areas);
    return "areas " + std::to_string(proof.backupAreas + 1) + "-" + std::to_string(proof.areas);
}

BackupProof ProveBackups(uint32_t mscanRecordSize) {
    BackupProof proof;
    for (const char* backup : {"MAREAS.BAK", "MSCAN.BAK"}) {
        if (!IsExistingFile(DataFileName(backup))) {
            proof.reason = std::string("no backup: ") + backup + " not found";
            return proof;
        }
    }
    proof.mareasBackup = ReadWholeFile(DataFileName("MAREAS.BAK"));
    proof.mscanBackup = ReadWholeFile(DataFileName("MSCAN.BAK"));
    proof.verdict = BackupVerdict::kRefused;
    if (!ProveMAreas(proof, ReadWholeFile(DataFileName("MAREAS.DAT")))) return proof;
    if (!ProveMScan(proof, ReadWholeFile(DataFileName("MSCAN.DAT")), mscanRecordSize)) return proof;
    proof.verdict = proof.mareasSame && proof.mscanSame ? BackupVerdict::kNothingToUndo : BackupVerdict::kUndoable;
    return proof;
}
