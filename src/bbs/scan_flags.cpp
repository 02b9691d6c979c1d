#include "bbs/scan_flags.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bbs/marea.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {
// Bytes read and written at a time: many users a call.
constexpr uint64_t kScanBlockBytes = 1 << 20;
}  // namespace

void SetScanBit(uint8_t* set, int32_t k, bool value) {
    uint8_t mask = uint8_t(0x80 >> (k % 8));
    set[k / 8] = uint8_t(set[k / 8] & ~mask);
    if (value) set[k / 8] = uint8_t(set[k / 8] | mask);
}

bool TestScanBit(const uint8_t* set, int32_t k) {
    uint8_t mask = uint8_t(0x80 >> (k % 8));
    return (set[k / 8] & mask) == mask;
}

std::vector<uint8_t> NewAreaMask(const NewAreaScan& scan) {
    std::vector<uint8_t> mask(scan.scanTemplate.size(), 0);
    const int64_t bitsHeld = std::min<int64_t>(int64_t(mask.size()) * 8, kMaxAreas);
    const int32_t first = scan.firstNewArea < 0 ? 0 : scan.firstNewArea;
    const int64_t last = std::min<int64_t>(scan.lastNewArea, bitsHeld - 1);
    for (int64_t k = first; k <= last; ++k) SetScanBit(mask.data(), int32_t(k), true);
    return mask;
}

ScanBytes NewAreaBytes(const NewAreaScan& scan, const std::vector<uint8_t>& mask) {
    ScanBytes bytes;
    bytes.first = size_t(scan.firstNewArea < 0 ? 0 : scan.firstNewArea) / 8;
    bytes.end = std::min(mask.size(), size_t(std::max(scan.lastNewArea, int32_t(-1)) + 8) / 8);
    if (bytes.end < bytes.first) bytes.end = bytes.first;
    return bytes;
}

bool MergeNewAreaBits(uint8_t* user, const NewAreaScan& scan, const std::vector<uint8_t>& mask) {
    const ScanBytes bytes = NewAreaBytes(scan, mask);
    return MergeNewAreaSpan(user + bytes.first, scan, mask, bytes);
}

bool MergeNewAreaSpan(uint8_t* span, const NewAreaScan& scan, const std::vector<uint8_t>& mask, ScanBytes bytes) {
    // One pass over the bytes the new areas occupy, eight at a time, not one bit
    // operation per area: every user's record of a large MSCAN.DAT goes through here.
    const uint8_t* bits = scan.scanTemplate.data();
    uint64_t differs = 0;
    size_t b = bytes.first;
    for (; b + 8 <= bytes.end; b += 8) {
        uint64_t now, under, wanted;
        std::memcpy(&now, span + (b - bytes.first), 8);
        std::memcpy(&under, mask.data() + b, 8);
        std::memcpy(&wanted, bits + b, 8);
        const uint64_t merged = (now & ~under) | (wanted & under);
        differs |= merged ^ now;
        std::memcpy(span + (b - bytes.first), &merged, 8);
    }
    for (; b < bytes.end; ++b) {
        uint8_t& byte = span[b - bytes.first];
        uint8_t merged = uint8_t((byte & ~mask[b]) | (bits[b] & mask[b]));
        differs |= uint8_t(merged ^ byte);
        byte = merged;
    }
    return differs != 0;
}

int64_t UpdateScanFlags(const configrec& config, const NewAreaScan& scan) {
    const uint64_t recordSize = scan.recordSize;
    const std::vector<uint8_t> mask = NewAreaMask(scan);
    const ScanBytes bytes = NewAreaBytes(scan, mask);
    const uint64_t span = bytes.end - bytes.first;

    DosFile mscan;
    OpenFile(mscan, DataFileName(config, "MSCAN.DAT"), 1);
    const uint64_t fileSize = FileSize(mscan);
    // A record size of 0 would never advance: no record can be updated then.
    const uint64_t users = recordSize == 0 ? 0 : fileSize / recordSize;
    // Only the bytes that hold the new areas' bits move, for many users a call: from the
    // first user's to the last one's of a block, written back from the first user that
    // changed to the last before the next block is read, so that a failure leaves every
    // record either done or untouched.
    const uint64_t perBlock = span == 0 ? 0 : std::max<uint64_t>(1, kScanBlockBytes / recordSize);
    std::vector<uint8_t> block(span == 0 ? 0 : size_t((perBlock - 1) * recordSize + span));
    int64_t changed = 0;
    for (uint64_t u = 0, n = 0; span > 0 && u < users; u += n) {
        n = std::min(perBlock, users - u);
        const uint64_t start = u * recordSize + bytes.first;
        const uint32_t length = uint32_t((n - 1) * recordSize + span);
        Seek(mscan, uint32_t(start));
        if (ReadBlock(mscan, block.data(), length) < length) IoErrorReport(kDiskReadError, Site::current());
        uint64_t firstChanged = n, lastChanged = 0;
        for (uint64_t k = 0; k < n; ++k) {
            if (!MergeNewAreaSpan(block.data() + k * recordSize, scan, mask, bytes)) continue;
            changed += 1;
            firstChanged = std::min(firstChanged, k);
            lastChanged = k;
        }
        if (firstChanged == n) continue;
        Seek(mscan, uint32_t(start + firstChanged * recordSize));
        WriteBlock(mscan, block.data() + firstChanged * recordSize,
                   uint32_t((lastChanged - firstChanged) * recordSize + span));
        StartFlush(mscan);  // on its way to the disk while the next block is merged
    }
    // Every record counts, as far as the file goes: a partial one at its end fails its read.
    if (recordSize > 0 && users * recordSize < fileSize) {
        std::vector<uint8_t> partial(recordSize);
        Seek(mscan, uint32_t(users * recordSize));
        if (ReadBlock(mscan, partial.data(), uint32_t(recordSize)) < recordSize)
            IoErrorReport(kDiskReadError, Site::current());
    }
    // On the disk before the run's marker goes, as the new areas' records are.
    FlushData(mscan);
    CloseFile(mscan);
    return changed;
}
