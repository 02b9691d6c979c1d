// zorva's entry. The options a Linux user types are answered, or refused, before the
// screen starts and before any file is looked at; every other word is the DOS program's
// command line, of which the first word picks the mode.
#include <cctype>
#include <csignal>
#include <cstring>
#include <string>

#include "common/help_text.h"
#include "common/shown_text.h"
#include "common/version.h"
#include "common/word_match.h"
#include "platform/build_profile.h"
#include "platform/syscalls.h"
#include "shell/run_sequence.h"

namespace {

constexpr int kExitUsage = 64;

// The usage, naming this build's programs ("zorva-os2 /C" in the OS/2 build). Rows are
// written at 80 columns for the DOS build's names; WrapHelp re-flows them for longer names
// and for the terminal's width.
std::string UsageText() {
    const std::string zorva = kZorvaProgram;
    const std::string tool = kToolProgram;
    const size_t column = zorva.size() + 12;  // "  zorva --help" and 3 spaces
    auto row = [&](const std::string& words, const std::string& text) {
        const std::string head = "  " + zorva + words;
        return head + std::string(column - head.size(), ' ') + text + "\n";
    };
    const std::string more(column, ' ');
    return "Usage: " + zorva +
           " [/C | /V]\n"
           "Imports FastEcho's echomail and netmail areas into Telegard's MAREAS.DAT and\n"
           "MSCAN.DAT, on an 80x25 terminal.\n"
           "\n" +
           row("", "the import run: backups, node check, TGLOCK.1, the group screen") +
           row(" /C", "the defaults editor (ZORVA.DAT: ZORVA_DEFAULTS, else beside the") + more +
           "program, else ~/.config/zorva/; man " + zorva + " tells the order)\n" + row(" /V", "the credits screen") +
           row(" --help", "this text (also -h and /?); " + zorva + " --version: the version") +
           "\n"
           "Only the first word counts, in either case; any other is the import run. A word\n"
           "that begins with - is an option: one not listed here is refused (exit code 64).\n"
           "DOS paths are found through ZORVA_DRIVES (\"C=/srv/bbs/c;D=/srv/fido\"), as your\n"
           "DOS emulator mounts its drives; " +
           tool +
           " drives --export prints it. The exit\n"
           "codes are in the manual page (man " +
           zorva + "). " + tool +
           " runs the same import from\n"
           "scripts.\n";
}

constexpr const char* kOptions[] = {"--help", "-h", "--version"};

bool IsOption(const std::string& word) {
    for (const char* option : kOptions)
        if (word == option) return true;
    return false;
}

void WriteOrFail(int descriptor, const std::string& text) {
    SysOpenClosedStandardStreams();
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write, told by the exit code
    if (SysWrite(descriptor, text.data(), text.size()) != int64_t(text.size())) {
        if (descriptor == 1) {
            const std::string error = std::string(kZorvaProgram) + ": cannot write to standard output\n";
            SysWrite(2, error.data(), error.size());
        }
        SysExitNow(descriptor == 1 ? 1 : kExitUsage);
    }
}

// What the sysop most likely meant by an option zorva does not know, quoted; empty when
// nothing is near. A single letter after the dash is read as the DOS word or the option
// that it starts.
std::string Suggestion(const std::string& word) {
    std::string lower;
    for (char c : word) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() <= 2) {
        if (lower == "-v") return "\"--version\" or \"/V\"";
        if (lower == "-c") return "\"/C\"";
        if (lower == "-?") return "\"--help\"";
        return "";
    }
    for (const char* option : kOptions)
        if (std::strncmp(option, lower.c_str(), lower.size()) == 0) return "\"" + std::string(option) + "\"";
    const char* nearest = NearestWord(lower, kOptions, 3);
    return nearest != nullptr ? "\"" + std::string(nearest) + "\"" : "";
}

// A mistyped option must not start the import run, which writes backups: one line on
// standard error and exit code 64, before anything else happens.
[[noreturn]] void RefuseUnknownOption(const std::string& word) {
    const std::string zorva = kZorvaProgram;
    std::string text = zorva + ": \"" + ShownText(word) + "\" is not an option";
    const std::string suggestion = Suggestion(word);
    if (!suggestion.empty())
        text += "; did you mean " + suggestion + "? (" + zorva + " --help lists them)";
    else
        text += "; the options are --help (-h, /?) and --version, the modes /C and /V";
    WriteOrFail(2, text + "\n");
    SysExitNow(kExitUsage);
}

std::string VersionText() {
    return std::string("zorva ") + kZorvaVersion + " (" + (kOs2Build ? "OS/2" : "DOS") + " build)\n";
}

}  // namespace

int main(int argc, char** argv) {
    const char* answer = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] != '-') continue;
        if (!IsOption(word)) RefuseUnknownOption(word);
        if (answer == nullptr) answer = argv[i];
    }
    // "/?" is DOS's way to ask; as a mode word it counts only first.
    if (answer == nullptr && argc > 1 && std::strcmp(argv[1], "/?") == 0) answer = "--help";
    if (answer != nullptr) {
        WriteOrFail(1, std::strcmp(answer, "--version") == 0 ? VersionText() : WrapHelp(UsageText(), HelpWidth()));
        return 0;
    }
    RunZorva(argc, argv);
}
