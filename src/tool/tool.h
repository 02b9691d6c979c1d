// zorva-tool: the import core without the screen, as a Linux command. Each command lives
// in a file of its own, adds its options to the command line (commands.h) and is run
// with what the command line gave it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/exit_codes.h"
#include "tool/output.h"

// Options every command may use.
struct ToolOptions {
    std::string defaultsFile;  // --defaults: ZORVA.DAT to read instead of the one beside us
};
extern ToolOptions toolOptions;

// Where plan, import and check take their areas from, and which: --from FILE (a DOS
// path under the drive map, or a host path), --from-format (empty: found from the
// content), --tag patterns, and for a .NA list --base-dir and --base-format.
struct AreaSourceOptions {
    std::string from;
    std::string fromFormat;
    std::vector<std::string> tags;
    std::string baseDir;
    std::string baseFormat;
};

// What each command's command line gives it, and the command itself: each returns the
// exit code.
struct PlanOptions {
    std::string group;
    bool json = false;
    bool wide = false;  // rows not cut to 80 columns
    AreaSourceOptions source;
};
ToolExit RunPlan(const PlanOptions& options);

struct ImportOptions {
    std::string group;
    bool yes = false;
    bool json = false;
    bool wide = false;
    AreaSourceOptions source;
};
ToolExit RunImport(const ImportOptions& options);

struct UndoOptions {
    bool yes = false;
    bool json = false;
    bool list = false;   // --list: the restore points, changes nothing
    int32_t to = 0;      // --to N: that point; 0 the newest the files prove
    bool force = false;  // --force: with --to, a point the files do not prove
    int32_t keep = -1;   // --keep N: how many generations are kept; -1 not given
};
ToolExit RunUndo(const UndoOptions& options);

ToolExit RunCheck(bool json, const AreaSourceOptions& source);

struct DumpOptions {
    std::string file;
    std::string type;      // empty: from the file's name
    int mscanRecSize = 0;  // 0: from the CONFIG.TG that ZORVA.DAT names
    bool json = true;      // dump writes JSON only: --json is taken and chooses its layout
};
ToolExit RunDump(const DumpOptions& options);

struct DrivesArguments {
    std::vector<std::string> files;
    bool exportForm = false;
    bool json = false;
};
ToolExit RunDrives(const DrivesArguments& args);
// The help text of the drives command.
extern const char* const kDrivesHelp;

// True when a question can be asked: standard input is a terminal, or the process has a
// controlling terminal (/dev/tty), whatever standard output is.
bool CanAsk();
// Asks on the terminal ("<question> [y/N] ") and reads a line: true for "y" or "yes" in
// any case; anything else, or the end of input, is no. Ctrl-C ends the program with
// exit code 130.
bool Confirmed(const std::string& question);

int RunZorvaTool(int argc, char** argv);
