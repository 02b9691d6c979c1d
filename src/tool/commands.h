// zorva-tool's commands: each command's file adds its own subcommand to the command line,
// with its options, its help and the exit codes it can end with, and sets what runs once
// the line is read. tool.cpp holds the one table of them.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

namespace CLI {
class App;
}

// What a command runs once its command line is read: it returns the exit code.
using CommandRun = std::function<int()>;

struct ToolCommand {
    const char* name;
    void (*add)(CLI::App& app, CommandRun& run);
};

void AddPlanCommand(CLI::App& app, CommandRun& run);
void AddImportCommand(CLI::App& app, CommandRun& run);
void AddUndoCommand(CLI::App& app, CommandRun& run);
void AddCheckCommand(CLI::App& app, CommandRun& run);
void AddDumpCommand(CLI::App& app, CommandRun& run);
void AddDrivesCommand(CLI::App& app, CommandRun& run);

// Every command, in the order the help lists them.
std::span<const ToolCommand> ToolCommands();

// One exit code a command can end with; meaning null: the meaning every command gives it.
struct ExitCodeUse {
    int code;
    const char* meaning = nullptr;
};
// "Exit codes:" and one line per code, for a command's help.
std::string ExitCodesHelp(std::initializer_list<ExitCodeUse> codes);
// Every exit code of zorva-tool with its general meaning, for the help of the program.
std::string AllExitCodesHelp();

// What 64 means for a command that asks before it changes anything.
inline constexpr const char* kUsageWhenAsking =
    "usage: the command line or ZORVA_DRIVES is wrong, or a question\n"
    "      cannot be asked (no terminal: give --yes)";

// The options several commands share, worded once.
void AddJsonFlag(CLI::App& command, bool& json, const char* what);
void AddYesFlag(CLI::App& command, bool& yes, const char* what);
// The groups as the help lists them, ranges written X-Y (the completion offers each one).
inline constexpr const char* kGroupValues = "{all,A-Z,1-6}";
inline constexpr const char* kGroupHelp =
    "a group letter A-Z or digit 1-6 (either case), a group name of a --from list, or \"all\";\n"
    "may be left out with --tag (then every group)";
// --from, --from-format (plan, import, check: where the areas come from), --base-dir and
// --base-format (a .NA list's new bases); with selection also --tag (plan, import: which
// are taken).
struct AreaSourceOptions;
void AddAreaSourceOptions(CLI::App& command, AreaSourceOptions& options, bool selection);
