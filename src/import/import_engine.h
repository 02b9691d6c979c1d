// The import engine: one run of an import, the same for zorva, zorva-tool import and
// zorva-tool plan. It checks what needs no change, takes the run lock, makes the
// backups, checks the nodes, creates TGLOCK.1, reads MAREAS.DAT, asks for the choice,
// leaves the run marker, walks FastEcho's areas through the import core, updates the
// scan records and ends. It tells an observer what happens and returns how the run
// ended; each program words that and turns it into its exit code at its own top.
//
// Order. zorva's order is the one its screens show: the lock, the earlier run, the two
// backups, the nodes, TGLOCK.1, MAREAS.DAT, the group choice, NETWORK.DAT when the
// walk begins. With checkFirst (zorva-tool) the same steps run in the same order, but
// once the lock is taken, and before anything changes, every file the run needs is
// opened and checked (there, a regular file, a cut-off run, MSCAN.DAT a whole number of
// scan records, a node), so that a run refused for any of these has changed nothing.
//
// A stop signal (SIGHUP, SIGTERM: StopSignal, system.h) stops a run that writes at its
// next point where the backups, the marker and undo cover what was done: before the
// first backup, once both are made, after the node check, once TGLOCK.1 is there, at the
// choice, after each block of new records is on the disk, before the scan update. An
// update begun goes to its end. TGLOCK.1 is erased; after the first new record the
// marker stays, as for any run cut off.
//
// Changes. Every change goes through the run's RunChanges (run_changes.h); the walk reads
// its areas from one AreaStream (area_stream.h), whatever the source. With DryChanges
// (plan, checkFirst): the checks are made and noted, not acted on; no lock, no backup, no
// TGLOCK.1, no marker, no record; the walk goes on past the limit so that every area it
// stops is named, and the scan update only counts the users it would change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/bbs_settings.h"
#include "import/import_core.h"
#include "import/run_changes.h"
#include "import/run_observer.h"
#include "platform/files.h"

struct EngineMode {
    bool checkFirst = false;        // every check before the first change
    const char* program = "zorva";  // named in the run marker
};

// Runs an import over the settings read (ZORVA.DAT, CONFIG.TG and FASTECHO.CFG; zorva
// keeps their files open to the end of its run; NETWORK.DAT is read into them once); run
// holds the choice when the observer does not make it. Every change goes through
// changes: RealChanges makes them, DryChanges (a plan) only counts them. The findings
// are filled at the end of a run that walked the areas. A failed guarded operation ends
// the process through the failure handler.
RunResult RunImportEngine(BbsSettings& settings, ImportRun& run, RunObserver& observer, RunChanges& changes,
                          const EngineMode& mode, DryRunFindings* findings = nullptr);

// The walk alone, dry, over the run as it stands (MAREAS.DAT's areas noted in it and
// settings.network read): every area decided and told to the observer, nothing written.
void WalkAreasDry(BbsSettings& settings, ImportRun& run, RunObserver& observer);

// Reads MAREAS.DAT once into the run: every record's file name and QWK number, the
// count, and the last record (the one new records are built over). An empty file fails
// its first read (error 100).
void ReadMAreas(const configrec& config, ImportRun& run);

// MAREAS.DAT's size in bytes after a run that imported into run (unchanged when it
// imported nothing): the new records are written from the first free record on, over
// a partial record at the end.
uint32_t MAreasSizeAfter(const ImportRun& run, uint32_t sizeBefore);
