// zorva-tool's entry: the table of commands, the command line, and the message that ends
// a failed file operation.
#include "tool/tool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <CLI/CLI.hpp>

#include "common/help_text.h"
#include "common/version.h"
#include "common/word_match.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/file_operation.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/syscalls.h"
#include "platform/system.h"
#include "tool/commands.h"

// Filled by the parse in RunZorvaTool, so a command may read it when it runs but not while it is
// being added.
ToolOptions toolOptions;

namespace {

// Declared ahead because the table below names it, while its definition needs the table through
// IsCommand.
void AddHelpCommand(CLI::App& app, CommandRun& run);

// The parser, IsCommand, the suggestions and the list in messages all read this table, so a
// command is added by one row. Its order is the order in which the commands are added and listed.
constexpr ToolCommand kCommands[] = {
    {"plan", AddPlanCommand}, {"import", AddImportCommand}, {"undo", AddUndoCommand}, {"check", AddCheckCommand},
    {"dump", AddDumpCommand}, {"drives", AddDrivesCommand}, {"help", AddHelpCommand},
};

// Every exit code and what it means for every command.
struct ExitCodeMeaning {
    int code;
    const char* meaning;
};
// The six blanks after a line break match CodeLine's head, two blanks and a code field of four, so
// that continued lines stand under the first.
constexpr ExitCodeMeaning kExitCodes[] = {
    {kExitOk, "done (also: nothing to import, nothing to undo)"},
    {kExitFindings, "check found an error"},
    {kExitAreaLimit, "the area limit stopped the import (what fitted is imported)"},
    {kExitUsage, kUsageWhenAsking},
    {kExitDataError,
     "a file's content refused (too-short area records, a damaged file,\n"
     "      backups that do not match, an earlier run cut off, two host\n"
     "      files for one DOS name)"},
    {kExitNoInput, "an input file missing"},
    {kExitIoError,
     "a file operation failed, or standard output or standard error\n"
     "      could not be written"},
    {kExitTempFail, "refused for now: a node is active, or another run works on the files"},
    {kExitInterrupted, "Ctrl-C at a question: nothing changed"},
};

// What a command that never asks means by 64; import and undo, which ask, give kUsageWhenAsking.
const char* GeneralMeaning(int code) {
    // Answered before the table is searched, because the table's entry for this code holds the
    // wording for commands that ask.
    if (code == kExitUsage) return "usage: the command line or ZORVA_DRIVES is wrong";
    for (const ExitCodeMeaning& e : kExitCodes)
        if (e.code == code) return e.meaning;
    return "";
}

std::string CodeLine(int code, const char* meaning) {
    // Two blanks, the longest int of 11 characters and the terminating zero make 14, so the buffer
    // holds any code.
    char head[16];
    std::snprintf(head, sizeof head, "  %-4d", code);
    return head + std::string(meaning) + "\n";
}

// A failed guarded operation: its message, then exit code 74.
[[noreturn]] void ToolFailure(int error, const Site&) {
    // Installed by RunZorvaTool as the handler of failed file operations. It is declared
    // [[noreturn]], so it has to leave through the exit below.
    ToolMessage(FileFailureText(error));
    ExitWithOutput(kExitIoError);
}

bool IsCommand(const std::string& word) {
    // The match is exact, capitals included: "Plan" is not a command.
    return std::any_of(std::begin(kCommands), std::end(kCommands),
                       [&](const ToolCommand& c) { return word == c.name; });
}

std::string CommandList() {
    std::string list;
    for (const ToolCommand& c : kCommands) list += (list.empty() ? "" : ", ") + std::string(c.name);
    return list;
}

// "improt": no command; the nearest one, when one is near.
int UnknownCommand(const std::string& word) {
    std::vector<const char*> names;
    for (const ToolCommand& c : kCommands) names.push_back(c.name);
    const char* best = NearestWord(word, names, 3);
    std::string text = "\"" + word + "\" is not a command";
    if (best != nullptr)
        text += "; did you mean \"" + std::string(best) + "\"?";
    else
        text += "; the commands are " + CommandList();
    // The code is returned rather than the program ended here, so that RunZorvaTool can pass it
    // through EndOutput and the help command can give it as its own result.
    ToolMessage(text + " (" + kToolProgram + " help lists them)");
    return kExitUsage;
}

// What the command line names before CLI11 reads it: the command (the first word that
// is neither an option nor --defaults' value) and whether --json is asked for.
struct FirstLook {
    std::string command;
    bool json = false;
    JsonLayout layout = JsonLayout::kAuto;
    std::string badLayout;  // --json=<word> that is no layout
};

// Changes `args` as well as reading them: the parse and UnknownOption later work on the rewritten
// words.
FirstLook LookAt(std::vector<std::string>& args) {
    FirstLook look;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string& a = args[i];
        if (a == "--json") {
            look.json = true;
        } else if (a.starts_with("--json=")) {
            // CLI11 takes --json as a flag only: the layout is read here.
            look.json = true;
            // Copied before `a` is overwritten below; 7 is the length of "--json=". An empty or
            // unknown word is not refused here but left for RunZorvaTool to report.
            const std::string word = a.substr(7);
            if (word == "compact")
                look.layout = JsonLayout::kCompact;
            else if (word == "pretty")
                look.layout = JsonLayout::kPretty;
            else
                look.badLayout = word;
            a = "--json";
        } else if (look.command.empty() && a == "--defaults") {
            // Skips the option's value: in "--defaults my.dat plan" the command is "plan", not
            // "my.dat". The form "--defaults=my.dat" is one word beginning with a dash and needs
            // no skip.
            ++i;
        } else if (look.command.empty() && !a.empty() && a[0] != '-') {
            // Only the first such word counts, so in "plan A" the "A" is left to the parser as the
            // group.
            look.command = a;
        }
    }
    return look;
}

