#include "import/marea.h"

#include <algorithm>
#include <vector>

#include "foreign/telegard_config.h"
#include "import/import_core.h"

void OpenMAreas(const configrec& config, DosFile& f) {
    OpenFile(f, DataFileName(config, "MAREAS.DAT"), sizeof(marearec));
}

namespace {
constexpr uint32_t kReadMAreasBlock = 64;  // records, 24,320 bytes
}  // namespace

void ReadMAreas(const configrec& config, ImportRun& run) {
    DosFile f;
    OpenMAreas(config, f);
    marearec record;
    ReadRecord(f, &record);
    NoteExistingArea(run, 0, record);
    const uint32_t count = FileSize(f);
    // Room for the file's names and as many again, up to the most areas Telegard can
    // have, so that an import rarely grows the table.
    ReserveBaseNames(run.fileNames, std::max<size_t>(count, std::min<size_t>(size_t(count) * 2, kMaxAreas)));
    // The rest a block at a time, whose names NoteExistingAreas looks up together.
    std::vector<marearec> block(kReadMAreasBlock);
    for (uint32_t i = 1; i < count;) {
        const uint32_t want = std::min<uint32_t>(kReadMAreasBlock, count - i);
        const uint32_t got = ReadBlock(f, block.data(), want);
        NoteExistingAreas(run, int32_t(i), block.data(), got);
        i += got;
        if (got == want) continue;
        // Short of what the file's size promised: the next record is read alone, which
        // fails as it always did when the file ends before it.
        ReadRecord(f, &record);
        NoteExistingArea(run, int32_t(i), record);
        i += 1;
    }
    CloseFile(f);
}

void WriteMArea(DosFile& f, int32_t index, const marearec& record) {
    Seek(f, uint32_t(index));
    WriteRecord(f, &record);
}

void GatherMArea(DosFile& f, MAreaBlock& block, int32_t index, const marearec& record) {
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
    block.records.clear();
}
