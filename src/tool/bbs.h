// What every zorva-tool command that looks at a BBS reads first: ZORVA.DAT, CONFIG.TG and
// FASTECHO.CFG's header and tables, NETWORK.DAT and the existing message areas.
#pragma once

#include <string>
#include <vector>

#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "import/import_core.h"
#include "platform/files.h"

struct ToolBbs {
    DosFile configFile;
    FastEchoFile fastEcho;
    DosFile networkFile;
    networkrec network{};
};

// "C:\TG\DATA\MAREAS.DAT (/srv/bbs/c/TG/DATA/MAREAS.DAT)": a file named for a message.
std::string NamedFile(const std::string& dosPath);

// True when the file exists; otherwise says "<what> not found: <file>" and returns false.
bool RequireFile(const std::string& what, const std::string& dosPath);

// Says "C:\TG\DATA\MAREAS.DAT stands for 2 host files, A and B; ..." of the first of the
// files that two host files fit, and returns kExitDataError; kExitOk when none.
int RefuseTwins(const std::vector<std::string>& dosPaths);
// "stands for 2 host files, A and B; ..." of one file; empty when at most one fits it.
std::string TwinsText(const std::string& dosPath);

// Reads ZORVA.DAT (beside the program, or --defaults) into defaults and CONFIG.TG into
// config: all that a command needs that works on Telegard's files only. Returns kExitOk,
// or the exit code after its message (a file missing).
int ReadTelegardSettings(ToolBbs& bbs);

// Reads ZORVA.DAT (beside the program, or --defaults) into defaults, CONFIG.TG into
// config, FASTECHO.CFG's header and tables. Returns kExitOk, or the exit code after its
// message: a file missing, FASTECHO.CFG's area records too short.
int ReadBbsConfiguration(ToolBbs& bbs);

// Reads NETWORK.DAT and MAREAS.DAT into the run, as the import does. Returns kExitOk or
// the exit code after its message (a file missing).
int ReadBbsAreas(ToolBbs& bbs, ImportRun& run);

// GROUP on the command line: a letter A-Z or digit 1-6 in either case, or "all". Sets the
// run's choice; false (and a message) when the text is no group or names an undefined one.
bool ChooseGroupArgument(const std::string& text, const FastEchoFile& fastEcho, ImportRun& run);

// "A".."Z", "1".."6" for a group, "all" for Import All.
std::string SelectionText(const ImportRun& run);
