// What every zorva-tool command that looks at a BBS reads first: ZORVA.DAT, CONFIG.TG and
// FASTECHO.CFG's header and tables, into the settings its top owns.
#pragma once

#include <string>
#include <vector>

#include "bbs/file_state.h"
#include "foreign/fastecho.h"
#include "import/import_core.h"
#include "import/import_engine.h"
#include "tool/tool.h"

// "C:\TG\DATA\MAREAS.DAT (/srv/bbs/c/TG/DATA/MAREAS.DAT)": a file named for a message.
std::string NamedFile(const std::string& dosPath);

// "C:\TG\DATA\ZORVA.UND (/srv/...) is not a regular file; ...": the refusal of a run
// for a journal, note or generation that no run can use (restore_points.h).
std::string RunFileRefusal(const std::string& dosPath, const std::string& why);

// True when the file exists; otherwise says "<what> not found: <file>" and returns false.
// A file there that cannot be opened (a directory or FIFO in its place, no access) is a
// failed guarded open.
bool RequireFile(const std::string& what, const std::string& dosPath);

// Says "C:\TG\DATA\MAREAS.DAT stands for 2 host files, A and B; ..." of the first of the
// files that two host files fit, and returns kExitDataError; kExitOk when none.
ToolExit RefuseTwins(const std::vector<std::string>& dosPaths);
// The same for the first path longer than DOS opens (DosPathLengthProblem), by its length.
ToolExit RefuseTooLong(const std::vector<std::string>& dosPaths);
// The exit code of a command that a file's state stops, the same whichever command
// meets it: 66 missing; 65 two host files for its name, empty, shorter than its record;
// 74 not a regular file, refused by the host; 0 whole or torn (a torn tail is warned of).
ToolExit FileStateExit(FileState state);
// Says what the file's state is, as every command words it, and returns its exit code;
// kExitOk, saying nothing, for a file that can be used. what names a missing file
// ("CONFIG.TG not found: ...").
ToolExit RefuseFileState(const FileDiagnosis& diagnosis, const std::string& what);
// The data files an import reads (NETWORK.DAT, MAREAS.DAT with one record at least,
// MSCAN.DAT, NODES.DAT) through RefuseFileState, in the order the import meets them;
// a torn MAREAS.DAT is warned of, with what an import does about it.
ToolExit RefuseDataFiles(const configrec& config);
// The diagnosis RefuseFileState last refused; nullptr when none.
const FileDiagnosis* RefusedFile();

// The host path of the ZORVA.DAT the command reads: --defaults, else where zorva finds
// it (ZORVA_DEFAULTS, beside the program, the user's configuration directory).
std::string ZorvaDatPath();
// "ZORVA.DAT not found: FILE", with where else it was looked for and how to make it.
std::string ZorvaDatMissingText(const std::string& name);

// Reads ZORVA.DAT (beside the program, or --defaults) and CONFIG.TG into the settings:
// all that a command needs that works on Telegard's files only. Returns kExitOk,
// or the exit code after its message (a file missing).
ToolExit ReadTelegardSettings(BbsSettings& bbs);

// Reads ZORVA.DAT (beside the program, or --defaults), CONFIG.TG, FASTECHO.CFG's header
// and tables into the settings. Returns kExitOk, or the exit code after its
// message: a file missing, FASTECHO.CFG's area records too short.
ToolExit ReadBbsConfiguration(BbsSettings& bbs);
// Opens the FASTECHO.CFG at dosPath into bbs.fastEcho and reads its header and tables;
// the same refusals.
ToolExit OpenFastEchoSource(BbsSettings& bbs, const std::string& dosPath);

// GROUP on the command line: a letter A-Z or digit 1-6 in either case, or "all". Sets the
// run's choice; false (and a message) when the text is no group or names an undefined one.
bool ChooseGroupArgument(const std::string& text, const FastEchoFile& fastEcho, ImportRun& run);

// "A".."Z", "1".."6" for a group, "all" for Import All.
std::string SelectionText(const ImportRun& run);
