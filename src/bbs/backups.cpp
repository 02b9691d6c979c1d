/*
 * Decides whether MAREAS.DAT and MSCAN.DAT still equal a saved pair of files plus nothing but what
 * later imports added, so that putting the pair back loses no other change. The proof runs in a
 * fixed order over one shared BackupProof: the area records are compared first, which fills in the
 * counts and the appended records; those records are then matched against the notes of the runs,
 * and last the users' scan bits are checked. The first step to fail leaves its reason in the proof
 * and ends it. The data files are only read here.
 */
#include "bbs/backups.h"

#include <algorithm>
#include <cstring>

#include "bbs/run_marker.h"
#include "bbs/scan_flags.h"
#include "common/cp437.h"
#include "common/number_text.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

// "the bits of areas 13-20", "the bit of area 13".
std::string BitsText(const BackupProof& proof) {
    return proof.areas - proof.backupAreas == 1 ? "the bit of " + AppendedAreasText(proof)
                                                : "the bits of " + AppendedAreasText(proof);
}

// Whole records a block: the proof reads the files kCompareBlock bytes or less at a time.
constexpr uint32_t kRecordBlock = kCompareBlock / sizeof(marearec) * sizeof(marearec);

// Reads count bytes at the open file's position; fewer is the file changing under us.
void ReadExactly(DosFile& f, void* to, uint32_t count) {
    if (ReadBlock(f, to, count) != count) IoErrorReport(kDiskReadError, Site::current());
}

// Where the two open files first differ within their first `bytes` bytes (read from their
// positions on); `bytes` when they do not.
uint64_t FirstDifference(DosFile& a, DosFile& b, uint64_t bytes, uint32_t block) {
    // With zero bytes to compare the buffers are empty and the loop does not run, so the result is
    // 0, which equals `bytes` and means no difference. Otherwise both files are left after the
    // last block read, not at the difference.
    std::vector<uint8_t> x(std::min<uint64_t>(bytes, block)), y(x.size());
    for (uint64_t done = 0; done < bytes;) {
        const uint32_t want = uint32_t(std::min<uint64_t>(bytes - done, block));
        ReadExactly(a, x.data(), want);
        ReadExactly(b, y.data(), want);
        const auto at = std::mismatch(x.begin(), x.begin() + want, y.begin());
        if (at.first != x.begin() + want) return done + uint64_t(at.first - x.begin());
        done += want;
    }
    return bytes;
}

// Requires the backup's whole records to be an unchanged prefix of MAREAS.DAT and loads the
// records after them. With 12 areas in the backup and 20 now, the appended ones have the indexes
// 12 to 19. A partial record at the end of MAREAS.DAT is counted in tornBytes and is no ground for
// refusal here.
bool ProveMAreas(const configrec& config, BackupProof& proof, const std::string& beforeFile) {
    const size_t size = sizeof(marearec);
    DosFile before, now;
    OpenFile(before, beforeFile, 1);
    OpenFile(now, DataFileName(config, "MAREAS.DAT"), 1);
    const uint64_t beforeBytes = FileSize(before), nowBytes = FileSize(now);
    proof.mareasBackupBytes = beforeBytes;
    proof.backupAreas = int32_t(beforeBytes / size);
    proof.areas = int32_t(nowBytes / size);
    proof.tornBytes = uint32_t(nowBytes % size);
    const uint64_t common = std::min(beforeBytes, nowBytes);
    const uint64_t differs = FirstDifference(now, before, common, kRecordBlock);
    // The comparison covers only the shorter file's length, so finding no difference there proves
    // equality only when the sizes match too.
    proof.mareasSame = beforeBytes == nowBytes && differs == common;
    bool proved = true;
    // Tested before the difference: a shortened file also differs early, at its own end, and would
    // otherwise be reported as a changed record.
    if (proof.areas < proof.backupAreas) {
        proof.reason = "MAREAS.DAT has " + Plural(proof.backupAreas - proof.areas, "record", "records") +
                       " fewer than " + proof.mareasName;
        proved = false;
    } else if (differs < uint64_t(proof.backupAreas) * size) {
        proof.reason = "MAREAS.DAT record " + std::to_string(differs / size + 1) + " differs from " + proof.mareasName;
        proved = false;
    } else {
        proof.appended.resize(size_t(proof.areas - proof.backupAreas));
        // The comparison moved the file position, so the read of the appended records has to start
        // from an explicit seek.
        Seek(now, uint32_t(uint64_t(proof.backupAreas) * size));
        uint8_t* to = reinterpret_cast<uint8_t*>(proof.appended.data());
        for (uint64_t done = 0, all = proof.appended.size() * size; done < all;) {
            const uint32_t want = uint32_t(std::min<uint64_t>(all - done, kRecordBlock));
            ReadExactly(now, to + done, want);
            done += want;
        }
    }
    CloseFile(now);
    CloseFile(before);
    return proved;
}

