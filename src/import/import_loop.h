// The walk over FastEcho's area records that imports every taken area.
#pragma once

#include <cstdint>

#include "platform/files.h"

// Returns when all area records have been walked; ends the program at the area limit.
// Leaves NETWORK.DAT open in networkFile for the end of the run.
void ImportAreas();

extern DosFile networkFile;

// Telegard numbers areas as 16-bit signed values: never more than 32768 areas.
inline constexpr int32_t kMaxAreas = 32768;
// Free area slots: one per bit of an MSCAN.DAT record, at most kMaxAreas, less the
// areas that exist.
int32_t AreaSlotsLeft(uint32_t mscanRecordSize, uint32_t areaCount);
