// The settings a program reads once and owns at its top: ZORVA.DAT, CONFIG.TG (whose
// record holds the paths of Telegard's files), NETWORK.DAT and FASTECHO.CFG. Each
// program's main makes one and passes it down; nothing below keeps a copy of its own.
#pragma once

#include <vector>

#include "bbs/defaults_record.h"
#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "foreign/source_area.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"

struct BbsSettings {
    DefaultsFile zorvaDat;
    DosFile configFile;
    configrec config{};
    // Open with its header and tables once read.
    FastEchoFile fastEcho;
    // Another tosser's list, read whole, whose areas the walk takes in place of
    // FASTECHO.CFG's records (zorva-tool --from); nullptr: FASTECHO.CFG's.
    const std::vector<SourceArea>* areaList = nullptr;
    networkrec network{};
    bool networkRead = false;  // network holds NETWORK.DAT's record
};

// Reads NETWORK.DAT's record into the settings (the file closed again): the one reading
// every program and screen asks for.
void ReadNetwork(BbsSettings& settings);