// Needs the counts and appended records that ProveMAreas leaves in the proof. A user may differ
// from the backup only in the bits of appended areas, and the file length may not differ at all.
bool ProveMScan(const configrec& config, BackupProof& proof, const std::string& beforeFile, uint32_t recordSize) {
    DosFile before, now;
    OpenFile(before, beforeFile, 1);
    OpenFile(now, DataFileName(config, "MSCAN.DAT"), 1);
    const uint64_t beforeBytes = FileSize(before), nowBytes = FileSize(now);
    // Each return below goes through this, so both files are closed whatever the outcome.
    auto end = [&](bool proved) {
        CloseFile(now);
        CloseFile(before);
        return proved;
    };
    if (recordSize == 0) {
        // No record can hold a bit: only an unchanged file is the backup's.
        proof.mscanSame = nowBytes == beforeBytes && FirstDifference(now, before, nowBytes, kCompareBlock) == nowBytes;
        if (!proof.mscanSame)
            proof.reason = "MSCAN.DAT differs from " + proof.mscanName + " (CONFIG.TG's mscanrecsize is 0)";
        return end(proof.mscanSame);
    }
    proof.users = int64_t(nowBytes / recordSize);
    if (nowBytes != beforeBytes) {
        // Only whole records count as users. With 64-byte records, 2304 and 2310 bytes are both 36
        // users, so the reason has to give the lengths instead.
        const int64_t more = proof.users - int64_t(beforeBytes / recordSize);
        if (more > 0) {
            proof.reason = "MSCAN.DAT has " + Plural(more, "user", "users") + " more than " + proof.mscanName;
        } else if (more < 0) {
            proof.reason = "MSCAN.DAT has " + Plural(-more, "user", "users") + " fewer than " + proof.mscanName;
        } else {
            proof.reason = "MSCAN.DAT is " + std::to_string(nowBytes) + " bytes long, " + proof.mscanName + " " +
                           std::to_string(beforeBytes);
        }
        return end(false);
    }

    // The bits an import gives the appended areas: the scan value of each record's own
    // scan type, as the import's template holds it.
    std::vector<uint8_t> scanTemplate(recordSize, 0);
    for (int32_t i = 0; i < int32_t(proof.appended.size()); ++i) {
        // An area whose bit lies past the record or past kMaxAreas is skipped. With 2-byte records
        // there are 16 bits: of the appended areas 12 to 19, only 12 to 15 can get one.
        const int64_t k = int64_t(proof.backupAreas) + i;
        if (k < int64_t(recordSize) * 8 && k < kMaxAreas)
            SetScanBit(scanTemplate.data(), int32_t(k), proof.appended[size_t(i)].scantype != 1);
    }
    // With nothing appended the last new area is one below the first, which is an empty range.
    const NewAreaScan scan{recordSize, proof.backupAreas, proof.areas - 1, scanTemplate};
    const std::vector<uint8_t> mask = NewAreaMask(scan);

    // Whole users a block (one at least), the last block ending with a partial record
    // when the file does.
    const uint64_t block = std::max<uint64_t>(1, kCompareBlock / recordSize) * recordSize;
    std::vector<uint8_t> nowBlock(std::min(block, nowBytes)), beforeBlock(nowBlock.size());
    std::vector<uint8_t> user(recordSize);
    bool anyChange = false;
    for (uint64_t start = 0; start < nowBytes; start += block) {
        const uint32_t length = uint32_t(std::min(block, nowBytes - start));
        ReadExactly(now, nowBlock.data(), length);
        ReadExactly(before, beforeBlock.data(), length);
        for (size_t offset = 0; offset < length; offset += recordSize) {
            const size_t bytes = std::min<size_t>(recordSize, length - offset);
            const uint8_t* a = nowBlock.data() + offset;
            const uint8_t* b = beforeBlock.data() + offset;
            bool changed = false;
            for (size_t i = 0; i < bytes; ++i) {
                // XOR gives the bits that changed and ~mask keeps those no import may touch. For
                // 0xF3 against 0x03 the change is 0xF0: a mask of 0xF0 leaves 0 and passes, while
                // 0x70 leaves 0x80 and refuses.
                if (((a[i] ^ b[i]) & ~mask[i]) != 0) {
                    const int64_t number = int64_t((start + offset) / recordSize) + 1;
                    proof.reason =
                        proof.appended.empty()
                            ? "MSCAN.DAT user " + std::to_string(number) + " differs from " + proof.mscanName
                            : "MSCAN.DAT user " + std::to_string(number) + " differs outside " + BitsText(proof);
                    return end(false);
                }
                changed = changed || a[i] != b[i];
            }
            anyChange = anyChange || changed;
            if (changed) proof.usersChanged += 1;
            // A partial last record is compared above but not merged, since the merge works on a
            // full record. It runs on a copy, so the block stays as read, and only its answer is
            // used.
            if (bytes == recordSize && !proof.appended.empty()) {
                std::memcpy(user.data(), a, recordSize);
                if (MergeNewAreaBits(user.data(), scan, mask)) proof.usersLacking += 1;
            }
        }
    }
    proof.mscanSame = !anyChange;
    return end(true);
}

