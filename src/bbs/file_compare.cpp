/*
 * Measures, digests and compares files by opening each with a record size of 1, so that every
 * count and position is in bytes. SameFiles settles on the sizes first and leaves the contents to
 * SamePrefix, which stops at the first block that differs.
 */
#include "bbs/file_compare.h"

#include <cstring>

#include "common/digest.h"

void SizeAndDigest(const std::string& dosPath, bool wide, uint64_t& size, uint64_t& digest) {
    DosFile f;
    OpenFile(f, dosPath, 1);
    size = FileSize(f);
    WideDigestStream wideStream;
    DigestStream stream;
    ReadBlocks(f, 0, [&](const uint8_t* bytes, size_t count) {
        if (wide)
            wideStream.Add(bytes, count);
        else
            stream.Add(bytes, count);
    });
    digest = wide ? wideStream.Value() : stream.Value();
    CloseFile(f);
}

uint64_t FileBytes(const std::string& dosPath) {
    DosFile f;
    OpenFile(f, dosPath, 1);
    const uint64_t size = FileSize(f);
    CloseFile(f);
    return size;
}

bool SamePrefix(const std::string& a, const std::string& b, uint64_t bytes) {
    DosFile fa, fb;
    OpenFile(fa, a, 1);
    OpenFile(fb, b, 1);
    // A file shorter than the prefix decides the answer here: the buffers stay empty and the loop
    // never runs. With bytes 0 the result is true.
    bool same = FileSize(fa) >= bytes && FileSize(fb) >= bytes;
    std::vector<uint8_t> blockA(same ? kCompareBlock : 0), blockB(blockA.size());
    for (uint64_t done = 0; same && done < bytes; done += kCompareBlock) {
        // The last block may be partial: 2.5 MiB is compared as 1, 1 and 0.5 MiB.
        const uint32_t want = uint32_t(std::min<uint64_t>(bytes - done, kCompareBlock));
        same = ReadBlock(fa, blockA.data(), want) == want && ReadBlock(fb, blockB.data(), want) == want &&
               std::memcmp(blockA.data(), blockB.data(), want) == 0;
    }
    CloseFile(fb);
    CloseFile(fa);
    return same;
}

bool SameFiles(const std::string& a, const std::string& b) {
    const uint64_t size = FileBytes(a);
    return size == FileBytes(b) && SamePrefix(a, b, size);
}
