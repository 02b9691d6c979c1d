// Option G: sets the five colour defaults from a foreground, a background and blinking.
#pragma once

#include "bbs/defaults_record.h"

// Repeats until "Q"; changes only the five colour fields of defaults.
void RunColourChooser(ImportDefaults& defaults);
