// FASTECHO.CFG as a file of any bytes: the header, the walk over the extension area, the
// group names and addresses, and the area records decoded as the import loop takes them.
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
    FastEchoFile fe;
    OpenFastEchoConfig(fe, path);
    ReadHeader(fe);
    // Area records too short to hold a path are refused before anything else is read.
    if (AreaRecordsTooShort(fe.header)) {
        CloseFile(fe.file);
        return -1;
    }
    ReadExtensionTables(fe);
    for (int k = 0; k < 32; ++k) {
        if (GroupText(fe, k).size() != sizeof(GroupName)) std::abort();
        (void)IsGroupDefined(fe, k);
        (void)AddressZone(fe, k);
    }
    SeekAreaRecords(fe);
    networkrec net{};
    int count = fe.header.AreaCount.gets();
    FastEchoArea area{};
    for (int i = 1; i <= count && i <= kAreasRead; ++i) {
        if (!ReadArea(fe, area)) break;
        if (AreaTag(area).size() > 52 || Path(area).size() > 56 || Description(area).size() > 40) std::abort();
        AreaPathParts parts = SplitAreaPath(Path(area));
        if (parts.fileName.size() > 8) std::abort();
        SourceArea source = FastEchoSourceArea(fe, area);
        if (source.tag != AreaTag(area) || source.dosPath != Path(area)) std::abort();
        int aka = MatchAkaFor(net, source.address);
        if (aka < 1 || aka > 20) std::abort();
        (void)Group(area);
        if (AreaType(area) > 15 || MsgBaseFormat(area) > 15) std::abort();
    }
    CloseFile(fe.file);
    return 0;
}
