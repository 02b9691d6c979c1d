// zorva-tool's standard streams as scripts and shells hand them over: a full disk, a
// reader that went away, descriptors closed at the start. A failed write is exit 74 with
// one line on standard error, and import and undo still finish their work first. The
// question before a change is asked on the terminal whatever standard output is.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

using fixtures::Bytes;
using tooltree::Tree;

struct Ran {
    int code = -1;
    std::string out, err;
};

// A shell line with $TOOL (this build's zorva-tool, reading the tree's ZORVA.DAT), $DATA
// (the data directory) and ZORVA_DRIVES set, no terminal.
Ran Shell(const Tree& t, const std::string& line) {
    harness::RunOptions o;
    o.exe = "/bin/sh";
    o.copyExe = false;
    o.cwd = t.dir.path();
    o.args = {"-c", line};
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())},
             {"TOOL", harness::ToolExe() + " --defaults " + (t.dir / "PROG/ZORVA.DAT")},
             {"DATA", fixtures::DataPath(t.dir.path(), "")}};
    o.noTerminal = true;
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(60000);
    EXPECT_TRUE(end.exited) << line;
    return {end.code, s.Stdout(), s.Stderr()};
}

// zorva-tool from the tree's program directory with standard output's reader gone, or
// with some standard streams closed.
Ran Hostile(const Tree& t, std::vector<std::string> args, bool readerGone, std::vector<int> closed = {}) {
    harness::RunOptions o;
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.programDir = t.dir / "PROG";
    o.args = std::move(args);
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())}};
    o.noTerminal = true;
    o.stdoutReaderGone = readerGone;
    o.closedStreams = std::move(closed);
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(60000);
    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
    return {end.code, s.Stdout(), s.Stderr()};
}

// zorva-tool with its standard output in a pipe and the pseudo-terminal as the terminal
// it asks on.
harness::RunOptions AskingOnTheTerminal(const Tree& t, std::vector<std::string> args) {
    harness::RunOptions o = t.ZorvaOptions();
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.args = std::move(args);
    o.stdoutToPipe = true;
    return o;
}

// Every command that writes to standard output, into a full disk: exit 74 and one line
// that says so, whatever the command would have ended with.
TEST(ToolStreams, AFullDiskIsExit74WithOneLine) {
    Tree t;
    t.Write();
    const char* lines[] = {
        "$TOOL plan A >/dev/full",       "$TOOL plan A --json >/dev/full",
        "$TOOL check --json >/dev/full", "$TOOL dump \"$DATA/MAREAS.DAT\" >/dev/full",
        "$TOOL help >/dev/full",         "$TOOL --version >/dev/full",
        "$TOOL dump --help >/dev/full",  "$TOOL plan A --json --json=compact >/dev/full",
    };
    for (const char* line : lines) {
        Ran r = Shell(t, line);
        EXPECT_EQ(r.code, 74) << line << "\n" << r.err;
        EXPECT_EQ(r.err, "zorva-tool: cannot write to standard output: No space left on device\n") << line;
    }
    Ran zorva = Shell(t, harness::ZorvaExe() + " --help >/dev/full");
    EXPECT_EQ(zorva.code, 1) << zorva.err;
}

// A reader gone and descriptors closed at the start: the same exit code, never a signal,
// and nothing written into a file that took the descriptor's number.
TEST(ToolStreams, AReaderGoneOrAClosedDescriptorIsExit74) {
    Tree t;
    t.Write();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"plan", "A"}, {"plan", "A", "--json"}, {"check"}, {"help"}}) {
        Ran gone = Hostile(t, args, true);
        EXPECT_EQ(gone.code, 74) << args[0] << "\n" << gone.err;
        EXPECT_EQ(gone.err, "zorva-tool: cannot write to standard output: Broken pipe\n") << args[0];
        Ran closed = Hostile(t, args, false, {1});
        EXPECT_EQ(closed.code, 74) << args[0] << "\n" << closed.err;
        EXPECT_EQ(closed.err, "zorva-tool: cannot write to standard output: Bad file descriptor\n");
    }
    // Standard error closed: a message that cannot be given is a failed write too.
    EXPECT_EQ(Hostile(t, {"improt"}, false, {2}).code, 74);
    EXPECT_EQ(Hostile(t, {"plan", "A"}, false, {2}).code, 0);
    Ran quiet = Hostile(t, {"dump", t.Data("MISSING.DAT"), "--type", "nodes"}, false, {2});
    EXPECT_EQ(quiet.code, 74) << "the message of exit 66 could not be given";
}

