#include <csignal>
#include <cstring>
#include <string>

#include "common/version.h"
#include "platform/build_profile.h"
#include "platform/syscalls.h"
#include "shell/run_sequence.h"

namespace {

constexpr const char* kUsage =
    "Usage: zorva [/C | /V]\n"
    "Imports FastEcho's echomail and netmail areas into Telegard's MAREAS.DAT and MSCAN.DAT,\n"
    "on an 80x25 terminal.\n"
    "\n"
    "  zorva          the import run: backups, node check, TGLOCK.1, the group screen\n"
    "  zorva /C       the defaults editor (ZORVA.DAT beside the program)\n"
    "  zorva /V       the credits screen\n"
    "  zorva --help   this text (also -h); zorva --version: the version\n"
    "\n"
    "Only the first argument counts, in either case; any other is the import run.\n"
    "DOS paths are found through ZORVA_DRIVES (\"C=/srv/bbs/c;D=/srv/fido\"), as your DOS\n"
    "emulator mounts its drives; zorva-tool drives --export prints it. The exit codes are\n"
    "in the manual page (man zorva). zorva-tool runs the same import from scripts.\n";

// --help, -h and --version as the first argument: the text on standard output, and no
// file touched. Every other first argument keeps its meaning.
bool AnswersAlone(const char* argument) {
    std::string text;
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        text = kUsage;
    } else if (std::strcmp(argument, "--version") == 0) {
        text = std::string("zorva ") + kZorvaVersion + " (" + (kOs2Build ? "OS/2" : "DOS") + " build)\n";
    } else {
        return false;
    }
    SysOpenClosedStandardStreams();
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write, told by the exit code
    if (SysWrite(1, text.data(), text.size()) != int64_t(text.size())) {
        const std::string error = "zorva: cannot write to standard output\n";
        SysWrite(2, error.data(), error.size());
        SysExitNow(1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && AnswersAlone(argv[1])) return 0;
    RunZorva(argc, argv);
}
