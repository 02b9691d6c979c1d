#include "foreign/network.h"

#include "foreign/telegard_config.h"

networkrec network;

void ReadNetworkRecord(DosFile& f, networkrec& record) {
    OpenFile(f, DataFileName("NETWORK.DAT"), sizeof(networkrec));
    ReadRecord(f, &record);
}

std::string AkaText(int n) {
    if (n < 1 || n > 20) return "";
    const akarec& a = network.aka[n - 1];
    std::string text = std::to_string(a.zone.get()) + ":" + std::to_string(a.net.get()) + "/" +
                       std::to_string(a.node.get());
    if (a.point.get() != 0) text += "." + std::to_string(a.point.get());
    return text;
}
