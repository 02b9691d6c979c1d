// zorva-tool's entry: the command line, and the message that ends a failed file operation.
#include "tool/tool.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include <CLI/CLI.hpp>

#include "common/letters.h"
#include "common/version.h"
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
    "  64  usage: the command line (or ZORVA_DRIVES) is wrong\n"
    "  65  a file's content refused (too-short area records, a damaged file,\n"
    "      backups that do not match, an earlier run cut off)\n"
    "  66  an input file missing\n"
    "  74  a file operation failed\n"
    "  75  refused for now: a node is active, or another run works on the files";

// A failed guarded operation: its message, then exit code 74.
[[noreturn]] void ToolFailure(int error, const Site&) {
    std::string text = "zorva-tool: " + FileFailureText(error) + "\n";
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    SysExitNow(kExitIoError);
}

}  // namespace

std::string FileFailureText(int error) {
    const FileOperation& op = LastFileOperation();
    std::string text;
    if (op.operation[0] != 0) {
        // A file reached by its host path (ZORVA.DAT) has a DOS name too when it lies
        // under a drive.
        std::string host = op.hostPath.empty() ? HostPathOf(op.dosPath) : op.hostPath;
        std::string dos = op.dosPath;
        if (dos.empty() && host.find(" to ") == std::string::npos) dos = DosPathOfHost(host);
        text += std::string("cannot ") + op.operation + " " + (dos.empty() ? host : dos);
        if (!dos.empty() && !host.empty() && host != dos) text += " (" + host + ")";
        text += ": ";
    } else {
        text += "a file operation failed: ";
    }
    text += DosErrorText(error);
    if (op.refusal[0] != 0) text += std::string(", ") + op.refusal;
    if (op.hostError != 0) text += std::string(", ") + std::strerror(op.hostError);
    return text;
}

std::string DosErrorText(int error) {
    std::string text = "DOS error " + std::to_string(error);
    switch (error) {
        case kFileNotFound: return text + " (file not found)";
        case kPathNotFound: return text + " (path not found)";
        case kTooManyOpenFiles: return text + " (too many open files)";
        case kAccessDenied: return text + " (access denied)";
        case kDiskReadError: return text + " (disk read error)";
        case kDiskWriteError: return text + " (disk write error)";
        case kFileNotOpen: return text + " (file not open)";
        case kDeviceWriteFault: return text + " (device write fault)";
        case kDeviceReadFault: return text + " (device read fault)";
        default: return text;
    }
}

bool Confirmed(const std::string& question) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s [y/N] ", question.c_str());
    std::fflush(stderr);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return false;
    std::string answer(line);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' '))
        answer.pop_back();
    return UpperCaseText(answer) == "Y" || UpperCaseText(answer) == "YES";
}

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
    app.set_version_flag("--version",
                         std::string("zorva-tool ") + kZorvaVersion + " (" + (kOs2Build ? "OS/2" : "DOS") + " build)");
    app.add_option("--defaults", toolOptions.defaultsFile,
                   "ZORVA.DAT to read instead of the one beside the program")
        ->type_name("FILE");
    app.require_subcommand(1);
    app.footer(kExitCodes);

    // Each command's words, and what it runs once they are read.
    std::function<int()> run;
    const char* const kGroupHelp = "a group letter A-Z or digit 1-6 (either case), or \"all\"";

    static PlanOptions plan;
    CLI::App* cmd = app.add_subcommand("plan", "Show what an import of GROUP would do; writes nothing");
    cmd->add_option("GROUP", plan.group, kGroupHelp)->required();
    cmd->add_flag("--json", plan.json, "print one JSON object instead of lines");
    cmd->footer("Reads ZORVA.DAT, CONFIG.TG, FASTECHO.CFG, NETWORK.DAT, NODES.DAT, MAREAS.DAT and MSCAN.DAT;\n"
                "makes no backup, takes no lock and changes no file.");
    cmd->callback([&run] { run = [] { return RunPlan(plan); }; });

    static ImportOptions import;
    cmd = app.add_subcommand("import", "Import the areas of GROUP, as zorva does, without the screen");
    cmd->add_option("GROUP", import.group, kGroupHelp)->required();
    cmd->add_flag("--yes", import.yes, "import without asking (needed when not on a terminal, e.g. from cron)");
    cmd->add_flag("--json", import.json, "print what was done as one JSON object (steps go to standard error)");
    cmd->footer("Makes MAREAS.BAK and MSCAN.BAK, refuses while a node is active, holds TGLOCK.1, appends the new\n"
                "areas to MAREAS.DAT and gives every user's scan record their bits. Run again, it imports nothing.");
    cmd->callback([&run] { run = [] { return RunImport(import); }; });

    static UndoOptions undo;
    cmd = app.add_subcommand("undo", "Put MAREAS.DAT and MSCAN.DAT back as they were before the last import");
    cmd->add_flag("--yes", undo.yes, "do not ask (needed without a terminal)");
    cmd->add_flag("--json", undo.json, "print one JSON object of what was (or would be) removed");
    cmd->footer("Restores from MAREAS.BAK and MSCAN.BAK only when they prove that this removes the areas\n"
                "the import appended and their scan bits, and nothing else; otherwise says why and\n"
                "exits 65. Refused while a node is active or another run works (75). Holds the run\n"
                "lock and TGLOCK.1 while it works; a cut-off undo leaves ZORVA.UND, and the next undo\n"
                "finishes it.");
    cmd->callback([&run] { run = [] { return RunUndo(undo); }; });

    static bool checkJson = false;
    cmd = app.add_subcommand("check", "Read the whole BBS and list what needs care; changes nothing");
    cmd->add_flag("--json", checkJson, "print one JSON object instead of lines");
    cmd->footer("Each finding has a severity (error, warning, note), its file and what to do. Exit code 0\n"
                "when no finding is an error, 1 when one is.");
    cmd->callback([&run] { run = [] { return RunCheck(checkJson); }; });

    static DumpOptions dump;
    cmd = app.add_subcommand("dump", "Show a BBS file as JSON, every record field by field; reads only");
    cmd->add_option("FILE", dump.file,
                    "FASTECHO.CFG, CONFIG.TG, NETWORK.DAT, NODES.DAT, MAREAS.DAT or .BAK, MSCAN.DAT or .BAK,\n"
                    "or ZORVA.DAT, as a path on this system; the name tells its kind, in any letter case")
        ->required();
    cmd->add_option("--type", dump.type, "the kind of file, when its name does not tell")
        ->check(CLI::IsMember(DumpTypes()));
    cmd->add_option("--mscanrecsize", dump.mscanRecSize,
                    "bytes per MSCAN.DAT record (default: mscanrecsize of the CONFIG.TG that ZORVA.DAT names)")
        ->check(CLI::Range(1, 65535))
        ->type_name("N");
    cmd->callback([&run] { run = [] { return RunDump(dump); }; });

    static DrivesArguments drives;
    cmd = app.add_subcommand(
        "drives", "Print the ZORVA_DRIVES value that maps the drives as your DOS emulator's configuration does");
    cmd->add_option("FILE", drives.files, "the emulator's configuration files, in the order it reads them");
    cmd->add_flag("--export", drives.exportForm, "print export ZORVA_DRIVES='...' for eval");
    cmd->footer(kDrivesHelp);
    cmd->callback([&run] { run = [] { return RunDrives(drives); }; });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    return run ? run() : kExitUsage;
}
