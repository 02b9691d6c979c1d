// One diagnosis, one code: a file's state (torn, short, empty, two host files, not a
// regular file, unreadable) is told in the same words by every command that meets it,
// and ends plan, import, dump and undo with the same exit code; check lists it as an
// error (exit 1) in those words.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using tooltree::Tree;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr int kNotRun = -1;  // the command does not read the file in that state

struct StateCase {
    const char* what;
    std::function<void(Tree&)> setup;
    std::string file;   // the file the state is of, for dump (a host path below the tree)
    std::string words;  // what every command says of it
    int plan, import, dump, undoList;
    bool plainUser = false;  // run as a plain user (who may not read the file)
    bool unchanged = false;  // every command leaves the file byte for byte as it was
};

// zorva-tool on the tree, as root or as a plain user whose tree it is.
tooltree::ToolResult RunTool(const Tree& t, bool plain, std::vector<std::string> args) {
    if (!plain) return t.Tool(std::move(args));
    harness::RunOptions o;
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.programDir = t.dir / "PROG";
    o.args = {"--defaults", t.dir / "PROG/ZORVA.DAT"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())}};
    o.noTerminal = true;
    o.uid = o.gid = harness::kPlainUser;
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(30000);
    return {end.code, s.Stdout(), s.Stderr()};
}

void GiveTreeTo(const Tree& t, int uid) {
    chown(t.dir.path().c_str(), uid, uid);
    for (const auto& e : fs::recursive_directory_iterator(t.dir.path())) chown(e.path().c_str(), uid, uid);
}

