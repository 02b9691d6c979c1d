// A .NA list as a file of any bytes.
#include <string_view>

#include "area_lists_check.h"
#include "foreign/na_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AreaList list = ReadNaList(text, "ECHO.NA");
    fuzz::CheckAreaList(list, size);
    for (const SourceArea& a : list.areas) {
        if (!a.dosPath.empty() || a.format != SourceFormat::kNone) std::abort();
    }
    return 0;
}
