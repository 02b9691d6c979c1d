// mkbbs DIR [dos|os2 [SEED]] (or --help): writes the sample Telegard and FastEcho tree for drive C under
// DIR, and with a layout also a ZORVA.DAT in DIR, so that a run starts at once with
// ZORVA_DRIVES=C=DIR and the executable copied into DIR. With a seed it writes that seed's
// generated BBS instead (drives C and D under DIR, ZORVA.DAT in DIR/C/PROG), to look at by
// hand what a failing agreement test ran on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixtures/random_bbs.h"
#include "fixtures/writers.h"

namespace {

constexpr const char* kUsage =
    "usage: mkbbs DIR [dos|os2 [SEED]]\n"
    "  writes a sample BBS tree for drive C under DIR;\n"
    "  with dos or os2 also DIR/ZORVA.DAT in that build's layout;\n"
    "  with a SEED the generated BBS of that seed instead\n"
    "  (a DIR that begins with - is given as ./-DIR)\n";

constexpr int kExitUsage = 64;

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A word that begins with - is an option, never a directory to write into.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "mkbbs: \"%s\" is not an option (mkbbs --help tells the usage)\n", argv[i]);
            return kExitUsage;
        }
    const bool layoutOk = argc < 3 || std::strcmp(argv[2], "dos") == 0 || std::strcmp(argv[2], "os2") == 0;
    char* seedEnd = nullptr;
    const unsigned long seed = argc == 4 ? std::strtoul(argv[3], &seedEnd, 10) : 0;
    if (argc < 2 || argc > 4 || !layoutOk || (argc == 4 && (*argv[3] == '\0' || *seedEnd != '\0'))) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    std::string dir = argv[1];
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const fixtures::Layout layout =
        argc >= 3 && std::strcmp(argv[2], "os2") == 0 ? fixtures::Layout::Os2 : fixtures::Layout::Dos;
    if (argc == 4) {
        const fixtures::RandomBbs r = fixtures::GenerateBbs(uint32_t(seed), layout);
        const std::string drives = fixtures::WriteRandomBbs(dir, dir + "/C/PROG", r);
        std::printf("%s\n", fixtures::DescribeBbs(r).c_str());
        std::printf("wrote %s/C/PROG/ZORVA.DAT; zorva's key %s, zorva-tool's group %s\n", dir.c_str(), r.key.c_str(),
                    r.group.c_str());
        std::printf("run in %s/C/PROG with ZORVA_DRIVES='%s'\n", dir.c_str(), drives.c_str());
        return 0;
    }
    for (const std::string& path : fixtures::WriteSampleBbs(dir)) std::printf("wrote %s\n", path.c_str());
    if (argc == 3) std::printf("wrote %s\n", fixtures::WriteZorvaDat(dir, layout).c_str());
    std::printf("run with ZORVA_DRIVES=%s\n", fixtures::DrivesValue(dir).c_str());
    return 0;
}