TEST(ToolFileState, EachStateIsToldAlikeWithOneCodeByEveryCommand) {
    const std::string config = "TG/CONFIG.TG", mareas = "TG/DATA/MAREAS.DAT";
    std::vector<StateCase> cases = {
        {"a short CONFIG.TG", [](Tree& t) { fixtures::Truncate(t.dir / "TG/CONFIG.TG", 100); }, config,
         "100 bytes, shorter than the CONFIG.TG record of 8612 bytes", 65, 65, 65, 65},
        {"an empty CONFIG.TG", [](Tree& t) { fixtures::Truncate(t.dir / "TG/CONFIG.TG", 0); }, config,
         "empty: no CONFIG.TG record of 8612 bytes", 65, 65, 65, 65},
        {"a short ZORVA.DAT", [](Tree& t) { fixtures::Truncate(t.dir / "PROG/ZORVA.DAT", 100); }, "PROG/ZORVA.DAT",
         "100 bytes, shorter than the ZORVA.DAT record of " +
             std::to_string(fixtures::ZorvaDatSize(fixtures::ThisBuild())) + " bytes",
         65, 65, kNotRun, 65},
        {"an empty MAREAS.DAT", [](Tree& t) { fixtures::Truncate(t.Data("MAREAS.DAT"), 0); }, mareas,
         "empty: no MAREAS.DAT record of 380 bytes", 65, 65, 65, kNotRun},
        {"a MAREAS.DAT shorter than one record", [](Tree& t) { fixtures::Truncate(t.Data("MAREAS.DAT"), 100); }, mareas,
         "100 bytes, shorter than the MAREAS.DAT record of 380 bytes", 65, 65, 65, kNotRun},
        {"a torn MAREAS.DAT", [](Tree& t) { fixtures::Truncate(t.Data("MAREAS.DAT"), 5 * 380 + 100); }, mareas,
         "the last record is torn: 100 of 380 bytes at offset 1900", 0, 0, 0, kNotRun},
        {"a short NETWORK.DAT", [](Tree& t) { fixtures::Truncate(t.Data("NETWORK.DAT"), 100); }, "TG/DATA/NETWORK.DAT",
         "100 bytes, shorter than the NETWORK.DAT record of 1076 bytes", 65, 65, 65, kNotRun},
        {"a short FASTECHO.CFG", [](Tree& t) { fixtures::Truncate(t.dir / "FE/FASTECHO.CFG", 100); }, "FE/FASTECHO.CFG",
         "100 bytes, shorter than the FastEcho header of 4644 bytes", 65, 65, 65, kNotRun},
        {"two host files for MAREAS.DAT",
         [](Tree& t) { fixtures::WriteFile(t.dir / "TG/DATA/mareas.dat", t.Read("MAREAS.DAT")); }, "",
         "stands for 2 host files, ", 65, 65, kNotRun, 65},
        {"MAREAS.DAT a directory",
         [](Tree& t) {
             fs::remove(t.Data("MAREAS.DAT"));
             fs::create_directory(t.Data("MAREAS.DAT"));
         },
         mareas, "DOS error 5 (access denied), not a regular file", 74, 74, 74, 74},
        {"MAREAS.DAT unreadable", [](Tree& t) { chmod(t.Data("MAREAS.DAT").c_str(), 0); }, mareas,
         "DOS error 5 (access denied), Permission denied", 74, 74, 74, 74, true},
    };
    // Only the DOS build can tell the other build's file: the OS/2 build's record is longer.
    if (!fixtures::ThisBuildIsOs2())
        cases.push_back({"the OS/2 build's ZORVA.DAT",
                         [](Tree& t) {
                             fixtures::WriteFile(
                                 t.dir / "PROG/ZORVA.DAT",
                                 fixtures::ZorvaDatBytes(fixtures::SampleDefaults(), fixtures::Layout::Os2));
                         },
                         "PROG/ZORVA.DAT",
                         "762 bytes, the OS/2 build's ZORVA.DAT record (this build's is 410 bytes): "
                         "the builds cannot share one ZORVA.DAT; give each its own (a ZORVA_DEFAULTS or --defaults "
                         "of its own)",
                         65, 65, kNotRun, 65, false, true});
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.plainUser && geteuid() != 0) {
            std::printf("skipped \"%s\": a plain user's runs need the tests to run as root\n", c.what);
            continue;
        }
        auto fresh = [&c] {
            auto t = std::make_unique<Tree>();
            t->Write();
            EXPECT_EQ(t->Tool({"import", "A", "--yes"}).code, 0);  // backups for undo to list
            c.setup(*t);
            if (c.plainUser) GiveTreeTo(*t, harness::kPlainUser);
            return t;
        };
        struct Command {
            std::vector<std::string> args;
            int code;
        };
        std::vector<Command> commands = {{{"plan", "B"}, c.plan}, {{"import", "B", "--yes"}, c.import}};
        if (c.undoList != kNotRun) commands.push_back({{"undo", "--list"}, c.undoList});
        for (const Command& command : commands) {
            SCOPED_TRACE(command.args[0]);
            auto t = fresh();
            const Bytes before = c.unchanged ? fixtures::ReadFile(t->dir / c.file) : Bytes{};
            tooltree::ToolResult r = RunTool(*t, c.plainUser, command.args);
            EXPECT_EQ(r.code, command.code) << r.err;
            EXPECT_TRUE(Has(r.err, c.words)) << r.err;
            if (c.unchanged) { EXPECT_EQ(fixtures::ReadFile(t->dir / c.file), before); }
        }
        {
            SCOPED_TRACE("check");
            auto t = fresh();
            tooltree::ToolResult r = RunTool(*t, c.plainUser, {"check"});
            EXPECT_EQ(r.code, 1) << r.out << r.err;
            EXPECT_TRUE(Has(r.out, "error   ")) << r.out;
            EXPECT_TRUE(Has(r.out, c.words)) << r.out;
        }
        if (c.dump != kNotRun) {
            SCOPED_TRACE("dump");
            auto t = fresh();
            tooltree::ToolResult r = RunTool(*t, c.plainUser, {"dump", t->dir / c.file});
            EXPECT_EQ(r.code, c.dump) << r.err;
            EXPECT_TRUE(Has(r.err, c.words)) << r.err;
            // dump writes JSON only: a refusal is its error object, in the same words.
            if (c.dump != 0) {
                const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
                const bool error = j.is_object() && j.contains("error");
                EXPECT_TRUE(error) << r.out;
                if (error) {
                    EXPECT_EQ(j["error"]["exitCode"], c.dump) << r.out;
                    EXPECT_TRUE(Has(j["error"]["message"].get<std::string>(), c.words)) << r.out;
                }
            }
        }
    }
}

