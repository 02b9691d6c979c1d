// ZORVA.RUN: the mark an import run leaves in the data directory while MAREAS.DAT and
// MSCAN.DAT may be half changed. It is made, and on the disk, after both backups are
// whole and before the first change to either file; it is erased once the scan records
// are rewritten (at the normal end and at the area limit). A run that finds it has met
// the remains of a run that was cut off (killed, hung up, interrupted, stopped by an I/O
// error): the backups then hold the only copy of the files as they were, and must not be
// replaced. Shared by zorva and zorva-tool; no console.
//
// The file is two text lines, each ended by CR LF:
//   zorva 1.02 DOS 2024-05-06 14:03:22 process 4711
//   MAREAS.DAT 1900 MSCAN.DAT 4608 mscanrecsize 128
// Line 1: the program that made it (zorva or zorva-tool), its version and build (DOS or
// OS/2), the local date and time it began changing files, and its process number.
// Line 2: the sizes in bytes of MAREAS.DAT and MSCAN.DAT just before the first change,
// and the scan record size (CONFIG.TG's mscanrecsize) the run used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foreign/telegard_config.h"
#include "platform/system.h"

struct RunMarker {
    std::string program;  // "zorva", "zorva-tool"
    std::string version;  // "1.02"
    std::string build;    // "DOS", "OS/2"
    DateTime began{};     // year to second
    long process = 0;
    uint32_t mareasSize = 0;  // bytes before the first change
    uint32_t mscanSize = 0;
    uint32_t mscanRecordSize = 0;
};

// datapath + "ZORVA.RUN".
std::string RunMarkerFileName(const configrec& config);

// The files an import run reads or changes in Telegard's directories, by DOS path. A run
// asks of each, before its first change, that one host file alone stands for it: of two
// (MAREAS.DAT and mareas.dat) DOS shows only one, perhaps not the one we would change.
std::vector<std::string> RunFileNames(const configrec& config);
// The file's text for a marker, and the marker a text holds (false: not of that form).
std::string RunMarkerText(const RunMarker& marker);
bool ParseRunMarker(std::string_view text, RunMarker& marker);

// The marker of this run, now: program, version, build, clock, process, and the sizes of
// MAREAS.DAT and MSCAN.DAT (guarded opens).
RunMarker MarkerOfThisRun(const configrec& config, const std::string& program, uint32_t mscanRecordSize);
// Line 1 of a marker made now, without its line end: "zorva 1.02 DOS 2024-05-06 14:03:22
// process 4711". Restore points name the run that made them by it.
std::string RunHeadline(const std::string& program);
// Writes ZORVA.RUN (an existing one is emptied first) and puts it on the disk; guarded.
void CreateRunMarker(const configrec& config, const RunMarker& marker);
// Erases ZORVA.RUN; guarded (a missing one is error 2).
void EraseRunMarker(const configrec& config);

// True when both files exist and hold the same bytes. A file that is missing (or in a
// missing directory) compares unequal; any other failure to open one is the guarded end.
bool FilesHoldSameBytes(const std::string& dosPathA, const std::string& dosPathB);

// What a run finds of an earlier one before it makes its backups.
enum class EarlierRun {
    kNone,            // no ZORVA.RUN
    kChangedNothing,  // ZORVA.RUN, but MAREAS.DAT and MSCAN.DAT are their backups byte for byte
    kCutOff,          // ZORVA.RUN, and either file differs from its backup (or a backup is gone)
};
struct EarlierRunCheck {
    EarlierRun found = EarlierRun::kNone;
    bool markerRead = false;  // ZORVA.RUN held a marker of the form above
    RunMarker marker;
    bool mareasAsBackup = false;  // MAREAS.DAT is MAREAS.BAK byte for byte
    bool mscanAsBackup = false;   // MSCAN.DAT is MSCAN.BAK byte for byte
};
// Looks for ZORVA.RUN and, when it is there, compares both files with their backups.
// Changes nothing: the caller erases the marker of a run that changed nothing.
EarlierRunCheck CheckEarlierRun(const configrec& config);
