// The setup that creates ZORVA.DAT on a first start.
#pragma once

#include "bbs/bbs_settings.h"

// Asks for FASTECHO.CFG and CONFIG.TG, derives the first defaults from NETWORK.DAT,
// writes ZORVA.DAT (settings.zorvaDat, located) and ends in the defaults editor.
[[noreturn]] void RunFirstRunSetup(BbsSettings& settings);
