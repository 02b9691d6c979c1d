// What an import needs to write, and whether this user may: the answer a command that
// only reads gives, so that a sysop learns before the import that it would be refused.
#pragma once

#include <string>
#include <vector>

#include "bbs/bbs_settings.h"

// A file an import opens for writing, or a directory it makes files in, that this user
// may not write.
struct WriteRefusal {
    std::string file;  // its DOS path, or the host path of ZORVA.DAT
    std::string hostPath;
    std::string reason;  // "DOS error 5 (access denied), Permission denied"
    std::string text;    // the whole of it: "cannot write C:\TG\DATA\MAREAS.DAT (...): ..."
};

// Every place an import of these settings would be refused for want of write access,
// in the order the import meets them: ZORVA.DAT, CONFIG.TG, FASTECHO.CFG (unless the
// areas come from another list), the data directory (backups, the run marker, restore
// points), MAREAS.DAT, MSCAN.DAT, their backups, NODES.DAT, NETWORK.DAT, the lock
// file's directory and a TGLOCK.1 left there.
// None for a file that is missing: that is told as missing.
std::vector<WriteRefusal> ImportWriteRefusals(const BbsSettings& settings);
