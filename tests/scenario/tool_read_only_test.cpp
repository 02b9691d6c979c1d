// The commands that only read, run by a user who may read the BBS files but not write
// them: they open every file for reading only, create nothing (no lock file, no marker,
// no backup), and tell what a later import would be refused for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

namespace fs = std::filesystem;
using tooltree::Tree;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Everything readable by all, writable by root only.
void RootsToRead(const Tree& t) {
    chmod(t.dir.path().c_str(), 0755);
    for (const auto& e : fs::recursive_directory_iterator(t.dir.path()))
        chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
}

// zorva-tool as nobody, ZORVA.DAT named by ZORVA_DEFAULTS as a sysop account sets it.
tooltree::ToolResult AsReader(const Tree& t, std::vector<std::string> args) {
    harness::RunOptions o;
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.programDir = t.dir / "PROG";
    o.args = std::move(args);
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())},
             {"ZORVA_DEFAULTS", t.dir / "PROG/ZORVA.DAT"},
             {"HOME", t.dir.path()}};
    o.noTerminal = true;
    o.uid = o.gid = harness::kPlainUser;
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(30000);
    return {end.code, s.Stdout(), s.Stderr()};
}

const char* const kRefusedLine = "An import now would be refused: cannot write C:\\PROG\\ZORVA.DAT (";

// Each read-only command on the BBS as an import left it (backups, a restore point) and
// as a cut-off run left it (the marker), run by a user who may only read.
TEST(ToolReadOnly, ReadOnlyCommandsWorkForAUserWhoMayOnlyRead) {
    if (geteuid() != 0) GTEST_SKIP() << "a plain user's runs need the tests to run as root (setuid)";
    for (const bool cutOff : {false, true}) {
        SCOPED_TRACE(cutOff ? "a run cut off" : "after an import");
        Tree t;
        t.Write();
        const std::string conf = t.dir / "dosbox.conf";
        fixtures::WriteText(conf, "[autoexec]\nmount c \"" + t.dir.path() + "\"\n");
        ASSERT_EQ(t.Tool({"import", "A", "--yes"}).code, 0);
        ASSERT_EQ(t.Tool({"import", "B", "--yes"}).code, 0);  // a restore point of the first
        if (cutOff) fixtures::WriteText(t.Data("ZORVA.RUN"), "zorva-tool 1.02\n1 2 3\n");
        RootsToRead(t);
        const auto before = fixtures::TreeContents(t.dir.path(), {"zorva-tool"});

        struct Case {
            std::vector<std::string> args;
            int code;
            std::vector<std::string> out;
        } cases[] = {
            {{"plan", "C"}, 0, {"areas to import", cutOff ? "an earlier run did not finish" : kRefusedLine}},
            {{"check"},
             cutOff ? 1 : 0,
             {"this user may not write it, so an import would be refused: DOS error 5 (access denied), Permission denied"}},
            {{"dump", t.Data("MAREAS.DAT")}, 0, {"\"type\":\"mareas\""}},
            {{"dump", t.Data("MSCAN.DAT")}, 0, {"\"type\":\"mscan\""}},
            {{"dump", t.dir / "PROG/ZORVA.DAT"}, 0, {"\"type\":\"zorva\""}},
            {{"undo", "--list"}, 0, {"1 ", kRefusedLine}},
            {{"undo", "--list", "--json"},
             0,
             {"\"restorePoints\"", "\"notWritable\":[{\"file\":\"C:\\\\PROG\\\\ZORVA.DAT\""}},
            {{"drives", conf}, 0, {"C="}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
            tooltree::ToolResult r = AsReader(t, c.args);
            EXPECT_EQ(r.code, c.code) << r.out << r.err;
            for (const std::string& part : c.out) EXPECT_TRUE(Has(r.out, part)) << "no " << part << "\n" << r.out;
            EXPECT_FALSE(Has(r.err, "DOS error")) << r.err;
        }
        tooltree::ToolResult json = AsReader(t, {"plan", "C", "--json"});
        nlohmann::json j = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(j.is_object()) << json.out << json.err;
        ASSERT_GE(j["notWritable"].size(), 1u);
        EXPECT_EQ(j["notWritable"][0]["file"], "C:\\PROG\\ZORVA.DAT");
        EXPECT_EQ(j["notWritable"][0]["hostPath"], t.dir / "PROG/ZORVA.DAT");
        EXPECT_EQ(j["notWritable"][0]["reason"], "DOS error 5 (access denied), Permission denied");
        // Every place the import writes is named: the data directory among them.
        bool data = false;
        for (const auto& n : j["notWritable"]) data = data || n["hostPath"] == t.dir / "TG/DATA";
        EXPECT_TRUE(data) << j["notWritable"].dump();

        // Nothing was made or changed: no lock file, no marker, no backup, no restore point.
        EXPECT_EQ(fixtures::TreeContents(t.dir.path(), {"zorva-tool"}), before);

        // The import itself is refused, as plan said.
        EXPECT_EQ(AsReader(t, {"import", "C", "--yes"}).code, 74);
        EXPECT_EQ(fixtures::TreeContents(t.dir.path(), {"zorva-tool"}), before);
    }
}

// Another run holding the run lock is seen by a reader too, who takes nothing.
TEST(ToolReadOnly, AReaderSeesAnotherRunWithoutTakingTheLock) {
    if (geteuid() != 0) GTEST_SKIP() << "a plain user's runs need the tests to run as root (setuid)";
    Tree t;
    t.Write();
    RootsToRead(t);
    const int fd = open(t.Data("").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    tooltree::ToolResult plan = AsReader(t, {"plan", "C"});
    EXPECT_EQ(plan.code, 0) << plan.err;
    EXPECT_TRUE(Has(plan.out, "An import now would be refused: another run works on these files.")) << plan.out;
    close(fd);
}

// A file without a write bit is read-only even for root: plan and check read it, and say
// that the import would stop on it.
TEST(ToolReadOnly, ReadOnlyAttributeIsNoRefusalToReadersButIsNamedForTheImport) {
    Tree t;
    t.Write();
    fixtures::SetWritable(t.Data("MSCAN.DAT"), false);
    tooltree::ToolResult plan = t.Tool({"plan", "C"});
    EXPECT_EQ(plan.code, 0) << plan.err;
    EXPECT_TRUE(Has(plan.out, "An import now would be refused: cannot write C:\\TG\\DATA\\MSCAN.DAT (" +
                                  t.Data("MSCAN.DAT") +
                                  "): DOS error 5 (access denied), read-only (no write permission bit)."))
        << plan.out;
    tooltree::ToolResult check = t.Tool({"check"});
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_TRUE(Has(check.out, "warning C:\\TG\\DATA\\MSCAN.DAT: this user may not write it")) << check.out;
    tooltree::ToolResult import = t.Tool({"import", "C", "--yes"});
    EXPECT_EQ(import.code, 74);
    EXPECT_TRUE(Has(import.err, "read-only (no write permission bit)")) << import.err;
}

}  // namespace