// Takes a zero-based index from backupAreas up to but not including areas, and shows it one-based:
// with 12 areas in the backup, index 14 is appended[2] and reads "area 15".
std::string AreaOf(const BackupProof& proof, int32_t index) {
    const marearec& r = proof.appended[size_t(index - proof.backupAreas)];
    return "area " + std::to_string(index + 1) + " (" + Utf8OfCp437(r.name.str()) + ")";
}

// True when the point's MAREAS holds exactly the first `records` whole records of
// MAREAS.DAT.
bool HoldsFirstRecords(const configrec& config, const RestorePoint& point, int32_t records) {
    const uint64_t bytes = uint64_t(records) * sizeof(marearec);
    // The noted size can rule a point out without opening its file. Matching counts are not
    // enough, so the bytes are compared at the end.
    if (point.noted && point.note.mareasSize / sizeof(marearec) != size_t(records)) return false;
    if (!IsExistingFile(point.mareasFile)) return false;
    DosFile held;
    OpenFile(held, point.mareasFile, 1);
    const uint64_t heldRecords = FileSize(held) / sizeof(marearec);
    CloseFile(held);
    return heldRecords == uint64_t(records) && SamePrefix(point.mareasFile, DataFileName(config, "MAREAS.DAT"), bytes);
}

// The records past the point's are those the runs since it appended (the header).
bool ProveAppendedSince(const configrec& config, BackupProof& proof, const std::vector<RestorePoint>& points,
                        size_t chosen, bool runCutOff) {
    // The index of the first record not yet traced to a run. From 12 areas to 20, a first note
    // matching 5 records moves it to 17; a later point holding exactly 17, whose note matches 3,
    // brings it to 20 and ends the proof.
    int32_t at = proof.backupAreas;
    size_t k = chosen;
    for (;;) {
        const RestorePoint& p = points[k];
        const bool newest = k + 1 == points.size();
        bool known = p.noted && p.note.appendedKnown && !(p.backups && runCutOff);
        // Only the chosen point needs this check; later ones are reached through
        // HoldsFirstRecords, which has compared their MAREAS with the current file.
        if (known && k == chosen) known = NoteFits(p.note, p.mareasFile, p.mscanFile);
        if (!known) {
            // Without a usable note the newest point passes, its remaining records being taken as
            // the last run's; an older point is refused.
            if (newest) return true;
            proof.reason = "what the run after " + BelowData(config, p.mareasFile) + " appended was not noted";
            return false;
        }
        const std::vector<uint64_t>& noted = p.note.appended;
        size_t have = 0;
        // Matches in order and stops at the first record that differs, so a note may account for
        // some of its records or none. The bound on areas keeps the index inside appended.
        while (have < noted.size() && at + int32_t(have) < proof.areas &&
               RecordDigest(
                   reinterpret_cast<const uint8_t*>(&proof.appended[size_t(at + int32_t(have) - proof.backupAreas)]),
                   p.note.wideDigest) == noted[have])
            ++have;
        at += int32_t(have);
        if (at == proof.areas) return true;
        // The next point whose MAREAS holds exactly the records reached so far: a state the
        // files were in after this one, whatever this point's run appended then (a point an
        // undo put back, its run's records since taken away, and the runs after that).
        size_t next = k + 1;
        while (next < points.size() && !HoldsFirstRecords(config, points[next], at)) ++next;
        if (next == points.size()) {
            proof.reason =
                "MAREAS.DAT " + AreaOf(proof, at) + " is not one the imports since " + proof.mareasName + " appended";
            return false;
        }
        k = next;
    }
}

}  // namespace

