// zorva-tool's entry: the command line, and the message that ends a failed file operation.
#include "tool/tool.h"

#include <cstdio>
#include <cstring>

#include "platform/build_profile.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/syscalls.h"
#include "platform/system.h"

ToolOptions toolOptions;

namespace {

constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0   done (also: nothing to import)\n"
    "  1   check found an error\n"
    "  3   the area limit stopped the import (what fitted is imported)\n"
    "  64  usage: the command line is wrong\n"
    "  65  a file's content refused (too-short area records, a damaged file,\n"
    "      backups that do not match)\n"
    "  66  an input file missing\n"
    "  74  a file operation failed\n"
    "  75  refused for now: a node is active, or another run works on the files";

// A failed guarded operation: which file, which operation, the DOS error and the
// system's own words, then exit code 74.
[[noreturn]] void ToolFailure(int error, const Site&) {
    const FileOperation& op = LastFileOperation();
    std::string text = "zorva-tool: ";
    if (op.operation[0] != 0) {
        std::string host = op.hostPath.empty() ? HostPathOf(op.dosPath) : op.hostPath;
        text += std::string("cannot ") + op.operation + " " + (op.dosPath.empty() ? host : op.dosPath);
        if (!host.empty() && host != op.dosPath) text += " (" + host + ")";
        text += ": ";
    } else {
        text += "a file operation failed: ";
    }
    text += "DOS error " + std::to_string(error);
    if (op.hostError != 0) text += std::string(", ") + std::strerror(op.hostError);
    text += "\n";
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    SysExitNow(kExitIoError);
}

}  // namespace

void ToolMessage(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "zorva-tool: %s\n", text.c_str());
}

int RunZorvaTool(int argc, char** argv) {
    SysOpenClosedStandardStreams();
    SetProgramArguments(argc, argv);
    SetFailureHandler(ToolFailure);

    CLI::App app{"Imports FastEcho areas into a Telegard BBS without the screen: plans an import, runs it\n"
                 "unattended, undoes it from the backups, checks the BBS, dumps its files as JSON and\n"
                 "reads the drive map from a DOS emulator's configuration.",
                 "zorva-tool"};
    app.set_version_flag("--version", std::string("zorva-tool 1.02 (") + (kOs2Build ? "OS/2" : "DOS") + " build)");
    app.add_option("--defaults", toolOptions.defaultsFile,
                   "ZORVA.DAT to read instead of the one beside the program")
        ->type_name("FILE");
    app.require_subcommand(1);
    app.footer(kExitCodes);

    CommandRun run;
    // One line per command.
    AddPlanCommand(app, run);
    AddImportCommand(app, run);
    AddUndoCommand(app, run);
    AddCheckCommand(app, run);
    AddDumpCommand(app, run);
    AddDrivesCommand(app, run);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    return run ? run() : kExitUsage;
}
