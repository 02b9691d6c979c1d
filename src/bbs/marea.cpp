/*
 * Reads MAREAS.DAT front to back into a reader's callbacks, and writes records singly or gathered
 * into runs of consecutive indexes. A run is written only when it breaks or fills, so the caller
 * must finish with WriteGathered or the last records never reach the file.
 */
#include "bbs/marea.h"

#include <algorithm>
#include <vector>

#include "foreign/telegard_config.h"

void OpenMAreas(const configrec& config, DosFile& f) {
    OpenFile(f, DataFileName(config, "MAREAS.DAT"), sizeof(marearec));
}

namespace {
constexpr uint32_t kReadMAreasBlock = 64;  // records, 24,320 bytes
}  // namespace

void ReadMAreaBlocks(const configrec& config, MAreaReader& reader) {
    DosFile f;
    OpenMAreas(config, f);
    marearec record;
    ReadRecord(f, &record);
    reader.Take(0, &record, 1);
    const uint32_t count = FileSize(f);
    reader.Sized(count);
    std::vector<marearec> block(kReadMAreasBlock);
    for (uint32_t i = 1; i < count;) {
        // With 130 records, the first already read alone, the blocks are 64, 64 and 1.
        const uint32_t want = std::min<uint32_t>(kReadMAreasBlock, count - i);
        const uint32_t got = ReadBlock(f, block.data(), want);
        // got can be 0 here, so a reader must accept an empty Take.
        reader.Take(int32_t(i), block.data(), got);
        i += got;
        if (got == want) continue;
        // Short of what the file's size promised: the next record is read alone, which
        // fails as it always did when the file ends before it.
        ReadRecord(f, &record);
        reader.Take(int32_t(i), &record, 1);
        i += 1;
    }
    CloseFile(f);
}

void WriteMArea(DosFile& f, int32_t index, const marearec& record) {
    Seek(f, uint32_t(index));
    WriteRecord(f, &record);
}

void GatherMArea(DosFile& f, MAreaBlock& block, int32_t index, const marearec& record) {
    // A block holding 10 to 12 takes 13 as it is; 15 has those three written first and starts a
    // new run.
    const bool follows = int64_t(block.firstIndex) + int64_t(block.records.size()) == int64_t(index);
    if (!block.records.empty() && (!follows || block.records.size() >= kMAreaBlockRecords)) WriteGathered(f, block);
    if (block.records.empty()) {
        block.firstIndex = index;
        block.records.reserve(kMAreaBlockRecords);
    }
    block.records.push_back(record);
}

void WriteGathered(DosFile& f, MAreaBlock& block) {
    if (block.records.empty()) return;
    Seek(f, uint32_t(block.firstIndex));
    WriteBlock(f, block.records.data(), uint32_t(block.records.size()));
    // clear leaves the vector's capacity, so the next run needs no new allocation.
    block.records.clear();
}
