// Options I to M: posting type, scan type and signatures stepped in place, and the two
// sub-screens for the default AKA and for the anonymous type with its tracking.
#pragma once

// Steps the code to the next of its cycle and rewrites its row from column 31.
void StepPostingType();
void StepScanType();
void StepSignatures();

// Lists the twenty AKAs read on entry to the editor and "AKA Matching"; asks once.
void RunAkaChooser();
// Repeats until "Q".
void RunAnonymousChooser();
