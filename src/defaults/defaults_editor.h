// The editor of the import defaults ("/C", and the end of the first-run setup).
#pragma once

#include "bbs/bbs_settings.h"

// Expects settings.zorvaDat located and the header and editor box drawn; reads ZORVA.DAT,
// CONFIG.TG and NETWORK.DAT into the settings. Ends the program with exit code 0 after
// "Quit and Save".
[[noreturn]] void RunDefaultsEditor(BbsSettings& settings);