// "--jsno": an option word that neither the command nor the program knows, with the
// nearest one they do know, when one is near. Empty when every option word is known.
std::string UnknownOption(const CLI::App& app, const std::string& command, const std::vector<std::string>& args) {
    std::vector<std::string> known;
    auto add = [&known](const CLI::App& from) {
        for (const CLI::Option* o : from.get_options()) {
            // CLI11 keeps the names without their dashes; they are put back to compare with the
            // words as typed.
            for (const std::string& l : o->get_lnames()) known.push_back("--" + l);
            for (const std::string& s : o->get_snames()) known.push_back("-" + s);
        }
    };
    add(app);
    // get_subcommand throws for a name it does not have, so RunZorvaTool must have refused unknown
    // commands before it calls this.
    if (!command.empty()) add(*app.get_subcommand(command));
    for (const std::string& a : args) {
        if (a.size() < 2 || a[0] != '-' || a == "--") continue;
        // "--from=x" is compared as "--from". Without an equals sign find gives npos and the whole
        // word is kept.
        const std::string word = a.substr(0, a.find('='));
        if (std::find(known.begin(), known.end(), word) != known.end()) continue;
        // The empty result makes the caller show CLI11's own message instead.
        if (word[1] != '-') return "";  // short ones are too near each other to guess from
        const std::string* best = nullptr;
        // A name must be at a distance of less than 3 to be suggested. Among equally near ones the
        // first stays, and the program's own options come before the command's.
        size_t distance = 3;
        for (const std::string& k : known) {
            const size_t d = EditDistance(word, k);
            if (d < distance) distance = d, best = &k;
        }
        std::string text = "\"" + word + "\" is not an option" + (command.empty() ? "" : " of " + command);
        if (best != nullptr) text += "; did you mean \"" + *best + "\"?";
        return text;
    }
    return "";
}

