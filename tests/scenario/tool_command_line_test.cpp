// The command lines of both programs as a new user types them: help, versions, mistyped
// commands, hostile arguments, and dump's FILE as a FIFO or a DOS path.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

using tooltree::Tree;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ToolCommandLine, HelpVersionsAndMistakes) {
    Tree t;
    t.Write();
    const std::string tool = fixtures::ThisBuildIsOs2() ? "zorva-tool-os2" : "zorva-tool";  // its name on PATH
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> out, err;  // parts each stream holds
        std::vector<std::string> notOut = {};
    } cases[] = {
        {{"help"}, 0, {"Commands:", "plan", "drives", "130 ", "74 "}, {}},
        {{"--help"}, 0, {"Exit codes:", "130 "}, {}},
        {{"help", "dump"}, 0, {tool + " dump", "--mscanrecsize", "Exit codes:"}, {}, {"75 ", "--yes"}},
        {{"dump", "--help"}, 0, {tool + " dump", "66  an input file missing"}, {}, {"75 ", "130 "}},
        {{"import", "-h"}, 0, {"-y,--yes", "130 ", "75 ", "give --yes"}, {}, {"  1   check"}},
        // A command that never asks does not tell the reader to give --yes.
        {{"check", "--help"}, 0, {"64  usage: the command line or ZORVA_DRIVES is wrong"}, {}, {"--yes"}},
        {{"plan", "--help"}, 0, {"Usage: " + tool + " plan"}, {}, {"--yes"}},
        {{"-V"}, 0, {"zorva-tool 1.02 ("}, {}},
        {{"--version"}, 0, {"zorva-tool 1.02 ("}, {}},
        {{}, 64, {}, {"a command is needed: plan, import, undo, check, dump, drives, help"}},
        {{"improt", "A"}, 64, {}, {"\"improt\" is not a command; did you mean \"import\"?"}},
        {{"help", "chek"}, 64, {}, {"did you mean \"check\"?"}},
        {{"frobnicate"}, 64, {}, {"the commands are plan, import"}},
        // A mistyped option gets the nearest one the command knows; one far from all, none.
        {{"plan", "A", "--jsno"}, 64, {}, {"\"--jsno\" is not an option of plan; did you mean \"--json\"?"}},
        {{"undo", "--lsit"}, 64, {}, {"did you mean \"--list\"?"}},
        {{"plan", "A", "--frobnicate"},
         64,
         {},
         {"\"--frobnicate\" is not an option of plan (" + tool + " plan --help"}},
        {{"--defaults", "", "plan", "A"}, 64, {}, {"--defaults needs a file name"}},
        {{"plan", "A", "--json=wide"}, 64, {"\"exitCode\":64"}, {"--json=wide: the layout is compact or pretty"}},
        // Control characters of an argument come back escaped, never raw to the terminal.
        {{"plan", "\x1b]2;owned\x07"}, 64, {}, {"\\x1B]2;owned\\x07"}, {}},
        {{"plan", "A", "--bogus\x1b[2J"}, 64, {}, {"--bogus\\x1B[2J"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--defaults", t.dir / "PROG/ZORVA.DAT"};
        if (!c.args.empty() && c.args[0] == "--defaults") args.clear();
        args.insert(args.end(), c.args.begin(), c.args.end());
        tooltree::ToolResult r = t.Tool(args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.out << r.err;
        for (const std::string& part : c.out) EXPECT_TRUE(Has(r.out, part)) << what << ": no " << part << "\n" << r.out;
        for (const std::string& part : c.notOut)
            EXPECT_FALSE(Has(r.out, part)) << what << ": " << part << "\n" << r.out;
        for (const std::string& part : c.err) EXPECT_TRUE(Has(r.err, part)) << what << ": no " << part << "\n" << r.err;
        EXPECT_FALSE(Has(r.err, "\x1b")) << what << ": a raw escape on standard error";
        if (c.code == 0) { EXPECT_EQ(r.err, "") << what; }
    }
    // --defaults after the command, as sysops type it, is the same as before it.
    tooltree::ToolResult before = t.Tool({"--defaults", t.dir / "PROG/ZORVA.DAT", "plan", "A"});
    tooltree::ToolResult after = t.Tool({"plan", "A", "--defaults", t.dir / "PROG/ZORVA.DAT"});
    EXPECT_EQ(before.code, 0) << before.err;
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
}

// dump opens only regular files (a FIFO would hold it for ever) and takes DOS paths as
// every command does; a DOS path that finds nothing names what was tried.
TEST(ToolCommandLine, DumpTakesRegularFilesByHostOrDosPath) {
    Tree t;
    t.Write();
    ASSERT_EQ(mkfifo((t.dir / "MAREAS.DAT").c_str(), 0644), 0);
    tooltree::ToolResult fifo = t.Tool({"dump", t.dir / "MAREAS.DAT"});
    EXPECT_EQ(fifo.code, 74) << fifo.err;
    EXPECT_TRUE(Has(fifo.err, "not a regular file")) << fifo.err;

    tooltree::ToolResult dos = t.Tool({"dump", "C:\\TG\\DATA\\mareas.dat"});
    EXPECT_EQ(dos.code, 0) << dos.err;
    nlohmann::json j = nlohmann::json::parse(dos.out, nullptr, false);
    EXPECT_EQ(j["type"], "mareas");
    EXPECT_EQ(j["records"], t.bbs.mareas.size());

    struct Case {
        std::string file;
        std::vector<std::string> parts;
    } missing[] = {
        {"C:\\TG\\DATA\\GONE\\MAREAS.DAT", {"not found", "host path " + t.dir / "TG/DATA/GONE/MAREAS.DAT"}},
        {"D:\\FE\\FASTECHO.CFG", {"drive D: is not mapped by ZORVA_DRIVES", "zorva-tool drives --export"}},
    };
    for (const Case& c : missing) {
        tooltree::ToolResult r = t.Tool({"dump", c.file});
        EXPECT_EQ(r.code, 66) << c.file << r.err;
        for (const std::string& part : c.parts) EXPECT_TRUE(Has(r.err, part)) << c.file << "\n" << r.err;
    }
}

}  // namespace

namespace {

// zorva on a file the drive map leaves out: before its report, a line that says what was
// tried and how to set ZORVA_DRIVES; the report and its exit code stay as they are.
TEST(ToolCommandLine, ZorvaSaysHowToSetTheDriveMapBeforeItsReport) {
    struct Case {
        const char* name;
        const char* configTg;
        bool unset;
        int code;
        const char* hint;
    } cases[] = {
        {"map unset", "C:\\TG\\CONFIG.TG", true, 3, "ZORVA_DRIVES is unset, so drive C: is the host's /"},
        {"drive not mapped", "D:\\TG\\CONFIG.TG", false, 3, "drive D: is not mapped by ZORVA_DRIVES"},
    };
    for (const Case& c : cases) {
        Tree t;
        t.Write();
        fixtures::ZorvaDefaults d = fixtures::SampleDefaults();
        d.configTgFile = c.configTg;
        fixtures::WriteZorvaDat(t.dir / "PROG", fixtures::ThisBuild(), d);
        harness::RunOptions o = t.ZorvaOptions();
        if (c.unset) {
            o.env.clear();
            o.unsetEnv = {"ZORVA_DRIVES"};
        }
        harness::Session s(o);
        harness::ExitStatus end = s.WaitExit(20000);
        EXPECT_EQ(end.code, c.code) << c.name << s.Dump();
        // The line wraps at column 80, as on DOS.
        std::string screen = s.ScreenText();
        std::erase(screen, '\n');
        EXPECT_TRUE(Has(screen, c.hint)) << c.name << s.Dump();
        EXPECT_TRUE(Has(screen, "eval \"$(zorva-tool drives --export)\"")) << c.name << s.Dump();
        EXPECT_TRUE(s.Contains(fixtures::ThisBuildIsOs2() ? "Runtime error 3 at" : "Runtime error 003 at"))
            << c.name << s.Dump();
    }
}

}  // namespace

namespace {

size_t Columns(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// plan's lines fit 80 columns, a long tag cut with "…"; --wide shows it whole; a skip
// says why in words.
TEST(ToolCommandLine, PlanRowsFitEightyColumnsAndSayWhyInWords) {
    Tree t;
    t.Write();
    tooltree::ToolResult narrow = t.Tool({"plan", "A"});
    ASSERT_EQ(narrow.code, 0) << narrow.err;
    size_t at = 0;
    for (size_t end; (end = narrow.out.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(Columns(narrow.out.substr(at, end - at)), 80u) << narrow.out.substr(at, end - at);
    EXPECT_TRUE(Has(narrow.out, "FN_GARDENING_AND_ALLOTM\u2026 import")) << narrow.out;
    EXPECT_TRUE(Has(narrow.out, "format 0 (Hudson) is not imported")) << narrow.out;
    // The rows say the outcome in words; JSON keeps its camelCase word.
    EXPECT_TRUE(Has(narrow.out, " not taken     format 0 (Hudson) is not imported")) << narrow.out;
    EXPECT_FALSE(Has(narrow.out, "notTaken")) << narrow.out;

    tooltree::ToolResult wide = t.Tool({"plan", "A", "--wide"});
    EXPECT_TRUE(Has(wide.out, "FN_GARDENING_AND_ALLOTMENT_GROWERS_WORLDWIDE_NETWORK import")) << wide.out;
    nlohmann::json j = nlohmann::json::parse(t.Tool({"plan", "A", "--json"}).out);
    bool camelCase = false;
    for (const nlohmann::json& a : j["areas"]) {
        EXPECT_EQ(a["reason"].is_null(), a["outcome"] == "import") << a;
        camelCase = camelCase || a["outcome"] == "notTaken";
    }
    EXPECT_TRUE(camelCase) << j.dump();
}

// The help is wrapped to the terminal's width: COLUMNS when it is set, else 80. A row
// continued keeps its text's column, and no word is lost on the way.
TEST(ToolCommandLine, HelpIsWrappedToTheWidth) {
    auto help = [](const std::vector<std::string>& args, const char* columns) {
        harness::RunOptions o;
        const bool zorva = args[0] == "zorva";  // zorva's own help, else zorva-tool's
        o.exe = zorva ? harness::ZorvaExe() : harness::ToolExe();
        o.args = zorva ? std::vector<std::string>(args.begin() + 1, args.end()) : args;
        if (columns != nullptr)
            o.env = {{"COLUMNS", columns}};
        else
            o.unsetEnv = {"COLUMNS"};
        o.noTerminal = true;
        harness::Session s(o);
        EXPECT_EQ(s.WaitExit(60000).code, 0);
        return s.Stdout();
    };
    auto words = [](const std::string& text) {
        std::istringstream in(text);
        std::vector<std::string> all;
        for (std::string w; in >> w;) all.push_back(w);
        return all;
    };
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"zorva", "--help"},
                                                                                      {"--help"},
                                                                                      {"plan", "--help"},
                                                                                      {"import", "--help"},
                                                                                      {"undo", "--help"},
                                                                                      {"drives", "--help"}}) {
        const std::string wide = help(args, "1000");
        for (const auto& [columns, width] : {std::pair<const char*, size_t>{nullptr, 80}, {"60", 60}, {"abc", 80}}) {
            const std::string text = help(args, columns);
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                EXPECT_LE(line.size(), width) << args[0] << " COLUMNS=" << (columns ? columns : "unset") << ":\n"
                                              << line;
            EXPECT_EQ(words(text), words(wide)) << args[0] << " COLUMNS=" << (columns ? columns : "unset");
        }
    }
    // Narrower than the options' text column, every option still begins a line of its own.
    for (const char* command : {"plan", "undo", "dump"}) {
        const std::string narrow = "\n" + help({command, "--help"}, "40");
        std::istringstream in(help({command, "--help"}, "1000"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("  -", 0) != 0) continue;
            const std::string name = line.substr(0, line.find_first_of(" ,", 3));
            EXPECT_NE(narrow.find("\n" + name), std::string::npos) << command << " COLUMNS=40:" << narrow;
        }
    }
    // An option's text goes on under its column.
    EXPECT_NE(help({"plan", "--help"}, "60")
                  .find("  --json                      print one JSON object instead\n"
                        "                              of lines;"),
              std::string::npos);
}

}  // namespace
