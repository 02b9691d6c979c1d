// The terminal as the program meets it: a pseudo-terminal read back by a terminal emulator.
#include <gtest/gtest.h>

#include <csignal>

#include "harness/pty_screen.h"
#include "platform/build_profile.h"

namespace {

using harness::Session;

// Every run starts as a first run (no ZORVA.DAT beside the copy): the first prompt waits.
constexpr const char* kPrompt = "   Enter the path to FASTECHO.CFG: ";

TEST(ConsoleTerminalRun, RefusesATerminalSmallerThan80x25) {
    const struct {
        int cols, rows;
        const char* size;
    } sizes[] = {{79, 25, "79x25"}, {80, 24, "80x24"}, {40, 10, "40x10"}};
    for (const auto& s : sizes) {
        harness::RunOptions options;
        options.cols = s.cols;
        options.rows = s.rows;
        Session run(options);
        harness::ExitStatus end = run.WaitExit();
        EXPECT_TRUE(end.exited && end.code == 1) << s.size;
        std::string screen;  // the rows joined, so that a wrapped message reads whole
        for (int row = 1; row <= s.rows; ++row) screen += run.Row(row);
        EXPECT_NE(screen.find("80x25"), std::string::npos) << run.Dump();
        EXPECT_NE(screen.find(s.size), std::string::npos) << run.Dump();
        EXPECT_EQ(run.ModesNow(), run.ModesAtStart()) << s.size;
    }
}

TEST(ConsoleTerminalRun, HeaderAndEchoThroughTheTerminal) {
    Session run;
    ASSERT_TRUE(run.WaitFor("Enter the path to"));
    run.Press(
        "ab\x7f"
        "c");
    ASSERT_TRUE(run.WaitForRow(5, std::string(kPrompt) + "ac"));
    EXPECT_EQ(run.Row(1), "\xC9" + std::string(76, '\xCD') + "\xBB  ");
    EXPECT_EQ(run.Text(1, 2, 13), "\xBA Zorva v1.02");
    EXPECT_EQ(run.Text(78, 2, 1), "\xBA");
    EXPECT_EQ(run.AttrAt(1, 2), 0x01);
    EXPECT_EQ(run.AttrAt(2, 2), 0x0B);
    EXPECT_EQ(run.AttrAt(50, 2), 0x0B);
    EXPECT_EQ(run.AttrAt(22, 5), 0x0F);  // the file name in white
    EXPECT_EQ(run.CursorCol(), 38);
    EXPECT_EQ(run.CursorRow(), 5);
    run.Signal(SIGTERM);
    harness::ExitStatus end = run.WaitExit();
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(run.ModesNow(), run.ModesAtStart());
}

TEST(ConsoleTerminalRun, InterruptKey) {
    Session run;
    ASSERT_TRUE(run.WaitFor("Enter the path to"));
    run.Press("ab");
    ASSERT_TRUE(run.WaitForRow(5, std::string(kPrompt) + "ab"));
    run.Press(harness::key::CtrlC);
    harness::ExitStatus end = run.WaitExit();
    if (kInterruptEndsProgram) {
        EXPECT_TRUE(end.exited && end.code == 255);
        EXPECT_EQ(run.RowTrimmed(5), std::string(kPrompt) + "ab^C");
        EXPECT_EQ(run.CursorRow(), 6);
        EXPECT_EQ(run.CursorCol(), 1);
    } else {
        EXPECT_EQ(end.signal, SIGINT);  // no handler of the program's own
    }
    EXPECT_EQ(run.ModesNow(), run.ModesAtStart());
}

TEST(ConsoleTerminalRun, HangupRestoresTheModes) {
    Session run;
    ASSERT_TRUE(run.WaitFor("Enter the path to"));
    run.Signal(SIGHUP);
    EXPECT_EQ(run.WaitExit().signal, SIGHUP);
    EXPECT_EQ(run.ModesNow(), run.ModesAtStart());
}

}  // namespace
