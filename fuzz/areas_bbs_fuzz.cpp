// AREAS.BBS as a file of any bytes.
#include <string_view>

#include "area_lists_check.h"
#include "foreign/areas_bbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AreaList list = ReadAreasBbs(text, "AREAS.BBS");
    fuzz::CheckAreaList(list, size);
    // CheckAreaList accepts whatever format and type the shared readers give; an area from
    // AREAS.BBS must also be echomail and carry a format other than kNone.
    for (const SourceArea& a : list.areas) {
        if (a.format == SourceFormat::kNone || a.type != SourceAreaType::kEchomail) std::abort();
    }
    return 0;
}
