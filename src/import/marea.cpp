#include "import/marea.h"

#include <algorithm>

#include "foreign/telegard_config.h"
#include "import/import_core.h"

void OpenMAreas(const configrec& config, DosFile& f) {
    OpenFile(f, DataFileName(config, "MAREAS.DAT"), sizeof(marearec));
}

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
    for (uint32_t i = 1; i < count; ++i) {
        ReadRecord(f, &record);
        NoteExistingArea(run, int32_t(i), record);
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
