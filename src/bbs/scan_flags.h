// MSCAN.DAT: one bit set per user, bit k for message area k.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct configrec;

// Bit k lives in byte k div 8 under the mask 0x80 >> (k mod 8); k is 0 to 32767.
void SetScanBit(uint8_t* set, int32_t k, bool value);
bool TestScanBit(const uint8_t* set, int32_t k);

// The bits that new areas give every user's scan record: areas firstNewArea..lastNewArea
// (record indexes of MAREAS.DAT), each with the bit the template holds for it.
struct NewAreaScan {
    uint32_t recordSize = 0;  // MSCAN.DAT's record size
    int32_t firstNewArea = 0;
    int32_t lastNewArea = -1;
    std::span<const uint8_t> scanTemplate;  // a scan record's bytes
};

// The bits of those areas that a scan record holds (at most kMaxAreas), as a mask of
// the template's size.
std::vector<uint8_t> NewAreaMask(const NewAreaScan& scan);
// The bytes of a scan record that hold the bits of those areas: [first, end), empty
// when no area was appended.
struct ScanBytes {
    size_t first = 0, end = 0;
};
ScanBytes NewAreaBytes(const NewAreaScan& scan, const std::vector<uint8_t>& mask);
// Merges the template's bits under the mask into one user's scan record of recordSize
// bytes; no other bit is touched. True when the record changed.
bool MergeNewAreaBits(uint8_t* user, const NewAreaScan& scan, const std::vector<uint8_t>& mask);
// The same for only the bytes of a record that hold them: span holds its bytes.first on.
bool MergeNewAreaSpan(uint8_t* span, const NewAreaScan& scan, const std::vector<uint8_t>& mask, ScanBytes bytes);

// Gives every user record of MSCAN.DAT the scan bits of the new areas; returns how many
// records that changed.
int64_t UpdateScanFlags(const configrec& config, const NewAreaScan& scan);