// A torn MAREAS.DAT is warned of by plan and import, with what the import does about it:
// its new areas are written from the end of the last whole record, over the torn one.
TEST(ToolFileState, ATornAreaFileIsWarnedOfAndWrittenOver) {
    Tree t;
    t.Write();
    const size_t whole = t.Read("MAREAS.DAT").size();
    fixtures::Truncate(t.Data("MAREAS.DAT"), long(whole + 100));
    const std::string warning = "zorva-tool: warning: C:\\TG\\DATA\\MAREAS.DAT (" + t.Data("MAREAS.DAT") +
                                "): the last record is torn: 100 of 380 bytes at offset " + std::to_string(whole) +
                                "; an import that adds areas writes them from offset " + std::to_string(whole) +
                                ", over the torn record (MAREAS.BAK keeps the file as it is)\n";
    tooltree::ToolResult plan = t.Tool({"plan", "A"});
    EXPECT_EQ(plan.code, 0);
    EXPECT_EQ(plan.err, warning);
    tooltree::ToolResult import = t.Tool({"import", "A", "--yes"});
    EXPECT_EQ(import.code, 0) << import.err;
    EXPECT_TRUE(Has(import.err, warning)) << import.err;
    EXPECT_EQ(t.Read("MAREAS.DAT").size() % 380, 0u);
    EXPECT_EQ(t.Read("MAREAS.BAK").size(), whole + 100);
}

// TGLOCK.1 is made after the backups: a semaphore path that names no directory (missing,
// or a file in its place) is found before anything changes. plan says an import would be
// refused, import and undo refuse with 66 and change nothing, check calls it an error.
TEST(ToolFileState, ASemaphorePathThatNamesNoDirectoryIsRefusedBeforeAnyChange) {
    const std::string refusal = "names no directory: make it, or give Telegard's semaphore path";
    for (bool fileInItsPlace : {false, true}) {
        SCOPED_TRACE(fileInItsPlace ? "a file in its place" : "missing");
        Tree t;
        t.Write();
        ASSERT_EQ(t.Tool({"import", "A", "--yes"}).code, 0);  // a run for undo to take back
        const fs::path sema = fs::path(t.Lock()).parent_path();
        fs::remove_all(sema);
        if (fileInItsPlace) fixtures::WriteText(sema, "not a directory\r\n");
        const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
        const Bytes mareasBak = t.Read("MAREAS.BAK"), mscanBak = t.Read("MSCAN.BAK");
        const size_t points = std::distance(fs::directory_iterator(t.Data("RESTORE")), fs::directory_iterator());

        tooltree::ToolResult plan = t.Tool({"plan", "B"});
        EXPECT_EQ(plan.code, 0) << plan.err;
        EXPECT_TRUE(Has(plan.out, "An import now would be refused: cannot create C:\\TG\\SEMA\\TGLOCK.1")) << plan.out;
        EXPECT_TRUE(Has(plan.out, refusal)) << plan.out;
        const nlohmann::json j = nlohmann::json::parse(t.Tool({"plan", "B", "--json"}).out, nullptr, false);
        EXPECT_TRUE(j.is_object() && j["lockFileRefused"].is_string()) << j;

        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"import", "B", "--yes"}, {"undo", "--yes"}}) {
            SCOPED_TRACE(args[0]);
            tooltree::ToolResult r = t.Tool(args);
            EXPECT_EQ(r.code, 66) << r.err;
            EXPECT_TRUE(Has(r.err, refusal) && Has(r.err, "nothing was changed")) << r.err;
            EXPECT_EQ(t.Read("MAREAS.DAT"), mareas);
            EXPECT_EQ(t.Read("MSCAN.DAT"), mscan);
            EXPECT_EQ(t.Read("MAREAS.BAK"), mareasBak);
            EXPECT_EQ(t.Read("MSCAN.BAK"), mscanBak);
            EXPECT_EQ(size_t(std::distance(fs::directory_iterator(t.Data("RESTORE")), fs::directory_iterator())),
                      points);
            EXPECT_FALSE(fixtures::Exists(t.Data("ZORVA.RUN")));
            EXPECT_FALSE(fixtures::Exists(t.Data("ZORVA.UND")));
        }
        tooltree::ToolResult check = t.Tool({"check"});
        EXPECT_EQ(check.code, 1) << check.out;
        EXPECT_TRUE(Has(check.out, "error   C:\\TG\\SEMA\\TGLOCK.1: cannot be made")) << check.out;
    }
}

}  // namespace
