// zorva-tool: the import core without the screen, as a Linux command. Each command
// lives in a file of its own and adds itself to the command line here.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

// Exit codes, in the manner of sysexits.h.
inline constexpr int kExitOk = 0;          // done; also: nothing to do
inline constexpr int kExitFindings = 1;    // check found an error
inline constexpr int kExitAreaLimit = 3;   // the area limit stopped the import
inline constexpr int kExitUsage = 64;      // the command line is wrong
inline constexpr int kExitDataError = 65;  // a file's content refused
inline constexpr int kExitNoInput = 66;    // an input file missing
inline constexpr int kExitIoError = 74;    // a file operation failed
inline constexpr int kExitTempFail = 75;   // refused for now: a node active, another run working

// Options every command may use.
struct ToolOptions {
    std::string defaultsFile;  // --defaults: ZORVA.DAT to read instead of the one beside us
};
extern ToolOptions toolOptions;

// The command chosen on the command line: run once parsing is done; returns the exit code.
using CommandRun = std::function<int()>;

// Each adds its subcommand to app; its callback stores what to run in run.
void AddPlanCommand(CLI::App& app, CommandRun& run);
void AddImportCommand(CLI::App& app, CommandRun& run);
void AddDumpCommand(CLI::App& app, CommandRun& run);
void AddUndoCommand(CLI::App& app, CommandRun& run);
void AddCheckCommand(CLI::App& app, CommandRun& run);
void AddDrivesCommand(CLI::App& app, CommandRun& run);

// "zorva-tool: <text>" and a line end on standard error.
void ToolMessage(const std::string& text);

int RunZorvaTool(int argc, char** argv);
