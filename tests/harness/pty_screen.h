// Runs a built executable as a user does: in an 80x25 pseudo-terminal, read back through
// a real terminal emulator (libvterm). Screen text comes back as code page 437 codes and
// colours as DOS colour numbers, so tests compare against what a DOS screen would hold.
//
//   harness::Session s({.args = {"/C"}, .env = {{"ZORVA_DRIVES", "C=" + dir}}});
//   ASSERT_TRUE(s.WaitFor("Quit and Save"));
//   s.Press("Q");
//   EXPECT_EQ(s.WaitExit().code, 0);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

// Named keys as an xterm sends them.
namespace key {
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view CtrlC = "\x03";
inline constexpr std::string_view Up = "\x1b[A";
inline constexpr std::string_view Down = "\x1b[B";
inline constexpr std::string_view Right = "\x1b[C";
inline constexpr std::string_view Left = "\x1b[D";
inline constexpr std::string_view Home = "\x1b[H";
inline constexpr std::string_view End = "\x1b[F";
inline constexpr std::string_view PgUp = "\x1b[5~";
inline constexpr std::string_view PgDn = "\x1b[6~";
inline constexpr std::string_view Ins = "\x1b[2~";
inline constexpr std::string_view Del = "\x1b[3~";
inline constexpr std::string_view F1 = "\x1bOP";
inline constexpr std::string_view F2 = "\x1bOQ";
inline constexpr std::string_view F3 = "\x1bOR";
inline constexpr std::string_view F4 = "\x1bOS";
inline constexpr std::string_view F5 = "\x1b[15~";
inline constexpr std::string_view F6 = "\x1b[17~";
inline constexpr std::string_view F7 = "\x1b[18~";
inline constexpr std::string_view F8 = "\x1b[19~";
inline constexpr std::string_view F9 = "\x1b[20~";
inline constexpr std::string_view F10 = "\x1b[21~";
inline constexpr std::string_view F11 = "\x1b[23~";
inline constexpr std::string_view F12 = "\x1b[24~";
}  // namespace key

// The programs of the build under test (fixtures::ThisBuild()), as the build tree holds them:
// ZORVA_BINARY_DIR/dos/zorva, ZORVA_BINARY_DIR/os2/zorva-tool and so on.
std::string ZorvaExe();
std::string ToolExe();

// How to start the program.
struct RunOptions {
    std::string exe;                // executable to copy and run; empty: this build's zorva (ZorvaExe())
    std::string programDir;         // where the copy goes (ZORVA.DAT lives beside it); empty: a fresh temp dir
    std::string exeName = "zorva";  // file name of the copy
    bool copyExe = true;            // false: run `exe` in place (for trivial programs such as /bin/printf)
    std::vector<std::string> args;  // arguments after the program name
    std::vector<std::pair<std::string, std::string>> env;  // set or override in the child's environment
    std::vector<std::string> unsetEnv;                     // removed from the child's environment
    std::string cwd;                                       // working directory; empty: the program directory
    bool stdoutToPipe = false;       // true: the child's stdout goes to a pipe (see Stdout()), not the screen
    bool stderrToPipe = false;       // true: the child's stderr goes to a pipe (see Stderr()), not the screen
    bool noTerminal = false;         // true: no controlling terminal at all; stdin is /dev/null and
                                     // stdout and stderr go to pipes
    bool stdoutReaderGone = false;   // true: stdout is a pipe whose reader has closed it, as in `zorva | true`
    std::vector<int> closedStreams;  // of descriptors 0-2, those the child starts with closed
    int cols = 80, rows = 25;        // terminal size
    long fileSizeLimit = -1;         // >= 0: RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
    long openFilesLimit = -1;        // >= 0: RLIMIT_NOFILE
    bool underShell = false;         // true: the program runs as the child of a session leader that
                                     // outlives a hang-up, as a login shell's child does, so that
                                     // HangUp reaches it only through its terminal (the kernel
                                     // signals the leader alone); the status is the program's
    int timeoutMs = 10000;           // default bound of every wait; a child still running at the end is killed
    int uid = -1;                    // >= 0: the child runs as this user, in group gid and no others (the
    int gid = -1;                    // tests must run as root); the program directory must be its to reach
};

// A user and group of no standing for tests that run a program as a plain user: nobody's.
inline constexpr int kPlainUser = 65534;

// One screen cell as a DOS program would have put it in video memory.
struct ScreenCell {
    uint8_t ch = ' ';  // code page 437 code (Unicode glyph mapped back; blank cells are ' ')
    int fg = 7;        // DOS foreground 0-15
    int bg = 0;        // DOS background 0-7
    bool blink = false;
    uint8_t attr() const { return uint8_t(fg | (bg << 4) | (blink ? 0x80 : 0)); }  // DOS attribute byte
};

// How the child ended.
struct ExitStatus {
    bool exited = false;    // ended by exit(); `code` is valid
    int code = -1;          // exit code
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // the wait ran out and the child was killed
};

