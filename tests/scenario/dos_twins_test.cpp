// Two host files for one DOS name (MAREAS.DAT and mareas.dat): DOS, and so Telegard in
// the emulator, sees only one of them. Every program refuses before anything changes,
// naming both, and check reports them as an error.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"
#include "tool_tree.h"

namespace fs = std::filesystem;

namespace {

// Every Telegard and FastEcho file of the tree (the program's directory aside), with a
// digest of its bytes: short to print when one differs.
std::map<std::string, size_t> Files(const std::string& root) {
    std::map<std::string, size_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || path.starts_with(root + "/PROG/")) continue;
        fixtures::Bytes b = fixtures::ReadFile(path);
        files[path] = std::hash<std::string>{}(std::string(b.begin(), b.end()));
    }
    return files;
}

TEST(Twins, RefusedBeforeAnythingChangesAndNamedByCheck) {
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT"}) {
        SCOPED_TRACE(name);
        tooltree::Tree tree;
        tree.Write();
        std::string lower = name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        fixtures::WriteFile(tree.Data(lower), fixtures::Pattern(100, 7));
        const std::string upperHost = tree.Data(name), lowerHost = tree.Data(lower);
        const auto before = Files(tree.dir.path());

        {
            harness::Session s(tree.ZorvaOptions());
            harness::ExitStatus end = s.WaitExit(60000);
            EXPECT_TRUE(end.exited);
            EXPECT_EQ(end.code, 5);
            char report[40];
            std::snprintf(report, sizeof report,
                          fixtures::ThisBuildIsOs2() ? "Runtime error %d at " : "Runtime error %03d at ", 5);
            EXPECT_TRUE(s.Contains(report)) << s.Dump();
            EXPECT_FALSE(s.Contains("Copying")) << s.Dump();
            EXPECT_EQ(s.ModesNow(), s.ModesAtStart());
        }
        EXPECT_EQ(Files(tree.dir.path()), before);

        for (std::vector<std::string> args :
             {std::vector<std::string>{"import", "all", "--yes"}, std::vector<std::string>{"plan", "all"},
              std::vector<std::string>{"undo", "--yes"}}) {
            tooltree::ToolResult r = tree.Tool(args);
            EXPECT_EQ(r.code, 65) << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find(upperHost), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(lowerHost), std::string::npos) << r.err;
            EXPECT_EQ(Files(tree.dir.path()), before) << args[0];
        }

        tooltree::ToolResult check = tree.Tool({"check"});
        EXPECT_EQ(check.code, 1) << check.out;
        size_t line = check.out.find(std::string("error   C:\\TG\\DATA\\") + name + ": stands for 2 host files");
        ASSERT_NE(line, std::string::npos) << check.out;
        std::string finding = check.out.substr(line, check.out.find('\n', line) - line);
        EXPECT_NE(finding.find(upperHost), std::string::npos) << finding;
        EXPECT_NE(finding.find(lowerHost), std::string::npos) << finding;
    }
}

}  // namespace
