// The installed layout as a sysop gets it from `cmake --install`: both builds on PATH
// through PREFIX/bin, each with its own ZORVA.DAT, stripped, with manual pages and the
// shell completion, which is loaded in bash and fish as they load it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/tool_tree.h"

namespace {

struct Ran {
    int code = -1;
    std::string out, err;
};

// Runs `exe` to its end and hands back its exit code and both output streams. A program still
// running after 120000 ms is a non-fatal failure here, so the caller's own checks still run and
// report.
Ran RunProgram(const std::string& exe, std::vector<std::string> args,
        std::vector<std::pair<std::string, std::string>> env = {}) {
    harness::RunOptions o;
    o.exe = exe;
    // The program has to run from where it was installed, because the test below depends on which
    // directory it takes its ZORVA.DAT from.
    o.copyExe = false;
    o.args = std::move(args);
    o.env = std::move(env);
    o.noTerminal = true;
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(120000);
    EXPECT_TRUE(end.exited) << exe;
    return {end.code, s.Stdout(), s.Stderr()};
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Install, BothBuildsOnPathEachWithItsOwnZorvaDat) {
    fixtures::TempDir prefix;
    // With `sh -c`, the first argument after the command text becomes $0 and the next $1. The
    // quoted parameters keep a path with spaces in one piece.
    Ran install = RunProgram("/bin/sh", {"-c", "cmake --install \"$0\" --prefix \"$1\"", ZORVA_BINARY_DIR, prefix.path()});
    // Fatal, since everything below looks into the installed prefix.
    ASSERT_EQ(install.code, 0) << install.out << install.err;

    // `link` is the path the program is started by, `file` the path below the prefix whose section
    // table is read.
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
        Ran version = RunProgram(prefix / p.link, {"--version"});
        EXPECT_EQ(version.code, 0) << p.link << version.err;
        EXPECT_EQ(version.out, std::string(p.version) + "\n") << p.link;
        // `grep -c` prints 0 but exits with 1 when nothing matches, so the printed count is
        // compared and not the exit code.
        Ran symbols = RunProgram("/bin/sh", {"-c", "readelf -S \"$0\" | grep -c '\\.symtab'", prefix / p.file});
        EXPECT_EQ(symbols.out, "0\n") << p.file << " is not stripped";
    }
    for (const char* file : {"share/man/man1/zorva.1", "share/man/man1/zorva-tool.1",
                             "share/doc/zorva/zorva-tool.schema.json",
                             "share/bash-completion/completions/zorva-tool",
                             "share/bash-completion/completions/zorva-tool-os2",
                             "share/zsh/site-functions/_zorva-tool",
                             "share/fish/vendor_completions.d/zorva-tool.fish"})
        EXPECT_TRUE(fixtures::Exists(prefix / file)) << file;

    // Run from PATH, each build reads the ZORVA.DAT of its own directory.
    tooltree::Tree t;
    t.Write();
    // Only dos/ is given a ZORVA.DAT. os2/ stays without one, which the last run of this test
    // relies on.
    fixtures::WriteZorvaDat(prefix / "dos", fixtures::Layout::Dos);
    // bin/ comes first in PATH so that the bare names below find the installed programs. `/` binds
    // tighter than `+`, so the path is joined before the rest of PATH is appended.
    const std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", prefix / "bin" + ":/usr/bin:/bin"}, {"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())}};
    // Starting in / keeps the current directory from supplying a ZORVA.DAT.
    Ran plan = RunProgram("/bin/sh", {"-c", "cd / && zorva-tool plan A"}, env);
    EXPECT_EQ(plan.code, 0) << plan.err;
    EXPECT_TRUE(Has(plan.out, "areas to import")) << plan.out;
    Ran os2 = RunProgram("/bin/sh", {"-c", "cd / && zorva-tool-os2 plan A"}, env);
    // The error must name the path in os2/, which shows that this build did not fall back on the
    // file in dos/.
    EXPECT_EQ(os2.code, 66) << os2.err;
    EXPECT_TRUE(Has(os2.err, prefix / "os2/ZORVA.DAT")) << os2.err;
}

