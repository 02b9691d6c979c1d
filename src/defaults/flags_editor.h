// Option H: toggles the echomail and netmail message flag sets.
#pragma once

#include <string>

#include "bbs/defaults_record.h"
#include "common/fields.h"

// One character per flag that can be toggled, the key's own character when the member is
// in the set, "-" when not: nine for echomail ("123456789"), ten for netmail ("A" to "J").
std::string EchoFlagStrip(MAreaFlags flags);
std::string NetFlagStrip(MAreaFlags flags);

// Toggles the two flag sets of defaults, redrawn after every key until "Q".
void RunFlagsEditor(ImportDefaults& defaults);
