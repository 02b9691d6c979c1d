// The harness checked against plain system programs, so that a fault in a Zorva
// scenario is Zorva's and not the harness's.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

using harness::RunOptions;
using harness::Session;

// The script travels as one -c argument to the system's own shell, which runs from where it is
// because copyExe is off. Without a limit of its own, a session gets 5000 ms.
RunOptions Shell(const std::string& script) {
    RunOptions o;
    o.exe = "/bin/sh";
    o.copyExe = false;
    o.args = {"-c", script};
    o.timeoutMs = 5000;
    return o;
}

TEST(HarnessPty, ColoursAndGlyphsComeBackAsDos) {
    // ANSI 4 is DOS blue, ANSI 1 DOS red; 90-97 and bold are the bright forms.
    Session s(
        Shell("printf '\\033[0;34;41mA\\033[0;94mB\\033[0;5;37;44m\\342\\230\\272"
              "\\033[0;1;31m\\342\\225\\220\\033[0;33;46m\\342\\214\\202\\033[0m\\n'; sleep 0.2"));
    ASSERT_TRUE(s.WaitFor("AB"));
    // ANSI and DOS number the colours with the red and blue bits swapped, so 1 and 4 trade places,
    // as do 3 and 6; bright adds 8. Column 4 is bold ANSI 1: 4 + 8 = 12. Column 5 is ANSI 33;46,
    // which gives 6 on 3. Column 6 is never printed and must read as a blank in 7 on 0.
    struct Want {
        int col;
        uint8_t ch;
        int fg, bg;
        bool blink;
    } cases[] = {
        {1, 'A', 1, 4, false},   {2, 'B', 9, 0, false},  {3, 0x01, 7, 1, true},
        {4, 0xCD, 12, 0, false}, {5, 0x7F, 6, 3, false}, {6, ' ', 7, 0, false},
    };
    for (const Want& w : cases) {
        harness::ScreenCell c = s.CellAt(w.col, 1);
        EXPECT_EQ(c.ch, w.ch) << "column " << w.col;
        EXPECT_EQ(c.fg, w.fg) << "column " << w.col;
        EXPECT_EQ(c.bg, w.bg) << "column " << w.col;
        EXPECT_EQ(c.blink, w.blink) << "column " << w.col;
    }
    // The DOS attribute byte packs blink in bit 7, background in bits 4-6 and foreground below:
    // 0x80 + (1 << 4) + 7 = 0x97.
    EXPECT_EQ(s.AttrAt(3, 1), 0x97);
    EXPECT_EQ(s.Text(1, 1, 5), "AB\x01\xCD\x7F");
    EXPECT_TRUE(s.Contains("☺═"));
    EXPECT_EQ(s.WaitExit().code, 0);
}

TEST(HarnessPty, TextConversionRoundTrips) {
    // 0 and 255 stay out of the loop: both turn into a plain space, so neither can come back as
    // itself.
    for (int c = 1; c < 255; ++c) {
        EXPECT_EQ(harness::Utf8ToCp437(harness::Cp437ToUtf8(uint8_t(c))), std::string(1, char(c))) << "code " << c;
    }
    EXPECT_EQ(harness::Cp437ToUtf8(0), " ");
    EXPECT_EQ(harness::Cp437ToUtf8(255), " ");
    EXPECT_EQ(harness::Utf8ToCp437("\xC9\xCD"), "\xC9\xCD");  // raw CP437 codes pass unchanged
}

TEST(HarnessPty, KeysArriveAsXtermSequences) {
    struct Case {
        std::string_view key;
        const char* hex;
    } cases[] = {
        {harness::key::Enter, "0d"},      {harness::key::Esc, "1b"},    {harness::key::Up, "1b5b41"},
        {harness::key::PgDn, "1b5b367e"}, {harness::key::F1, "1b4f50"}, {harness::key::F12, "1b5b32347e"},
        {harness::key::Backspace, "7f"},  {harness::key::CtrlC, "03"},
    };
    for (const Case& c : cases) {
        int n = int(c.key.size());
        // Raw mode has to be on before "ready" appears, or the terminal would turn CtrlC into a
        // signal, change Enter's 0d to 0a and hold bytes back until a line ends. head stops after
        // exactly the key's length, which lets the pipeline finish; Up's three bytes then show as
        // "1b5b41|".
        Session s(Shell("stty raw -echo; printf 'ready\\n'; head -c " + std::to_string(n) +
                        " | od -An -tx1 | tr -d ' \\n'; printf '|\\n'; stty sane"));
        ASSERT_TRUE(s.WaitFor("ready"));
        s.Press(c.key);
        ASSERT_TRUE(s.WaitFor(std::string(c.hex) + "|")) << c.hex;
        s.WaitExit();
    }
}