// The bash completion, sourced in a plain bash (no bash-completion package needed), asked
// as bash asks it: COMP_WORDS and COMP_CWORD set, the function called, COMPREPLY read.
TEST(Install, TheCompletionCompletesInBashAndFish) {
    const std::string script = std::string(ZORVA_SOURCE_DIR) + "/completion/zorva-tool.bash";
    struct Case {
        // A trailing space means that a new, empty word is being completed. `=` stands apart as a
        // word of its own, as bash breaks words at it.
        std::string line;  // the words so far; the last is being completed
        std::string expected;
    } cases[] = {
        {"zorva-tool ", "plan import undo check dump drives help --defaults --version --help"},
        {"zorva-tool im", "import"},
        {"zorva-tool --defaults /x/ZORVA.DAT pl", "plan"},
        {"zorva-tool plan ", "all A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6"},
        {"zorva-tool plan a", "all"},
        {"zorva-tool plan A ", ""},
        {"zorva-tool import A -", "--help -y --yes --json --wide --from --from-format --tag --base-dir --base-format"},
        {"zorva-tool plan --from-format a", "areas-bbs"},
        {"zorva-tool plan --from /x/AREAS.BBS ", "all A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6"},
        {"zorva-tool undo --", "--help --yes --json"},
        {"zorva-tool dump --type m", "mareas mscan"},
        {"zorva-tool dump --json = ", "compact pretty"},
        {"zorva-tool help d", "dump drives"},
        {"zorva-tool-os2 check -", "--help --json --from --from-format"},
        {"zorva /", "/C /V"},
        {"zorva-os2 --", "--help --version"},
    };
    for (const Case& c : cases) {
        // `read` drops the trailing blank, so "zorva-tool plan " yields two words; the test on $1
        // then adds an empty third and COMP_CWORD becomes 2. For "zorva-tool im" it is 1. The
        // third field of `complete -p` is taken as the function's name, and the function runs in
        // this same shell, so the COMPREPLY it sets can be echoed.
        const std::string line =
            "source \"$0\"; read -ra COMP_WORDS <<< \"$1\"; [[ $1 == *' ' ]] && COMP_WORDS+=('');"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); $(complete -p \"${COMP_WORDS[0]}\" | awk '{print $3}');"
            "echo \"${COMPREPLY[*]}\"";
        Ran r = RunProgram("/bin/bash", {"-c", line, script, c.line});
        EXPECT_EQ(r.code, 0) << c.line << r.err;
        // The candidates are joined by spaces, so their order counts too. No candidates gives a
        // bare newline, as for "zorva-tool plan A ".
        EXPECT_EQ(r.out, c.expected + "\n") << "\"" << c.line << "\"";
    }

    const std::string fish = std::string(ZORVA_SOURCE_DIR) + "/completion/zorva-tool.fish";
    // `zsh -n` parses the script without running it, so this checks syntax only.
    Ran zsh = RunProgram("/bin/sh", {"-c", "zsh -n \"$0\"", std::string(ZORVA_SOURCE_DIR) + "/completion/_zorva-tool"});
    EXPECT_EQ(zsh.code, 0) << zsh.err;
    // The outer sh replaces $0 inside the double quotes before fish starts; the single quotes
    // reach fish. `complete -C` prints the candidates for a command line, one to a line.
    Ran f = RunProgram("/bin/sh", {"-c", "fish -c \"source $0; complete -C'zorva-tool pl'; complete -C'zorva-tool dump --type z'; complete -C'zorva-tool plan --from-format f'\"",
                            fish});
    EXPECT_EQ(f.code, 0) << f.err;
    // fish puts a tab between a candidate and its description, so the tab shows that the word ends
    // there and is described.
    EXPECT_TRUE(Has(f.out, "plan\t")) << f.out;
    EXPECT_TRUE(Has(f.out, "zorva\t")) << f.out;
    EXPECT_TRUE(Has(f.out, "fidoconfig\t")) << f.out;
}

}  // namespace
