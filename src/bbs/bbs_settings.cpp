/*
 * Reads the network record through a file opened and closed within the call.
 */
#include "bbs/bbs_settings.h"

void ReadNetwork(BbsSettings& settings) {
    DosFile f;
    ReadNetworkRecord(f, settings.config, settings.network);
    CloseFile(f);
    settings.networkRead = true;
}