TEST(HarnessPty, ExitCodeSignalAndTimeout) {
    {
        Session s(Shell("exit 7"));
        harness::ExitStatus st = s.WaitExit();
        EXPECT_TRUE(st.exited);
        EXPECT_EQ(st.code, 7);
    }
    {
        // exec puts sleep in the shell's place, so the signal reaches the very process whose end
        // is reported.
        Session s(Shell("printf 'waiting\\n'; exec sleep 5"));
        ASSERT_TRUE(s.WaitFor("waiting"));
        s.Signal(SIGTERM);
        harness::ExitStatus st = s.WaitExit();
        EXPECT_FALSE(st.exited);
        EXPECT_EQ(st.signal, SIGTERM);
    }
    {
        Session s(Shell("exec sleep 5"));
        harness::ExitStatus st;
        // A timeout counts as a test failure inside WaitExit, so the macro catches it and expects
        // it. The child would sleep for 5 s against a wait of 200 ms, and the status shows it was
        // ended by SIGKILL.
        EXPECT_NONFATAL_FAILURE(st = s.WaitExit(200), "timed out");
        EXPECT_TRUE(st.timedOut);
        EXPECT_EQ(st.signal, SIGKILL);
    }
    {
        Session s(Shell("printf 'here\\n'"));
        EXPECT_NONFATAL_FAILURE(s.WaitFor("never shown", 100), "never shown");
        EXPECT_NONFATAL_FAILURE(s.WaitForCursor(5, 5, 100), "the cursor at column 5, row 5");
        // Columns come first and both count from 1: the newline after "here" leaves the cursor at
        // column 1 of row 2.
        EXPECT_TRUE(s.WaitForCursor(1, 2));
    }
}

TEST(HarnessPty, StdoutOnScreenOrInPipe) {
    {
        Session s(Shell("echo out; echo err >&2; echo tty > /dev/tty"));
        s.WaitExit();
        EXPECT_EQ(s.RowTrimmed(1), "out");
        EXPECT_EQ(s.RowTrimmed(2), "err");
        EXPECT_EQ(s.RowTrimmed(3), "tty");
    }
    {
        RunOptions o = Shell("echo out; echo err >&2");
        o.stdoutToPipe = true;
        Session s(o);
        s.WaitExit();
        // A pipe gets the bytes as written, with no carriage return added by the terminal, and
        // "err" moves up to row 1 because "out" no longer takes one.
        EXPECT_EQ(s.Stdout(), "out\n");
        EXPECT_EQ(s.RowTrimmed(1), "err");
    }
    {
        RunOptions o = Shell("echo out; echo err >&2");
        o.stderrToPipe = true;
        Session s(o);
        s.WaitExit();
        EXPECT_EQ(s.Stderr(), "err\n");
        EXPECT_EQ(s.RowTrimmed(1), "out");
        EXPECT_EQ(s.RowTrimmed(2), "");
    }
    {
        // With no input to read, read returns 1. Opening /dev/tty fails without a controlling
        // terminal, so the || branch runs; the shell's own complaint lands on stderr too, hence
        // the search below rather than an exact match.
        RunOptions o = Shell("read line; echo \"read $?\"; echo x > /dev/tty || echo none >&2");
        o.noTerminal = true;
        Session s(o);
        s.WaitExit();
        EXPECT_EQ(s.Stdout(), "read 1\n");
        EXPECT_NE(s.Stderr().find("none"), std::string::npos) << s.Stderr();
    }
}

