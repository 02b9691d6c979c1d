// zorva's command line as a Linux user types it: the options it knows answer and end, an
// option it does not know is refused before anything is looked at, and the DOS words keep
// their meaning (the first word picks the mode; any other starts the import run).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenario/tool_tree.h"

namespace {

using tooltree::Tree;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

enum class Outcome {
    kRefused,    // exit 64, one line on standard error, nothing on the screen or in a file
    kHelp,       // the usage on standard output, exit 0
    kVersion,    // the version on standard output, exit 0
    kImportRun,  // the import run: the group screen, after the backups
};

struct Case {
    std::vector<std::string> args;
    Outcome outcome;
    std::string err = "";  // what standard error holds (kRefused)
};

const Case kCases[] = {
    {{"--help"}, Outcome::kHelp},
    {{"-h"}, Outcome::kHelp},
    {{"/?"}, Outcome::kHelp},
    {{"/C", "--help"}, Outcome::kHelp},  // an option counts wherever it stands
    {{"--version"}, Outcome::kVersion},
    {{"x", "--version"}, Outcome::kVersion},
    {{"--verison"}, Outcome::kRefused, "\"--verison\" is not an option; did you mean \"--version\"?"},
    {{"--HELP"}, Outcome::kRefused, "did you mean \"--help\"?"},
    {{"--vers"}, Outcome::kRefused, "did you mean \"--version\"?"},
    {{"-V"}, Outcome::kRefused, "\"-V\" is not an option; did you mean \"--version\" or \"/V\"?"},
    {{"-c"}, Outcome::kRefused, "did you mean \"/C\"?"},
    {{"-?"}, Outcome::kRefused, "did you mean \"--help\"?"},
    {{"-x"}, Outcome::kRefused, "\"-x\" is not an option; the options are --help (-h, /?) and --version"},
    {{"-"}, Outcome::kRefused, "\"-\" is not an option"},
    {{"--"}, Outcome::kRefused, "\"--\" is not an option"},
    {{"--frobnicate"}, Outcome::kRefused, "\"--frobnicate\" is not an option; the options are"},
    {{"/C", "--verison"}, Outcome::kRefused, "\"--verison\" is not an option"},
    {{"x", "-V"}, Outcome::kRefused, "\"-V\" is not an option"},
    {{"--help", "--bogus"}, Outcome::kRefused, "\"--bogus\" is not an option"},
    {{"--bogus\x1b[2J"}, Outcome::kRefused, "\"--bogus\\x1B[2J\" is not an option"},
    {{"/X"}, Outcome::kImportRun},
    {{"/CONFIG"}, Outcome::kImportRun},
    {{"C"}, Outcome::kImportRun},
    {{"x", "/V"}, Outcome::kImportRun},
    {{"x", "/?"}, Outcome::kImportRun},  // like every DOS word, "/?" counts only first
};

// The program's name as this build installs it.
std::string Zorva() { return fixtures::ThisBuildIsOs2() ? "zorva-os2" : "zorva"; }

std::string Shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

void Check(const Case& c) {
    SCOPED_TRACE("zorva " + Shown(c.args));
    Tree t;
    t.Write();
    const auto before = fixtures::TreeContents(t.dir.path(), {"zorva"});
    harness::RunOptions o = t.ZorvaOptions();
    o.args = c.args;
    o.stdoutToPipe = c.outcome != Outcome::kImportRun;
    o.stderrToPipe = true;
    o.timeoutMs = 20000;
    harness::Session s(o);
    if (c.outcome == Outcome::kImportRun) {
        ASSERT_TRUE(s.WaitFor("Which Group would you like to import?"));
        s.Press(harness::key::Enter);
        harness::ExitStatus end = s.WaitExit();
        EXPECT_EQ(end.code, 0) << s.Dump();
        EXPECT_EQ(t.Read("MAREAS.BAK"), t.Read("MAREAS.DAT"));
        EXPECT_FALSE(fixtures::Exists(t.Lock()));
        EXPECT_EQ(s.ModesNow(), s.ModesAtStart());
        return;
    }
    harness::ExitStatus end = s.WaitExit();
    ASSERT_TRUE(end.exited);
    switch (c.outcome) {
    case Outcome::kRefused:
        EXPECT_EQ(end.code, 64);
        {
            const std::string err = s.Stderr();
            EXPECT_TRUE(Has(err, c.err)) << err;
            // Named as this build's program is called, in the line and in its hint.
            EXPECT_EQ(err.rfind(Zorva() + ": \"", 0), 0u) << err;
            if (Has(err, "lists them")) { EXPECT_TRUE(Has(err, "(" + Zorva() + " --help lists them)")) << err; }
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_FALSE(Has(err, "\x1b")) << "a raw escape on standard error";
            EXPECT_EQ(s.Stdout(), "");
            break;
        }
    case Outcome::kHelp:
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(s.Stdout().rfind("Usage: " + Zorva() + " [/C | /V]\n", 0), 0u) << s.Stdout();
        EXPECT_TRUE(Has(s.Stdout(), "\n  " + Zorva() + " /C ")) << s.Stdout();
        EXPECT_TRUE(Has(s.Stdout(), "(man " + Zorva() + ")")) << s.Stdout();
        EXPECT_TRUE(Has(s.Stdout(),
                        std::string(fixtures::ThisBuildIsOs2() ? "zorva-tool-os2" : "zorva-tool") + " drives --export"))
            << s.Stdout();
        if (fixtures::ThisBuildIsOs2()) { EXPECT_FALSE(Has(s.Stdout(), "zorva ")) << s.Stdout(); }
        EXPECT_EQ(s.Stderr(), "");
        break;
    case Outcome::kVersion:
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(s.Stdout(),
                  std::string("zorva 1.02 (") + (fixtures::ThisBuildIsOs2() ? "OS/2" : "DOS") + " build)\n");
        EXPECT_EQ(s.Stderr(), "");
        break;
    case Outcome::kImportRun: break;
    }
    // Answered or refused before the screen: the terminal untouched, no file written.
    EXPECT_EQ(s.RawOutput(), "");
    EXPECT_EQ(s.ModesNow(), s.ModesAtStart());
    EXPECT_EQ(fixtures::TreeContents(t.dir.path(), {"zorva"}), before) << "files changed";
}

TEST(ShellCommandLine, OptionsAnswerOrAreRefusedAndDosWordsKeepTheirMeaning) {
    for (const Case& c : kCases) Check(c);
}

// Without a ZORVA.DAT and without a terminal the answers and refusals are the same: they
// need neither, and a refused option never reaches the first-run setup.
TEST(ShellCommandLine, AnswersNeedNoDefaultsFileAndNoTerminal) {
    fixtures::TempDir dir;
    for (const char* argument : {"--help", "-h", "/?", "--version", "--helpme"}) {
        SCOPED_TRACE(argument);
        harness::RunOptions o;
        o.programDir = dir.path();
        o.args = {argument};
        o.noTerminal = true;
        harness::Session s(o);
        harness::ExitStatus end = s.WaitExit();
        const bool refused = std::string(argument) == "--helpme";
        EXPECT_EQ(end.code, refused ? 64 : 0) << s.Stderr();
        EXPECT_EQ(s.Stdout().empty(), refused) << s.Stdout();
        EXPECT_EQ(s.Stderr().empty(), !refused) << s.Stderr();
        EXPECT_EQ(fixtures::TreeContents(dir.path(), {"zorva"}).size(), 0u);
    }
}

}  // namespace
