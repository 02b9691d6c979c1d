// Options I to M: posting type, scan type and signatures stepped in place, and the two
// sub-screens for the default AKA and for the anonymous type with its tracking.
#pragma once

#include "bbs/defaults_record.h"
#include "foreign/network.h"

// Steps the code to the next of its cycle and rewrites its row from column 31.
void StepPostingType(ImportDefaults& defaults);
void StepScanType(ImportDefaults& defaults);
void StepSignatures(ImportDefaults& defaults);

// Lists the twenty AKAs of NETWORK.DAT read on entry to the editor and "AKA Matching"; asks once.
void RunAkaChooser(ImportDefaults& defaults, const networkrec& network);
// Repeats until "Q".
void RunAnonymousChooser(ImportDefaults& defaults);
