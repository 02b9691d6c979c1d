// MSCAN.DAT of any bytes and any record size, rewritten for a run of new areas: in every
// user record the new areas' bits take the template's values and no other bit changes.
// The input: the record size (2 bytes), the first new area (2 bytes), the number of
// areas after the import (1 byte), the template (record size bytes), then MSCAN.DAT.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bbs/scan_flags.h"
#include "foreign/telegard_config.h"
#include "fuzz_support.h"
#include "import/import_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return -1;
    const uint32_t recordSize = uint32_t(data[0] | data[1] << 8) % 4200;
    const uint32_t areas = data[4];
    ImportRun run;
    run.mscanRecordSize = recordSize;
    // In a run the new areas start at the count before the import, never above the count after.
    run.firstNewArea = int32_t(std::min<uint32_t>(uint32_t(data[2] | data[3] << 8), areas));
    run.lastNewArea = int32_t(areas) - 1;
    data += 5;
    size -= 5;
    run.scanTemplate.assign(recordSize, 0);
    size_t taken = std::min<size_t>(recordSize, size);
    std::copy(data, data + taken, run.scanTemplate.begin());
    data += taken;
    size -= taken;

    // A partial last user record ends the program with error 100: only whole ones here.
    size_t whole = recordSize == 0 ? size : size / recordSize * recordSize;
    std::vector<uint8_t> before(data, data + whole);
    configrec config{};
    config.datapath.set(fuzz::ScratchDir());
    config.mscanrecsize.set(uint16_t(recordSize));
    fuzz::WriteScratch("MSCAN.DAT", data, whole);

    UpdateScanFlags(config, NewAreaScanOf(run));

    std::FILE* f = std::fopen((fuzz::ScratchDir() + "MSCAN.DAT").c_str(), "rb");
    std::vector<uint8_t> after(whole + 1);
    size_t got = std::fread(after.data(), 1, after.size(), f);
    std::fclose(f);
    if (got != whole) std::abort();
    after.resize(whole);
    const int32_t bits = std::min<int32_t>(int32_t(recordSize) * 8, kMaxAreas);
    for (size_t at = 0; recordSize > 0 && at < whole; at += recordSize) {
        for (int32_t k = 0; k < bits; ++k) {
            bool isNew = k >= run.firstNewArea && k <= run.lastNewArea;
            bool want = isNew ? TestScanBit(run.scanTemplate.data(), k) : TestScanBit(before.data() + at, k);
            if (TestScanBit(after.data() + at, k) != want) std::abort();
        }
    }
    return 0;
}
