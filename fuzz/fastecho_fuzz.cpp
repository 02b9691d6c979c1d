// FASTECHO.CFG as a file of any bytes: the header, the walk over the extension area, the
// group names and addresses, and the area records decoded as the import loop takes them.
#include <cstring>

#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "fuzz_support.h"
#include "import/area_construction.h"

namespace {
// The import loop reads every record; a few dozen show all a record's decoding can do.
constexpr int kAreasRead = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteScratch("FASTECHO.CFG", data, size);
    fastEcho = {};
    for (GroupName& g : groupNames) g = {};
    for (FastEchoAddress& a : addresses) a = {};
    area = {};

    OpenFastEchoConfig(path);
    // Area records too short to hold a path are refused with a message and an exit,
    // which a fuzz target cannot take.
    FastEchoConfig peek{};
    if (size > 0) std::memcpy(&peek, data, size < sizeof peek ? size : sizeof peek);
    if (peek.AreaCount.gets() > 0 && peek.AreaRecSize.get() < 178) {
        CloseFile(fastEchoFile);
        return -1;
    }
    ReadHeader();
    ReadExtensionTables();
    for (int k = 0; k < 32; ++k) {
        if (GroupText(k).size() != sizeof(GroupName)) std::abort();
        (void)IsGroupDefined(k);
        (void)AddressZone(k);
    }
    SeekAreaRecords();
    int count = fastEcho.AreaCount.gets();
    for (int i = 1; i <= count && i <= kAreasRead; ++i) {
        if (!ReadArea()) break;
        if (AreaTag().size() > 52 || Path().size() > 56 || Description().size() > 40) std::abort();
        AreaPathParts parts = SplitAreaPath(Path());
        if (parts.fileName.size() > 8) std::abort();
        int aka = MatchAka(AddressIndex());
        if (aka < 1 || aka > 20) std::abort();
        (void)Group();
        if (AreaType() > 15 || MsgBaseFormat() > 15) std::abort();
    }
    CloseFile(fastEchoFile);
    return 0;
}
