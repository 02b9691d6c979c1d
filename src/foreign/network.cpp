/*
 * Reads the network record and writes its addresses as text.
 */
#include "foreign/network.h"

void ReadNetworkRecord(DosFile& f, const configrec& config, networkrec& record) {
    OpenFile(f, DataFileName(config, "NETWORK.DAT"), sizeof(networkrec));
    ReadRecord(f, &record);
}

std::string AkaText(const networkrec& network, int n) {
    if (n < 1 || n > 20) return "";
    // AKA numbers count from 1 and the array from 0, so AKA 20 is aka[19].
    const akarec& a = network.aka[n - 1];
    std::string text = std::to_string(a.zone.get()) + ":" + std::to_string(a.net.get()) + "/" +
                       std::to_string(a.node.get());
    if (a.point.get() != 0) text += "." + std::to_string(a.point.get());
    return text;
}
