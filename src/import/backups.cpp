/*
 * Compares the live MAREAS.DAT and MSCAN.DAT with the copies of one restore point and decides
 * whether putting the copies back would undo imports and nothing more. A single BackupProof
 * travels through the checks: the area records are compared first, then the records past the copy
 * are matched with what the runs noted, and last the users' scan bits are compared. The order
 * matters, because the later checks use the area counts and appended records the first one stores.
 * The first check that fails writes its reason and ends the proof.
 */
#include "import/backups.h"

#include <algorithm>
#include <cstring>

#include "foreign/telegard_config.h"
#include "import/import_core.h"
#include "import/run_marker.h"
#include "import/scan_flags.h"
#include "platform/files.h"
#include "platform/report.h"
#include "common/cp437.h"

namespace {

std::string Count(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "the bits of areas 13-20", "the bit of area 13".
std::string BitsText(const BackupProof& proof) {
    return proof.areas - proof.backupAreas == 1 ? "the bit of " + AppendedAreasText(proof)
                                                : "the bits of " + AppendedAreasText(proof);
}

// Counts round down to whole records. With 12 records in the backup and 20 now, indexes 0-11 must
// match byte for byte and indexes 12-19 go to proof.appended as areas 13-20.
bool ProveMAreas(BackupProof& proof, const std::vector<uint8_t>& now) {
    const std::vector<uint8_t>& before = proof.mareasBackup;
    const size_t size = sizeof(marearec);
    proof.backupAreas = int32_t(before.size() / size);
    proof.areas = int32_t(now.size() / size);
    proof.tornBytes = uint32_t(now.size() % size);
    // Compares the whole files, partial records at the end included, so this can be false although
    // no whole record differs or was added.
    proof.mareasSame = now == before;
    // Must come before the loop below, which reads backupAreas records from now and would run past
    // its end if the file had shrunk.
    if (proof.areas < proof.backupAreas) {
        proof.reason = "MAREAS.DAT has " + Count(proof.backupAreas - proof.areas, "record", "records") +
                       " fewer than " + proof.mareasName;
        return false;
    }
    for (int32_t i = 0; i < proof.backupAreas; ++i) {
        if (std::memcmp(now.data() + size_t(i) * size, before.data() + size_t(i) * size, size) != 0) {
            proof.reason = "MAREAS.DAT record " + std::to_string(i + 1) + " differs from " + proof.mareasName;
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
        if (!proof.mscanSame) proof.reason = "MSCAN.DAT differs from " + proof.mscanName + " (CONFIG.TG's mscanrecsize is 0)";
        return proof.mscanSame;
    }
    // The divisions from here on rely on recordSize being nonzero, which the return above ensures.
    proof.users = int64_t(now.size() / recordSize);
    // Equal lengths let the loop below use one offset for both buffers. When the lengths differ
    // but the whole users do not (1000 and 1050 bytes at 100 a record are both 10 users), the
    // reason gives bytes instead.
    if (now.size() != before.size()) {
        const int64_t more = proof.users - int64_t(before.size() / recordSize);
        if (more > 0) {
            proof.reason = "MSCAN.DAT has " + Count(more, "user", "users") + " more than " + proof.mscanName;
        } else if (more < 0) {
            proof.reason = "MSCAN.DAT has " + Count(-more, "user", "users") + " fewer than " + proof.mscanName;
        } else {
            proof.reason = "MSCAN.DAT is " + std::to_string(now.size()) + " bytes long, " + proof.mscanName + " " +
                           std::to_string(before.size());
        }
        return false;
    }

    // The bits an import gives the appended areas: the scan value of each record's own
    // scan type, as the import's template holds it.
    ImportRun run;
    // A scratch run that is never appended from: it only carries the range and template for the
    // mask and merge. With nothing appended, lastNewArea is one below firstNewArea, an empty
    // range.
    run.mscanRecordSize = recordSize;
    run.scanTemplate.assign(recordSize, 0);
    run.firstNewArea = proof.backupAreas;
    run.lastNewArea = proof.areas - 1;
    for (int32_t i = 0; i < int32_t(proof.appended.size()); ++i) {
        const int64_t k = int64_t(proof.backupAreas) + i;
        // An area past the record's last bit has none to set: 4-byte records hold bits 0-31, so
        // index 32 is skipped. Scan type 1 leaves the bit clear, every other value sets it.
        if (k < int64_t(recordSize) * 8 && k < kMaxAreas)
            SetScanBit(run.scanTemplate.data(), int32_t(k), proof.appended[size_t(i)].scantype != 1);
    }
    const std::vector<uint8_t> mask = NewAreaMask(run);

    std::vector<uint8_t> user(recordSize);
    for (size_t offset = 0; offset < now.size(); offset += recordSize) {
        // The last piece may be shorter than a record; the cap keeps the comparison inside both
        // buffers.
        const size_t bytes = std::min<size_t>(recordSize, now.size() - offset);
        const uint8_t* a = now.data() + offset;
        const uint8_t* b = before.data() + offset;
        bool changed = false;
        for (size_t i = 0; i < bytes; ++i) {
            // XOR leaves the bits that differ, and ~mask drops those of the appended areas. For
            // 0x13 against 0x03 the difference is 0x10: allowed when the mask has 0x10, refused
            // when it has 0.
            if (((a[i] ^ b[i]) & ~mask[i]) != 0) {
                const int64_t number = int64_t(offset / recordSize) + 1;
                proof.reason = proof.appended.empty()
                                   ? "MSCAN.DAT user " + std::to_string(number) + " differs from " + proof.mscanName
                                   : "MSCAN.DAT user " + std::to_string(number) + " differs outside " +
                                         BitsText(proof);
                return false;
            }
            changed = changed || a[i] != b[i];
        }
        if (changed) proof.usersChanged += 1;
        // The merge works on a copy, so the bytes being proved stay as read, and a partial last
        // record is left out because the copy takes a full recordSize.
        if (bytes == recordSize && !proof.appended.empty()) {
            std::memcpy(user.data(), a, recordSize);
            if (MergeNewAreaBits(user.data(), run, mask)) proof.usersLacking += 1;
        }
    }
    return true;
}

std::string AreaOf(const std::vector<uint8_t>& mareas, int32_t index) {
    marearec r;
    std::memcpy(&r, mareas.data() + size_t(index) * sizeof(marearec), sizeof r);
    return "area " + std::to_string(index + 1) + " (" + Utf8OfCp437(r.name.str()) + ")";
}

// True when the point's MAREAS holds exactly the first `records` whole records of now.
bool HoldsFirstRecords(const RestorePoint& point, const std::vector<uint8_t>& now, int32_t records) {
    const size_t bytes = size_t(records) * sizeof(marearec);
    // A noted size that already rules the point out saves reading its file.
    if (point.noted && point.note.mareasSize / sizeof(marearec) != size_t(records)) return false;
    if (!IsExistingFile(point.mareasFile)) return false;
    const std::vector<uint8_t> held = ReadWholeFile(point.mareasFile);
    // The count is compared first so that std::equal cannot run past held; stray bytes after the
    // last whole record are ignored.
    return held.size() / sizeof(marearec) == size_t(records) && std::equal(now.begin(), now.begin() + long(bytes), held.begin());
}

// The records past the point's are those the runs since it appended (the header).
bool ProveAppendedSince(const configrec& config, BackupProof& proof, const std::vector<uint8_t>& now,
                        const std::vector<RestorePoint>& points, size_t chosen, bool runCutOff) {
    const size_t size = sizeof(marearec);
    // at is the index of the first record not yet accounted for, k the point whose run is being
    // followed. If the chosen point has 12 records and its note lists 3, at moves to 15 and the
    // walk continues at a later point holding exactly those 15.
    int32_t at = proof.backupAreas;
    size_t k = chosen;
    for (;;) {
        const RestorePoint& p = points[k];
        const bool newest = k + 1 == points.size();
        bool known = p.noted && p.note.appendedKnown && !(p.backups && runCutOff);
        // Only the chosen point's copies are loaded in proof, so only its note is checked against
        // them.
        if (known && k == chosen) known = NoteFits(p.note, proof.mareasBackup, proof.mscanBackup);
        if (!known) {
            // Without a usable note the newest point's run is taken to have appended whatever
            // remains; an older point in that state ends in refusal, since later runs cannot be
            // told apart from it.
            if (newest) return true;
            proof.reason = "what the run after " + BelowData(config, p.mareasFile) + " appended was not noted";
            return false;
        }
        const std::vector<uint64_t>& noted = p.note.appended;
        size_t have = 0;
        while (have < noted.size() && at + int32_t(have) < proof.areas &&
               RecordDigest(now.data() + size_t(at + int32_t(have)) * size) == noted[have])
            ++have;
        at += int32_t(have);
        // Reaching the last whole record is enough, even when the note lists more records than the
        // file holds.
        if (at == proof.areas) return true;
        size_t next = k + 1;
        if (have == noted.size()) {
            while (next < points.size() && !HoldsFirstRecords(points[next], now, at)) ++next;
        } else {
            // A noted record that does not match breaks the chain, so no later point is tried.
            next = points.size();
        }
        if (next == points.size()) {
            proof.reason = "MAREAS.DAT " + AreaOf(now, at) + " is not one the imports since " + proof.mareasName +
                           " appended";
            return false;
        }
        // next is always above k, so the walk ends.
        k = next;
    }
}

}  // namespace

// Needs at least one appended area. Counts of 12 and 13 give "area 13", 12 and 20 give "areas
// 13-20".
std::string AppendedAreasText(const BackupProof& proof) {
    if (proof.areas - proof.backupAreas == 1) return "area " + std::to_string(proof.areas);
    return "areas " + std::to_string(proof.backupAreas + 1) + "-" + std::to_string(proof.areas);
}

// chosen must be a valid index into points, whose order is oldest to newest for the walk over
// later runs. The verdict stays kNoBackup until both copies are found.
BackupProof ProveRestorePoint(const configrec& config, const std::vector<RestorePoint>& points, size_t chosen,
                              uint32_t mscanRecordSize) {
    BackupProof proof;
    const RestorePoint& point = points[chosen];
    proof.mareasName = BelowData(config, point.mareasFile);
    proof.mscanName = BelowData(config, point.mscanFile);
    for (const std::string& file : {point.mareasFile, point.mscanFile}) {
        if (!IsExistingFile(file)) {
            proof.reason = "no backup: " + BelowData(config, file) + " not found";
            return proof;
        }
    }
    proof.mareasBackup = ReadWholeFile(point.mareasFile);
    proof.mscanBackup = ReadWholeFile(point.mscanFile);
    // Set ahead of the checks, so that each early return below is already a refusal.
    proof.verdict = BackupVerdict::kRefused;
    const std::vector<uint8_t> mareas = ReadWholeFile(DataFileName(config, "MAREAS.DAT"));
    if (!ProveMAreas(proof, mareas)) return proof;
    const bool runCutOff = IsExistingFile(RunMarkerFileName(config));
    if (!ProveAppendedSince(config, proof, mareas, points, chosen, runCutOff)) return proof;
    if (!ProveMScan(proof, ReadWholeFile(DataFileName(config, "MSCAN.DAT")), mscanRecordSize)) return proof;
    proof.verdict = proof.mareasSame && proof.mscanSame ? BackupVerdict::kNothingToUndo : BackupVerdict::kUndoable;
    return proof;
}

BackupProof ProveBackups(const configrec& config, uint32_t mscanRecordSize) {
    const std::vector<RestorePoint> points = RestorePoints(config);
    if (points.empty() || !points.back().backups) {
        BackupProof proof;
        for (const char* backup : {"MAREAS.BAK", "MSCAN.BAK"})
            if (proof.reason.empty() && !IsExistingFile(DataFileName(config, backup)))
                proof.reason = std::string("no backup: ") + backup + " not found";
        return proof;
    }
    // The last point has no later runs, so its own note alone has to account for the appended
    // records.
    return ProveRestorePoint(config, points, points.size() - 1, mscanRecordSize);
}
