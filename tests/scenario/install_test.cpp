// The installed layout as a sysop gets it from `cmake --install`: both builds on PATH
// through PREFIX/bin, each with its own ZORVA.DAT, stripped, with manual pages, the shell
// completion (completion_test.cpp asks the shells) and the systemd units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/tool_tree.h"

namespace {

// An install or a build step may take a while on a busy machine.
harness::Ran RunProgram(const std::string& exe, std::vector<std::string> args,
                        std::vector<std::pair<std::string, std::string>> env = {}) {
    return harness::RunToEnd(exe, std::move(args), std::move(env), 120000);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Install, BothBuildsOnPathEachWithItsOwnZorvaDat) {
    fixtures::TempDir prefix;
    harness::Ran install =
        RunProgram("/bin/sh", {"-c", "cmake --install \"$0\" --prefix \"$1\"", ZORVA_BINARY_DIR, prefix.path()});
    ASSERT_EQ(install.code, 0) << install.out << install.err;

    struct Program {
        const char* link;
        const char* file;
        const char* version;
    } programs[] = {
        {"bin/zorva", "dos/zorva", "zorva 1.02 (DOS build)"},
        {"bin/zorva-tool", "dos/zorva-tool", "zorva-tool 1.02 (DOS build)"},
        {"bin/zorva-os2", "os2/zorva", "zorva 1.02 (OS/2 build)"},
        {"bin/zorva-tool-os2", "os2/zorva-tool", "zorva-tool 1.02 (OS/2 build)"},
    };
    for (const Program& p : programs) {
        harness::Ran version = RunProgram(prefix / p.link, {"--version"});
        EXPECT_EQ(version.code, 0) << p.link << version.err;
        EXPECT_EQ(version.out, std::string(p.version) + "\n") << p.link;
        harness::Ran symbols =
            RunProgram("/bin/sh", {"-c", "readelf -S \"$0\" | grep -c '\\.symtab'", prefix / p.file});
        EXPECT_EQ(symbols.out, "0\n") << p.file << " is not stripped";
    }
    for (const char* file :
         {"share/man/man1/zorva.1", "share/man/man1/zorva-tool.1", "share/doc/zorva/zorva-tool.schema.json",
          "share/bash-completion/completions/zorva-tool", "share/bash-completion/completions/zorva-tool-os2",
          "share/bash-completion/completions/zorva-os2", "share/zsh/site-functions/_zorva",
          "share/fish/vendor_completions.d/zorva-tool-os2.fish", "lib/systemd/user/zorva-import@.path",
          "lib/systemd/user/zorva-import@.service"})
        EXPECT_TRUE(fixtures::Exists(prefix / file)) << file;

    // Run from PATH, each build reads the ZORVA.DAT of its own directory.
    tooltree::Tree t;
    t.Write();
    fixtures::WriteZorvaDat(prefix / "dos", fixtures::Layout::Dos);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", prefix / "bin" + ":/usr/bin:/bin"}, {"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())}};
    harness::Ran plan = RunProgram("/bin/sh", {"-c", "cd / && zorva-tool plan A"}, env);
    EXPECT_EQ(plan.code, 0) << plan.err;
    EXPECT_TRUE(Has(plan.out, "areas to import")) << plan.out;
    harness::Ran os2 = RunProgram("/bin/sh", {"-c", "cd / && zorva-tool-os2 plan A"}, env);
    EXPECT_EQ(os2.code, 66) << os2.err;
    EXPECT_TRUE(Has(os2.err, prefix / "os2/ZORVA.DAT")) << os2.err;
}

// cmake --build BUILD --target uninstall takes away every file and link the install laid
// out, and the directories of ours it leaves empty; a ZORVA.DAT the sysop made stays.
TEST(Install, UninstallRemovesWhatTheInstallLaidOut) {
    fixtures::TempDir prefix;
    harness::Ran install =
        RunProgram("/bin/sh", {"-c", "cmake --install \"$0\" --prefix \"$1\"", ZORVA_BINARY_DIR, prefix.path()});
    ASSERT_EQ(install.code, 0) << install.out << install.err;
    ASSERT_TRUE(fixtures::Exists(prefix / "bin/zorva-tool-os2"));
    fixtures::WriteZorvaDat(prefix / "os2", fixtures::Layout::Os2);
    harness::Ran uninstall = RunProgram("/bin/sh", {"-c", "cmake --build \"$0\" --target uninstall", ZORVA_BINARY_DIR});
    ASSERT_EQ(uninstall.code, 0) << uninstall.out << uninstall.err;
    harness::Ran left = RunProgram("/bin/sh", {"-c", "cd \"$0\" && find . -mindepth 1 | sort", prefix.path()});
    EXPECT_EQ(left.out,
              "./bin\n./lib\n./lib/systemd\n./lib/systemd/user\n./os2\n./os2/ZORVA.DAT\n./share\n"
              "./share/bash-completion\n./share/bash-completion/completions\n./share/doc\n./share/fish\n"
              "./share/fish/vendor_completions.d\n./share/man\n./share/man/man1\n./share/zsh\n"
              "./share/zsh/site-functions\n");
}

}  // namespace
