// Telegard's records as files of any bytes: CONFIG.TG, NETWORK.DAT with the text form of
// its addresses, and MAREAS.DAT as the QWK scan and the import read it.
// The input is cut into the three files: 8612 bytes, 1076 bytes, the rest.
#include <algorithm>

#include "bbs/marea.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "fuzz_support.h"
#include "import/import_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t configSize = sizeof(configrec), networkSize = sizeof(networkrec);
    auto at = [&](size_t from) { return from < size ? data + from : data; };
    auto part = [&](size_t from, size_t length) { return from >= size ? 0 : std::min(length, size - from); };

    // Records shorter than their size end the program with error 100: padded here.
    std::string configPath = fuzz::WriteScratch("CONFIG.TG", data, part(0, configSize), configSize);
    DosFile configFile;
    configrec config{};
    ReadTelegardConfig(configFile, configPath, config);
    if (DataFileName(config, "X").size() > 80 || LockFileName(config).size() > 87) std::abort();
    CloseFile(configFile);

    // The data directory named by the bytes is not ours to open: the scratch one is.
    config.datapath.set(fuzz::ScratchDir());
    fuzz::WriteScratch("NETWORK.DAT", at(configSize), part(configSize, networkSize), networkSize);
    DosFile networkFile;
    networkrec network{};
    ReadNetworkRecord(networkFile, config, network);
    for (int n = 1; n <= 20; ++n)
        if (AkaText(network, n).size() > 5 + 1 + 5 + 1 + 5 + 1 + 5) std::abort();
    CloseFile(networkFile);

    size_t rest = configSize + networkSize;
    fuzz::WriteScratch("MAREAS.DAT", at(rest), part(rest, SIZE_MAX), sizeof(marearec));
    ImportRun run;
    ReadMAreas(config, run);
    if (run.existingAreas < 1) std::abort();
    for (const NameOwner& owner : run.fileNames.owners) {
        const BaseNameKey key = KeyOfBaseName(owner.fileName.view());
        if (key.length > 8 || owner.index < 0 || owner.index >= run.existingAreas) std::abort();
        // Every name is found, and under its first owner.
        if (FindBaseName(run.fileNames, key) != &owner) std::abort();
    }
    if (run.builtOver.name.str().size() > 40 || run.builtOver.origin.str().size() > 50) std::abort();
    return 0;
}
