/*
 * Reads the configuration record and builds file names by plain joining, so a stored directory
 * must end with its separator.
 */
#include "foreign/telegard_config.h"

void ReadTelegardConfig(DosFile& f, const std::string& path, configrec& config) {
    OpenFile(f, path, sizeof(configrec));
    ReadRecord(f, &config);
}

std::string DataFileName(const configrec& config, std::string_view name) {
    return config.datapath.str() + std::string(name);
}

std::string LockFileName(const configrec& config) { return config.semaphorepath.str() + "TGLOCK.1"; }