// `zorva-tool import A --yes | head`: the reader goes away at the first line, the import
// still runs to its end (every area, the scan records, no marker, no TGLOCK.1), then 74.
// undo the same.
TEST(ToolStreams, ImportAndUndoFinishWhenTheReaderGoesAway) {
    Tree t;
    t.Write();
    const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
    Tree whole;
    whole.Write();
    ASSERT_EQ(whole.Tool({"import", "A", "--yes"}).code, 0);

    Ran import = Hostile(t, {"import", "A", "-y"}, true);
    EXPECT_EQ(import.code, 74) << import.err;
    EXPECT_NE(import.err.find("cannot write to standard output: Broken pipe"), std::string::npos) << import.err;
    EXPECT_EQ(t.Read("MAREAS.DAT").size(), whole.Read("MAREAS.DAT").size());
    EXPECT_EQ(t.Read("MSCAN.DAT"), whole.Read("MSCAN.DAT"));
    EXPECT_FALSE(fixtures::Exists(t.Data("ZORVA.RUN")));
    EXPECT_FALSE(fixtures::Exists(t.Lock()));

    Ran undo = Hostile(t, {"undo", "-y"}, true);
    EXPECT_EQ(undo.code, 74) << undo.err;
    EXPECT_EQ(t.Read("MAREAS.DAT"), mareas);
    EXPECT_EQ(t.Read("MSCAN.DAT"), mscan);
    EXPECT_FALSE(fixtures::Exists(t.Data("ZORVA.UND")));
    EXPECT_FALSE(fixtures::Exists(t.Lock()));
}

// A JSON document into a file that fills up is taken back out of it: the file holds what
// it held before, never a cut document.
TEST(ToolStreams, AJsonDocumentIsWholeOrNotBegun) {
    Tree t;
    t.Write();
    fixtures::WriteFile(t.dir / "log", Bytes{'o', 'l', 'd', '\n'});
    // A file size limit a little past the log: the document cannot be written whole.
    Ran r = Shell(t, "trap '' XFSZ; ulimit -f 1; $TOOL dump \"$DATA/MAREAS.DAT\" >>log");
    EXPECT_EQ(r.code, 74) << r.err;
    EXPECT_EQ(fixtures::ReadFile(t.dir / "log"), (Bytes{'o', 'l', 'd', '\n'}));
    Ran whole = Shell(t, "$TOOL dump \"$DATA/MAREAS.DAT\" >>log");
    EXPECT_EQ(whole.code, 0) << whole.err;
    Bytes log = fixtures::ReadFile(t.dir / "log");
    EXPECT_FALSE(nlohmann::json::parse(log.begin() + 4, log.end(), nullptr, false).is_discarded());
}

// import --json asked on the terminal: standard output holds the one document, answered
// no (the plan's, nothing changed) or yes (what was done), and every line for the person,
// the progress bar's too, goes to the terminal, none run on from the bar.
TEST(ToolStreams, AJsonImportAskedOnTheTerminalPrintsItsDocumentAlone) {
    for (const char* answer : {"n", "y"}) {
        Tree t;
        t.Write();
        const Bytes mareas = t.Read("MAREAS.DAT");
        harness::Session s(AskingOnTheTerminal(t, {"import", "a", "--json"}));
        ASSERT_TRUE(s.WaitFor("areas? [y/N]"));
        s.Press(std::string(answer) + "\r");
        EXPECT_EQ(s.WaitExit(30000).code, 0) << s.Dump();
        const nlohmann::json j = nlohmann::json::parse(s.Stdout(), nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << s.Stdout();
        EXPECT_EQ(j["command"], "import");
        if (std::string(answer) == "n") {
            EXPECT_TRUE(s.WaitFor("Nothing imported.")) << s.Dump();
            EXPECT_EQ(t.Read("MAREAS.DAT"), mareas);
            EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK")));
        } else {
            EXPECT_TRUE(s.WaitFor("Updating the scan records of MSCAN.DAT")) << s.Dump();
            EXPECT_FALSE(s.Contains("areasUpdating")) << s.Dump();
            EXPECT_EQ(t.Read("MAREAS.DAT").size(), mareas.size() + j["imported"].get<size_t>() * fixtures::kMAreaSize);
        }
        EXPECT_GT(j["imported"].get<int>(), 0) << s.Stdout();
    }
}

// import asks on the terminal with its output in a pipe (`| tee log`): the plan goes to
// the pipe, the question and the answer to the terminal. Ctrl-C at the question is exit
// 130 with nothing changed.
TEST(ToolStreams, TheQuestionIsAskedOnTheTerminalWhateverStandardOutputIs) {
    for (bool interrupt : {false, true}) {
        Tree t;
        t.Write();
        const Bytes mareas = t.Read("MAREAS.DAT");
        harness::Session s(AskingOnTheTerminal(t, {"import", "a"}));
        ASSERT_TRUE(s.WaitFor("areas? [y/N]"));
        if (interrupt) {
            s.Press(harness::key::CtrlC);
            harness::ExitStatus end = s.WaitExit(30000);
            EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
            EXPECT_EQ(end.code, 130) << s.Dump();
            EXPECT_TRUE(s.WaitFor("interrupted at the question; nothing changed"));
            EXPECT_EQ(t.Read("MAREAS.DAT"), mareas);
            EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK")));
            EXPECT_FALSE(fixtures::Exists(t.Lock()));
        } else {
            s.Press("y\r");
            EXPECT_EQ(s.WaitExit(30000).code, 0) << s.Dump();
            EXPECT_NE(s.Stdout().find("Imported"), std::string::npos) << s.Stdout();
            EXPECT_GT(t.Read("MAREAS.DAT").size(), mareas.size());
        }
        EXPECT_NE(s.Stdout().find("areas to import"), std::string::npos) << s.Stdout();
    }
}

}  // namespace
