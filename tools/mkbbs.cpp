// mkbbs DIR [dos|os2]: writes the sample Telegard and FastEcho tree for drive C under DIR,
// and with a layout also a ZORVA.DAT in DIR, so that a run starts at once with
// ZORVA_DRIVES=C=DIR and the executable copied into DIR.
#include <cstdio>
#include <cstring>
#include <string>

#include "fixtures/writers.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "dos") != 0 && std::strcmp(argv[2], "os2") != 0)) {
        std::fprintf(stderr, "usage: mkbbs DIR [dos|os2]\n"
                             "  writes a sample BBS tree for drive C under DIR;\n"
                             "  with dos or os2 also DIR/ZORVA.DAT in that build's layout\n");
        return 2;
    }
    std::string dir = argv[1];
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    for (const std::string& path : fixtures::WriteSampleBbs(dir)) std::printf("wrote %s\n", path.c_str());
    if (argc == 3) {
        fixtures::Layout layout = std::strcmp(argv[2], "os2") == 0 ? fixtures::Layout::Os2 : fixtures::Layout::Dos;
        std::printf("wrote %s\n", fixtures::WriteZorvaDat(dir, layout).c_str());
    }
    std::printf("run with ZORVA_DRIVES=%s\n", fixtures::DrivesValue(dir).c_str());
    return 0;
}
