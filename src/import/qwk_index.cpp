#include "import/qwk_index.h"

#include "common/import_state.h"
#include "import/marea.h"

void FindHighQwkIndex() {
    DosFile f;
    OpenMAreas(f);
    // Start from the first record, not from 0, so that all-negative numbers still give
    // the highest of them; an empty file fails this read.
    ReadNextMArea(f);
    highQwkIndex = marea.qwkindex.gets();
    uint32_t count = CountMAreas(f);
    for (uint32_t i = 0; i < count; ++i) {
        SeekMArea(f, i);
        ReadNextMArea(f);
        if (marea.qwkindex.gets() > highQwkIndex) highQwkIndex = marea.qwkindex.gets();
    }
    CloseMAreas(f);
}
