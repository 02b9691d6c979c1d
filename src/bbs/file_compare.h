// The BBS files read a block at a time, so that memory stays small whatever their size:
// compared, measured and digested (DOS paths; each must exist).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// SameFiles: of one size and byte for byte the same. SamePrefix: the first `bytes` bytes
// of each are there and the same.
bool SameFiles(const std::string& a, const std::string& b);
bool SamePrefix(const std::string& a, const std::string& b, uint64_t bytes);
// Bytes read at a time by the comparisons and the proof.
inline constexpr uint32_t kCompareBlock = 1 << 20;

// Reads the open file from record `from` to its end, kCompareBlock bytes or less at a
// time (whole records of a file of records), each block handed to each(bytes, count).
template <class Each>
void ReadBlocks(DosFile& f, uint32_t from, Each each) {
    const uint32_t perBlock = std::max<uint32_t>(1, kCompareBlock / f.recordSize);
    std::vector<uint8_t> buffer(size_t(perBlock) * f.recordSize);
    Seek(f, from);
    for (uint32_t got; (got = ReadBlock(f, buffer.data(), perBlock)) != 0;)
        each(buffer.data(), size_t(got) * f.recordSize);
}

// The size of a whole file in bytes, and that with its digest (wide or FNV-1a).
uint64_t FileBytes(const std::string& dosPath);
void SizeAndDigest(const std::string& dosPath, bool wide, uint64_t& size, uint64_t& digest);