// A running program in a pseudo-terminal. Destroying it kills a child still running.
class Session {
public:
    // Starts the program; fails the test (and leaves a dead session) when it cannot.
    explicit Session(RunOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sends raw bytes as typed keys (use harness::key for named keys).
    void Press(std::string_view keys);
    // Sends several keys one after the other, letting the screen settle after each.
    void PressEach(const std::vector<std::string_view>& keys);

    // Waits until `text` (UTF-8 of the CP437 glyphs, or plain ASCII) is on screen; on timeout
    // fails the test with a screen dump and returns false. timeoutMs < 0: the session default.
    bool WaitFor(std::string_view text, int timeoutMs = -1);
    // The same, on row `row` (1-based) only.
    bool WaitForRow(int row, std::string_view text, int timeoutMs = -1);
    // Waits until `text` is no longer on screen; false (test failed) on timeout.
    bool WaitForGone(std::string_view text, int timeoutMs = -1);
    // Waits until `condition` holds (checked as output arrives); on timeout fails the test with
    // "timed out waiting for <what>" and a screen dump, and returns false.
    bool WaitUntil(const std::function<bool()>& condition, std::string_view what, int timeoutMs = -1);
    // Waits until the cursor stands at (col, row), both 1-based.
    bool WaitForCursor(int col, int row, int timeoutMs = -1);
    // Waits until no output has come for `quietMs` (counted from the last output or the last
    // key pressed); returns false (no test failure) if output kept coming for the whole timeout.
    bool Settle(int quietMs = 150, int timeoutMs = -1);

    // Text of row `row` (1-based), all columns, as CP437 codes.
    std::string Row(int row);
    // The same with trailing blanks removed.
    std::string RowTrimmed(int row);
    // `length` cells from (col, row), both 1-based, as CP437 codes.
    std::string Text(int col, int row, int length);
    // The whole screen as rows joined with '\n' (CP437 codes).
    std::string ScreenText();
    // True when `text` (CP437 codes or UTF-8 of them) is anywhere on screen now.
    bool Contains(std::string_view text);
    // The cell at (col, row), both 1-based.
    ScreenCell CellAt(int col, int row);
    // DOS attribute byte of the cell at (col, row).
    uint8_t AttrAt(int col, int row) { return CellAt(col, row).attr(); }
    // Cursor position, 1-based.
    int CursorCol();
    int CursorRow();
    // A readable dump: the rows with numbers, the cursor, and attributes of non-default cells.
    std::string Dump();

    // Waits for the child to end (draining its output); on timeout kills it and fails the test.
    ExitStatus WaitExit(int timeoutMs = -1);
    // True while the child runs (reaps it when it has ended).
    bool Running();
    // Sends a signal to the child.
    void Signal(int sig);
    // Closes this end of the terminal, as a closed terminal window or a dropped connection
    // does: the kernel hangs the child's terminal up. The screen is not read any more.
    void HangUp();
    // The child's process number.
    int Pid() const { return pid_; }
    // Changes the terminal's size, as a user dragging the window does: the emulator's
    // screen follows, and the kernel sends the child SIGWINCH.
    void Resize(int cols, int rows);
    // What the child wrote to stdout (stdoutToPipe or noTerminal), read so far.
    std::string Stdout();
    // What the child wrote to stderr (stderrToPipe or noTerminal), read so far.
    std::string Stderr();
    // All raw bytes the child wrote to the terminal so far.
    const std::string& RawOutput() const { return raw_; }

    // The terminal's modes (termios, as text) as set before the child started, and as now.
    std::string ModesAtStart() const { return modesAtStart_; }
    std::string ModesNow();

    // The program directory (holding the executable copy) and the copy's full path.
    const std::string& ProgramDir() const { return programDir_; }
    const std::string& ExePath() const { return exePath_; }

private:
    void Pump(int waitMs);
    void Feed(const char* data, size_t n);
    void Reap(int options);
    ScreenCell Cell(int row0, int col0);

    RunOptions opt_;
    std::string programDir_, exePath_, ownedDir_;
    int master_ = -1, outPipe_[2] = {-1, -1};  // read ends of the stdout and stderr pipes
    int pid_ = -1;
    ExitStatus status_;
    bool ended_ = false;
    bool masterDone_ = false;        // the terminal has hung up: every slave side closed
    std::string raw_, captured_[2];  // stdout, stderr
    std::string modesAtStart_;
    void* vt_ = nullptr;
    long long lastOutputMs_ = 0;
};

// Text of a termios as `stty -g` would tell it apart (flags and control characters).
std::string ModesText(int fd);
// UTF-8 of code page 437 code `c` as the program draws it (0 and 255 as blanks).
std::string Cp437ToUtf8(uint8_t c);
// CP437 code of a Unicode code point, or '?' when it has none.
uint8_t UnicodeToCp437(uint32_t cp);
// A text given as UTF-8 of CP437 glyphs (or plain bytes) converted to CP437 codes.
std::string Utf8ToCp437(std::string_view text);

// A program run without a terminal to its end (killed after timeoutMs): its exit code and
// both outputs. The test fails when it did not end by itself.
struct Ran {
    int code = -1;
    std::string out, err;
};
Ran RunToEnd(const std::string& exe, std::vector<std::string> args,
             std::vector<std::pair<std::string, std::string>> env = {}, int timeoutMs = 60000);

}  // namespace harness
