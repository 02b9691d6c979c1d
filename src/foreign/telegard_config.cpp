#include "foreign/telegard_config.h"

configrec config;

void ReadTelegardConfig(DosFile& f, const std::string& path) {
    OpenFile(f, path, sizeof(configrec));
    ReadRecord(f, &config);
}

std::string DataFileName(std::string_view name) {
    return config.datapath.str() + std::string(name);
}

std::string LockFileName() {
    return config.semaphorepath.str() + "TGLOCK.1";
}
