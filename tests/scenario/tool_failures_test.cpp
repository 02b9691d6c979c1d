// zorva-tool's failures name their file: the DOS and the host path, the operation and
// the cause, with exit code 74 for a file that is there but cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "scenario/tool_tree.h"

namespace {

using tooltree::Tree;

// The DOS path of a file below the tree (drive C).
std::string DosPathOf(const Tree& t, const std::string& host) {
    std::string dos = "C:" + host.substr(t.dir.path().size());
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

struct Stand {
    const char* name;
    bool fifo;  // a FIFO in the file's place, otherwise a directory
};

// A directory or a FIFO where an input file should be is no file to open (error 5),
// in plan and in import alike, never "not found".
TEST(ToolFailures, NonRegularInputIsAccessDeniedNamingIt) {
    const char* files[] = {"CONFIG.TG", "FASTECHO.CFG", "NETWORK.DAT", "NODES.DAT", "MAREAS.DAT", "MSCAN.DAT"};
    for (const char* name : files) {
        for (bool fifo : {false, true}) {
            for (const char* command : {"plan", "import"}) {
                SCOPED_TRACE(std::string(name) + (fifo ? " as a FIFO, " : " as a directory, ") + command);
                Tree t;
                t.Write();
                std::string host = std::string(name) == "CONFIG.TG"      ? fixtures::ConfigTgPath(t.dir.path())
                                   : std::string(name) == "FASTECHO.CFG" ? fixtures::FastEchoPath(t.dir.path())
                                                                         : t.Data(name);
                std::filesystem::remove(host);
                if (fifo)
                    ASSERT_EQ(mkfifo(host.c_str(), 0644), 0);
                else
                    std::filesystem::create_directory(host);
                std::vector<std::string> args = {command, "E"};
                if (std::string(command) == "import") args.push_back("--yes");
                tooltree::ToolResult r = t.Tool(args);
                EXPECT_EQ(r.code, 74) << r.err;
                EXPECT_NE(r.err.find("cannot open " + DosPathOf(t, host) + " (" + host +
                                     "): DOS error 5 (access denied), not a regular file"),
                          std::string::npos)
                    << r.err;
                EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
            }
        }
    }
}

// MSCAN.DAT read-only: import refuses before its first backup, after an import that
// made a pair; the pair and the restore points stay, nothing is left half-made.
TEST(ToolFailures, ReadOnlyScanFileChangesNothing) {
    Tree t;
    t.Write();
    ASSERT_EQ(t.Tool({"import", "E", "--yes"}).code, 0);
    auto snapshot = [&] {
        std::map<std::string, fixtures::Bytes> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(t.Data("")))
            if (entry.is_regular_file()) files[entry.path().string()] = fixtures::ReadFile(entry.path().string());
        return files;
    };
    const auto before = snapshot();
    ASSERT_EQ(chmod(t.Data("MSCAN.DAT").c_str(), 0444), 0);
    tooltree::ToolResult r = t.Tool({"import", "A", "--yes"});
    EXPECT_EQ(r.code, 74);
    EXPECT_NE(r.err.find("cannot open " + DosPathOf(t, t.Data("MSCAN.DAT"))), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(fixtures::Exists(t.Lock()));
}

// ZORVA.DAT that is there but may not be opened is named with its cause, not sent to
// a first run; only a missing one is "not found" (66). A read-only one stops the import,
// which opens it as zorva does, not the plan, which only reads.
TEST(ToolFailures, ZorvaDatRefusedSaysWhy) {
    Tree t;
    t.Write();
    const std::string zorva = t.dir / "PROG/ZORVA.DAT";
    ASSERT_EQ(chmod(zorva.c_str(), 0444), 0);
    tooltree::ToolResult r = t.Tool({"plan", "E"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("An import now would be refused: cannot write " + DosPathOf(t, zorva) + " (" + zorva +
                         "): DOS error 5 (access denied), read-only (no write permission bit)."),
              std::string::npos)
        << r.out;
    r = t.Tool({"import", "E", "--yes"});
    EXPECT_EQ(r.code, 74);
    EXPECT_NE(r.err.find("zorva-tool: cannot open " + DosPathOf(t, zorva) + " (" + zorva +
                         "): DOS error 5 (access denied), read-only (no write permission bit)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("run zorva once"), std::string::npos) << r.err;

    std::filesystem::remove(zorva);
    std::filesystem::create_directory(zorva);
    r = t.Tool({"plan", "E"});
    EXPECT_EQ(r.code, 74);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;

    std::filesystem::remove(zorva);
    r = t.Tool({"plan", "E"});
    EXPECT_EQ(r.code, 66);
    const std::string program = fixtures::ThisBuildIsOs2() ? "zorva-os2" : "zorva";  // this build's zorva on PATH
    EXPECT_NE(r.err.find("ZORVA.DAT not found: " + zorva + " (run " + program + " once to make it"), std::string::npos)
        << r.err;
}

// A data directory the user may not enter is a permission problem, said as one, in plan
// and in check; never "not found". Run as an ordinary user (nobody, when the tests run
// as root), since root passes every permission.
TEST(ToolFailures, APermissionProblemSaysPermission) {
    const bool root = geteuid() == 0;
    if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv to run as another user";
    Tree t;
    t.Write();
    std::filesystem::permissions(t.dir.path(), std::filesystem::perms::all);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(t.dir.path()))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
    const std::string data = t.Data("");
    ASSERT_EQ(chmod(data.c_str(), 0), 0);
    auto run = [&](std::vector<std::string> args) {
        harness::RunOptions o;
        o.exe = root ? "/usr/bin/setpriv" : harness::ToolExe();
        o.copyExe = false;
        o.args = {"--defaults", t.dir / "PROG/ZORVA.DAT"};
        if (root)
            o.args.insert(o.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", harness::ToolExe()});
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())}};
        o.noTerminal = true;
        harness::Session s(o);
        harness::ExitStatus end = s.WaitExit(30000);
        return tooltree::ToolResult{end.code, s.Stdout(), s.Stderr()};
    };
    tooltree::ToolResult plan = run({"plan", "E"});
    EXPECT_EQ(plan.code, 74);
    EXPECT_NE(plan.err.find("DOS error 5 (access denied), Permission denied"), std::string::npos) << plan.err;
    EXPECT_EQ(plan.err.find("not found"), std::string::npos) << plan.err;

    tooltree::ToolResult check = run({"check"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("C:\\TG\\DATA\\MAREAS.DAT: cannot open"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Permission denied"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("not found"), std::string::npos) << check.out;
    chmod(data.c_str(), 0755);
}

}  // namespace