void AddHelpCommand(CLI::App& app, CommandRun& run) {
    auto topic = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand("help", "Show the help of zorva-tool, or of one command");
    cmd->add_option("COMMAND", *topic, "the command to tell about");
    cmd->callback([&app, &run, topic] {
        // Holds `app` by reference, which is good because RunZorvaTool calls the function while
        // its `app` still exists.
        run = [&app, topic]() -> int {
            if (topic->empty()) {
                // The program's own help: app.help() would tell this command's, as it is the one chosen.
                Print(WrapHelp(app.get_formatter()->make_help(&app, kToolProgram, CLI::AppFormatMode::Normal),
                               HelpWidth()));
                return kExitOk;
            }
            // Tested first, since get_subcommand below throws on a name it does not know.
            if (!IsCommand(*topic)) return UnknownCommand(*topic);
            Print(WrapHelp(app.get_subcommand(*topic)->help(kToolProgram), HelpWidth()));
            return kExitOk;
        };
    });
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const ToolCommand> ToolCommands() { return kCommands; }

std::string ExitCodesHelp(std::initializer_list<ExitCodeUse> codes) {
    std::string text = "Exit codes:\n";
    // A code given without a meaning, such as {kExitIoError} in the plan command, gets the general
    // one.
    for (const ExitCodeUse& use : codes)
        text += CodeLine(use.code, use.meaning != nullptr ? use.meaning : GeneralMeaning(use.code));
    // Takes off the last line break; the heading makes sure that the text is not empty.
    text.pop_back();
    return text;
}

std::string AllExitCodesHelp() {
    std::string text = "Exit codes:\n";
    for (const ExitCodeMeaning& e : kExitCodes) text += CodeLine(e.code, e.meaning);
    text.pop_back();
    return text;
}

void AddJsonFlag(CLI::App& command, bool& json, const char* what) {
    // CLI11 writes to `json` during the parse, so it must still exist then. The forms with a
    // layout do not reach this flag as typed: LookAt has already turned them into plain --json.
    command.add_flag("--json", json,
                     std::string(what) +
                         "; --json=compact or --json=pretty chooses the layout (pretty on a terminal, compact "
                         "otherwise)");
}

void AddYesFlag(CLI::App& command, bool& yes, const char* what) { command.add_flag("-y,--yes", yes, what); }

// Output and the failure handler are set up before anything can fail or print, and each return
// goes through EndOutput with the exit code.
int RunZorvaTool(int argc, char** argv) {
    StartOutput();
    SetProgramArguments(argc, argv);
    SetFailureHandler(ToolFailure);

    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked at before the parse, so that the JSON settings already hold for the messages about a
    // wrong command line.
    FirstLook look = LookAt(args);
    if (look.json) SetJsonOutput(look.command, look.layout);
    if (look.command == "dump") SetJsonOutput(look.command, look.layout);  // dump writes JSON only

    CLI::App app{
        "Imports FastEcho areas into a Telegard BBS without the screen: plans an import, runs it\n"
        "unattended, undoes it from the backups, checks the BBS, dumps its files as JSON and\n"
        "reads the drive map from a DOS emulator's configuration.",
        kToolProgram};
    app.set_version_flag("-V,--version",
                         std::string("zorva-tool ") + kZorvaVersion + " (" + (kOs2Build ? "OS/2" : "DOS") + " build)");
    app.add_option(
           "--defaults", toolOptions.defaultsFile,
           "ZORVA.DAT to read instead of the one zorva finds (ZORVA_DEFAULTS, beside the program, ~/.config/zorva/)")
        ->type_name("FILE")
        ->check([](const std::string& file) {
            return file.empty() ? std::string("--defaults needs a file name, not an empty one") : std::string();
        });
    // No command at all is let through here, so that the message further down can list the
    // commands.
    app.require_subcommand(0, 1);
    app.fallthrough();  // --defaults also after the command, as sysops type it
    app.footer(std::string("Commands: ") + kToolProgram + " help COMMAND (or COMMAND --help) tells each.\n" +
               AllExitCodesHelp());

    CommandRun run;
    for (const ToolCommand& c : kCommands) c.add(app, run);

    if (!look.badLayout.empty()) {
        ToolMessage("--json=" + look.badLayout + ": the layout is compact or pretty");
        return EndOutput(kExitUsage);
    }
    // Must stay before the parse: UnknownOption looks the command up and relies on its being
    // known.
    if (!look.command.empty() && !IsCommand(look.command)) return EndOutput(UnknownCommand(look.command));

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        // The callbacks run inside the parse but only store the command in `run`. The command
        // itself is called after the try block, so nothing it throws is taken for a parse error.
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports help and version as exceptions with exit code 0. The text is caught in a
        // stream so that it can be wrapped and go out through Print.
        if (e.get_exit_code() == 0) {  // --help, --version
            std::ostringstream text, errors;
            app.exit(e, text, errors);
            Print(WrapHelp(text.str(), HelpWidth()));
            return EndOutput(kExitOk);
        }
        // The tool's own text, with its suggestion, is preferred; CLI11's message serves for
        // errors other than an unknown long option.
        std::string what = UnknownOption(app, look.command, args);
        if (what.empty()) what = e.what();
        ToolMessage(what + " (" + kToolProgram + " " + (look.command.empty() ? "" : look.command + " ") +
                    "--help tells more)");
        return EndOutput(kExitUsage);
    }
    // Still empty when no subcommand was given, since only their callbacks set it.
    if (!run) {
        ToolMessage("a command is needed: " + CommandList() + " (" + kToolProgram + " help tells more)");
        return EndOutput(kExitUsage);
    }
    return EndOutput(run());
}
