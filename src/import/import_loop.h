// The walk over FastEcho's area records that imports every taken area.
#pragma once

// Returns when all area records have been walked; ends the program at the area limit.
// Leaves NETWORK.DAT open in networkFile for the end of the run.
void ImportAreas();

#include "platform/files.h"
extern DosFile networkFile;
