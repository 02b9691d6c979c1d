// The walk over FastEcho's area records on the screen.
#pragma once

#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "import/import_core.h"
#include "platform/files.h"

// Reads the next FastEcho area record (after SeekAreaRecords) and decides it; false when
// the walk is done: all AreaCount records read, or the file ended inside one (a partly
// present record is not imported).
bool DecideNextArea(ImportRun& run, FastEchoFile& fastEcho, const AkaTables& akas, AreaDecision& d);

// Reads NETWORK.DAT into network (networkFile stays open for the end of the run), then
// walks the area records: every taken area is decided by the import core, reported on
// rows 6 and 7, and appended to MAREAS.DAT. Returns false when the area limit stopped
// the walk; the caller shows it and ends the run.
bool ImportAreas(ImportRun& run, FastEchoFile& fastEcho, DosFile& networkFile, networkrec& network);
