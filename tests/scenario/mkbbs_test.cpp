// tools/mkbbs, which the demo, the package test and the units' test call: it answers --help,
// refuses what it does not know with 64 and writes nothing then, and writes the sample BBS
// for a directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

struct Case {
    std::vector<std::string> args;  // "@" stands for the scratch directory
    int code;
    std::string out, err;  // what each stream begins with ("" when it is empty)
};

TEST(Mkbbs, AnswersHelpRefusesUnknownWordsAndWritesTheSample) {
    if (fixtures::ThisBuildIsOs2()) GTEST_SKIP() << "one mkbbs serves both builds";
    const Case cases[] = {
        {{"--help"}, 0, "usage: mkbbs DIR [dos|os2 [SEED]]\n", ""},
        {{"-h"}, 0, "usage: mkbbs DIR [dos|os2 [SEED]]\n", ""},
        {{"--frobnicate"}, 64, "", "mkbbs: \"--frobnicate\" is not an option"},
        {{"@", "-x"}, 64, "", "mkbbs: \"-x\" is not an option"},
        {{"@", "dos", "--help"}, 64, "", "mkbbs: \"--help\" is not an option"},
        {{}, 64, "", "usage: mkbbs DIR"},
        {{"@", "win"}, 64, "", "usage: mkbbs DIR"},
        {{"@", "dos", "12x"}, 64, "", "usage: mkbbs DIR"},
        {{"@", "dos"}, 0, "wrote ", ""},
    };
    for (const Case& c : cases) {
        fixtures::TempDir cwd;
        harness::RunOptions o;
        o.exe = ZORVA_BINARY_DIR "/tools/mkbbs";
        o.copyExe = false;
        o.cwd = cwd.path();
        o.noTerminal = true;
        std::string shown;
        for (const std::string& a : c.args) {
            o.args.push_back(a == "@" ? cwd.path() + "/bbs" : a);
            shown += " " + a;
        }
        SCOPED_TRACE("mkbbs" + shown);
        harness::Session s(o);
        const harness::ExitStatus end = s.WaitExit(20000);
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.code, c.code) << s.Stderr();
        EXPECT_EQ(s.Stdout().rfind(c.out, 0), 0u) << s.Stdout();
        EXPECT_EQ(c.out.empty(), s.Stdout().empty()) << s.Stdout();
        EXPECT_EQ(s.Stderr().rfind(c.err, 0), 0u) << s.Stderr();
        EXPECT_EQ(c.err.empty(), s.Stderr().empty()) << s.Stderr();
        // Nothing beside the sample's own directory, and that one only when it was written.
        const auto written = fixtures::TreeContents(cwd.path(), {});
        if (c.code == 0 && c.out == "wrote ") {
            EXPECT_TRUE(fixtures::Exists(cwd.path() + "/bbs/ZORVA.DAT"));
            EXPECT_TRUE(fixtures::Exists(fixtures::DataPath(cwd.path() + "/bbs", "MAREAS.DAT")));
        } else {
            EXPECT_TRUE(written.empty()) << "files written";
        }
    }
}

}  // namespace