TEST(HarnessPty, TerminalSizeEnvironmentAndDirectories) {
    fixtures::TempDir work;
    // ${GONE-unset} prints "unset" only if the variable is absent; an empty value would print
    // nothing.
    RunOptions o = Shell("stty size; echo \"$TERM $ZORVA_DRIVES ${GONE-unset}\"; pwd");
    o.env = {{"ZORVA_DRIVES", "C=" + work.path()}};
    o.unsetEnv = {"GONE"};
    o.cwd = work.path();
    // Set in the test process so that the child would inherit it if unsetEnv did nothing, and
    // removed once the session exists to keep it from later tests.
    setenv("GONE", "set", 1);
    Session s(o);
    unsetenv("GONE");
    s.WaitExit();
    EXPECT_EQ(s.RowTrimmed(1), "25 80");
    EXPECT_EQ(s.RowTrimmed(2), "xterm-256color C=" + work.path() + " unset");
    EXPECT_EQ(s.RowTrimmed(3), work.path());
}

TEST(HarnessPty, ExecutableCopiedIntoItsOwnDirectory) {
    fixtures::TempDir prog;
    RunOptions o;
    o.exe = "/bin/sh";
    o.programDir = prog.path();
    // With no further arguments after the script, $0 is the name the shell was started under, so
    // it shows that the copy ran. No cwd is given, and pwd must then be the program's directory.
    o.args = {"-c", "echo \"$0\"; pwd"};
    Session s(o);
    s.WaitExit();
    EXPECT_EQ(s.ExePath(), prog.path() + "/zorva");
    EXPECT_TRUE(fixtures::Exists(prog / "zorva"));
    EXPECT_EQ(s.RowTrimmed(1), prog.path() + "/zorva");
    EXPECT_EQ(s.RowTrimmed(2), prog.path());
}

TEST(HarnessPty, ModesComparedBeforeAndAfter) {
    {
        Session s(Shell("true"));
        s.WaitExit();
        EXPECT_EQ(s.ModesNow(), s.ModesAtStart());
    }
    {
        Session s(Shell("stty raw -echo"));
        s.WaitExit();
        // The shell exits without restoring the terminal, so the raw settings are still there to
        // be read after its end.
        EXPECT_NE(s.ModesNow(), s.ModesAtStart());
    }
}

TEST(HarnessPty, ResourceLimitsReachTheChild) {
    fixtures::TempDir work;
    RunOptions o = Shell("head -c 5000 /dev/zero > big; echo \"write $?\"; ulimit -n");
    o.cwd = work.path();
    // head gets 1024 of its 5000 bytes written, then fails and returns 1, leaving a file of
    // exactly the limit.
    o.fileSizeLimit = 1024;
    o.openFilesLimit = 12;
    Session s(o);
    harness::ExitStatus st = s.WaitExit();
    EXPECT_EQ(st.signal, 0);  // SIGXFSZ ignored: the write fails instead of killing
    // Rows are counted back from the cursor because head's error message comes first and may wrap
    // over more than one row.
    EXPECT_NE(s.RowTrimmed(s.CursorRow() - 2).find("write 1"), std::string::npos) << s.Dump();
    EXPECT_EQ(s.RowTrimmed(s.CursorRow() - 1), "12");
    EXPECT_EQ(fixtures::FileSize(work / "big"), 1024);
}

TEST(HarnessPty, OnlyTheStandardFilesAreInherited) {
    fixtures::TempDir work;
    fixtures::WriteText(work / "open.txt", "x");
    // Held open while the child starts: if this descriptor leaked through, ls would count 5
    // entries.
    FILE* held = std::fopen((work / "open.txt").c_str(), "r");
    Session s(Shell("ls /proc/self/fd | wc -l"));
    s.WaitExit();
    std::fclose(held);
    EXPECT_EQ(s.RowTrimmed(1), "4");  // 0, 1, 2 and the directory ls reads
}

TEST(HarnessPty, SettleWaitsForQuietScreen) {
    // The lines come about 100 ms apart, well inside the 400 ms of quiet asked for, so Settle must
    // not return between them. The final sleep keeps the child alive, so it is the still screen
    // and not an exit that ends the wait.
    Session s(Shell("for i in 1 2 3; do echo line$i; sleep 0.1; done; exec sleep 5"));
    EXPECT_TRUE(s.Settle(400));
    EXPECT_EQ(s.RowTrimmed(3), "line3");
    EXPECT_TRUE(s.Running());
}

}  // namespace
