// A BBS tree in a temporary directory (drive C), with this build's ZORVA.DAT in PROG/, on
// which zorva runs in a pseudo-terminal and zorva-tool as a command without a terminal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace tooltree {

struct ToolResult {
    int code = -1;
    std::string out, err;
};

struct Tree {
    fixtures::TempDir dir;
    fixtures::Bbs bbs;

    explicit Tree(fixtures::Bbs sample = fixtures::SampleBbs()) : bbs(std::move(sample)) {}
    void Write() {
        fixtures::WriteBbs(dir.path(), bbs);
        fixtures::WriteZorvaDat(dir / "PROG", fixtures::ThisBuild());
    }
    std::string Data(std::string_view name) const { return fixtures::DataPath(dir.path(), name); }
    std::string Lock() const { return fixtures::SemaPath(dir.path()) + "/TGLOCK.1"; }
    fixtures::Bytes Read(std::string_view name) const { return fixtures::ReadFile(Data(name)); }

    harness::RunOptions ZorvaOptions() const {
        harness::RunOptions o;
        o.programDir = dir / "PROG";
        o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}};
        return o;
    }

    // zorva's import run of one group, to its end.
    void Import(std::string_view group) {
        harness::Session s(ZorvaOptions());
        ASSERT_TRUE(s.WaitFor("Which Group would you like to import?"));
        s.Press(group);
        harness::ExitStatus end = s.WaitExit(60000);
        ASSERT_TRUE(end.exited);
        ASSERT_EQ(end.code, 0);
    }

    // zorva-tool with arguments, standard input /dev/null, its output captured.
    ToolResult Tool(std::vector<std::string> args) const {
        harness::RunOptions o;
        o.exe = harness::ToolExe();
        o.exeName = "zorva-tool";
        o.programDir = dir / "PROG";
        o.args = std::move(args);
        o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}};
        o.noTerminal = true;
        harness::Session s(o);
        harness::ExitStatus end = s.WaitExit(60000);
        EXPECT_TRUE(end.exited);
        return {end.code, s.Stdout(), s.Stderr()};
    }
};

}  // namespace tooltree
