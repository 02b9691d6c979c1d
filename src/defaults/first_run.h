// The setup that creates ZORVA.DAT on a first start.
#pragma once

// Asks for FASTECHO.CFG and CONFIG.TG, derives the first defaults from NETWORK.DAT,
// writes ZORVA.DAT and ends in the defaults editor.
[[noreturn]] void RunFirstRunSetup();
