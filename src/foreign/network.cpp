/*
 * Loads the network record and formats one of its addresses, where AKA numbers start at 1 and the
 * array at 0.
 */
#include "foreign/network.h"

#include "foreign/address_text.h"

void ReadNetworkRecord(DosFile& f, const configrec& config, networkrec& record) {
    OpenFile(f, DataFileName(config, "NETWORK.DAT"), sizeof(networkrec));
    ReadRecord(f, &record);
}

std::string AkaText(const networkrec& network, int n) {
    if (n < 1 || n > 20) return "";
    const akarec& a = network.aka[n - 1];
    return AddressText(a.zone.get(), a.net.get(), a.node.get(), a.point.get());
}