// Meant for at least one appended area; with none the range would run backwards, as in "areas
// 13-12". ProveMScan asks for it only when appended is not empty.
std::string AppendedAreasText(const BackupProof& proof) {
    if (proof.areas - proof.backupAreas == 1) return "area " + std::to_string(proof.areas);
    return "areas " + std::to_string(proof.backupAreas + 1) + "-" + std::to_string(proof.areas);
}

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
    // Both files exist from here on, so a failed step returns a refusal; the returns above keep
    // the proof's initial verdict.
    proof.verdict = BackupVerdict::kRefused;
    if (!ProveMAreas(config, proof, point.mareasFile)) return proof;
    const bool runCutOff = IsExistingFile(RunMarkerFileName(config));
    if (!ProveAppendedSince(config, proof, points, chosen, runCutOff)) return proof;
    if (!ProveMScan(config, proof, point.mscanFile, mscanRecordSize)) return proof;
    proof.verdict = proof.mareasSame && proof.mscanSame ? BackupVerdict::kNothingToUndo : BackupVerdict::kUndoable;
    return proof;
}

BackupProof ProveBackups(const configrec& config, uint32_t mscanRecordSize) {
    const std::vector<RestorePoint> points = RestorePoints(config);
    // The backups count only as the newest restore point. Otherwise the reason names the first
    // missing file, MAREAS.BAK before MSCAN.BAK.
    if (points.empty() || !points.back().backups) {
        BackupProof proof;
        for (const char* backup : {"MAREAS.BAK", "MSCAN.BAK"})
            if (proof.reason.empty() && !IsExistingFile(DataFileName(config, backup)))
                proof.reason = std::string("no backup: ") + backup + " not found";
        return proof;
    }
    return ProveRestorePoint(config, points, points.size() - 1, mscanRecordSize);
}
