// The controlling terminal in raw mode, showing the video memory at its top left.
// A shadow of what the terminal shows keeps the output to the changed cells and the
// changed parts of the colour; the bytes typed are decoded into keys by terminal_keys.h.
#include "platform/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "common/cp437.h"
#include "platform/build_profile.h"
#include "platform/syscalls.h"
#include "platform/system.h"
#include "platform/terminal_link.h"

VideoMemory video;

namespace {

// Writes are gathered for this long before they are sent.
constexpr auto kFlushInterval = std::chrono::milliseconds(1000 / 30);

// What the terminal shows: the cell as ch | attr << 8, or kUnknown.
constexpr uint16_t kUnknown = 0xFFFF;

// Everything the terminal service knows, in one value.
struct TerminalState {
    int ttyFd = -1;
    termios savedModes{};
    // Set and read by the signal handlers too.
    volatile sig_atomic_t modesChanged = 0;  // raw mode is set and must be undone
    volatile sig_atomic_t interruptPressed = 0;
    volatile sig_atomic_t resized = 0;  // the terminal's size changed: repaint when it fits
    bool active = false;                // a terminal (or a test's stand-in) is there to be drawn on

    // The shadow of what the terminal shows.
    uint16_t shown[kScreenRows][kScreenColumns]{};
    int shownForeground = -1, shownBackground = -1, shownBlink = -1;  // -1 unknown
    int shownCursorColumn = -1, shownCursorRow = -1;                  // -1 unknown
    std::chrono::steady_clock::time_point lastFlush{};
    bool heldBack = false;    // FlushTerminalSoon has left changes unsent
    bool framesHeld = false;  // HoldFrames: the caller sends the frames

    KeyDecoder keys;  // what the key reads have left
};
TerminalState tty;

// ---- The real terminal's primitives ----

int TtyReadByte(int timeoutMs) {
    // The interrupt key is let in only while waiting, so that one pressed just before
    // the wait is not left unseen until the next key.
    sigset_t interrupt, waiting;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigaddset(&interrupt, SIGWINCH);
    AddStopSignals(interrupt);
    sigprocmask(SIG_BLOCK, &interrupt, &waiting);
    if (tty.interruptPressed || tty.resized || StopSignal() != 0) {
        sigprocmask(SIG_SETMASK, &waiting, nullptr);
        return kNoByte;
    }
    timespec limit{timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
    pollfd p{tty.ttyFd, POLLIN, 0};
    int n = ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, &waiting);
    int pollError = errno;
    sigprocmask(SIG_SETMASK, &waiting, nullptr);
    errno = pollError;
    if (n == 0 || (n < 0 && errno == EINTR)) return kNoByte;
    if (n < 0) return kReadFailed;
    unsigned char b;
    const int64_t got = SysRead(tty.ttyFd, &b, 1);
    if (got == 1) return b;
    // End of input (or EIO): the terminal has hung up. The kernel sends SIGHUP to this
    // process only once the session's leader has gone (the shell of a closed window or a
    // dropped connection, when zorva was started through su or a shell of its own), so
    // the hang-up counts as that signal now.
    if (got == 0 || got == -EIO) std::raise(SIGHUP);
    return kReadFailed;
}

bool TtyWriteBytes(const char* bytes, size_t count) {
    const int64_t wrote = SysWrite(tty.ttyFd, bytes, count);
    if (wrote == int64_t(count)) return true;
    // EIO: the terminal has hung up, as a read tells it; a run that is drawing and not
    // reading meets it here first.
    if (wrote == -EIO) std::raise(SIGHUP);
    // A terminal that hung up is gone: after its stop signal what it would have shown
    // is no failure of the run that is ending.
    return StopSignal() != 0;
}

// ---- Modes and signals ----

// Async-signal-safe: only write and tcsetattr.
void RestoreModes() {
    if (!tty.modesChanged) return;
    static const char kPlain[] = "\x1b[0m\x1b[?25h";
    ssize_t ignored = write(tty.ttyFd, kPlain, sizeof kPlain - 1);
    (void)ignored;
    tcsetattr(tty.ttyFd, TCSADRAIN, &tty.savedModes);
    tty.modesChanged = 0;
}

void OnInterruptKey(int) { tty.interruptPressed = 1; }

void OnResize(int) { tty.resized = 1; }

// After a change of size the terminal may have cut or moved what it showed: once it is
// 80x25 or larger again, everything is drawn anew from the video memory.
// While it is smaller nothing is done: growing back brings another change of size.
void RepaintAfterResize(std::string& out) {
    if (!tty.resized || tty.ttyFd < 0) return;
    tty.resized = 0;
    winsize size;
    if (ioctl(tty.ttyFd, TIOCGWINSZ, &size) == 0 && (size.ws_col < kScreenColumns || size.ws_row < kScreenRows)) return;
    for (auto& row : tty.shown)
        for (uint16_t& cell : row) cell = kUnknown;
    tty.shownForeground = tty.shownBackground = tty.shownBlink = -1;
    tty.shownCursorColumn = tty.shownCursorRow = -1;
    out += "\x1b[0m\x1b[H\x1b[2J";
}

// Ends as the signal's default action would, with the terminal as it was found.
void OnEndingSignal(int sig) {
    RestoreModes();
    signal(sig, SIG_DFL);
    raise(sig);
}

void Handle(int sig, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a key wait returns to look at the interrupt flag
    sigaction(sig, &sa, nullptr);
}

[[noreturn]] void Refuse(const std::string& message) {
    std::fprintf(stderr, "zorva: %s\n", message.c_str());
    EndProgram(1);
}

// ---- Drawing ----

// DOS colour number to ANSI colour number.
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendCursorMove(std::string& out, int column, int row) {
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += ';';
    AppendNumber(out, column + 1);
    out += 'H';
}

void AppendColour(std::string& out, uint8_t attr) {
    int foreground = attr & 0x0F;
    int background = (attr >> 4) & 0x07;
    int blink = attr >> 7;
    std::string params;
    auto add = [&params](int p) {
        if (!params.empty()) params += ';';
        params += std::to_string(p);
    };
    if (tty.shownForeground < 0) {
        add(0);  // the terminal's state is unknown: start from plain
        tty.shownBlink = 0;
    }
    if (foreground != tty.shownForeground)
        add(foreground < 8 ? 30 + kAnsiOfDos[foreground] : 90 + kAnsiOfDos[foreground - 8]);
    if (background != tty.shownBackground) add(40 + kAnsiOfDos[background]);
    if (blink != tty.shownBlink) add(blink ? 5 : 25);
    if (params.empty()) return;
    out += "\x1b[" + params + "m";
    tty.shownForeground = foreground;
    tty.shownBackground = background;
    tty.shownBlink = blink;
}

}  // namespace

TerminalIo terminalIo = {TtyReadByte, TtyWriteBytes};

void ResetTerminalShadow() {
    for (auto& row : tty.shown)
        for (uint16_t& cell : row) cell = kUnknown;
    tty.shownForeground = tty.shownBackground = tty.shownBlink = -1;
    tty.shownCursorColumn = tty.shownCursorRow = -1;
    tty.lastFlush = {};
    tty.heldBack = false;
    tty.framesHeld = false;
    ForgetKeys(tty.keys);
    tty.active = true;
    terminalLink = {FlushTerminal, FlushHeldBack, RestoreTerminal};
}

void OpenTerminal() {
    tty.ttyFd = SysOpen("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty.ttyFd < 0 || !isatty(tty.ttyFd) || tcgetattr(tty.ttyFd, &tty.savedModes) != 0)
        Refuse("needs a terminal to run on, and there is none (/dev/tty cannot be opened).");
    winsize size;
    // A size of 0x0 means the terminal does not know its size; it is given the benefit.
    if (ioctl(tty.ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
        (size.ws_col < kScreenColumns || size.ws_row < kScreenRows)) {
        Refuse("needs a terminal of at least 80x25 characters; this one has " + std::to_string(size.ws_col) + "x" +
               std::to_string(size.ws_row) + ".");
    }

    termios raw = tty.savedModes;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    // ISIG stays: the interrupt key arrives as SIGINT, also while the program works.
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Suspending or quitting from the keyboard would leave the terminal raw.
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;

    Handle(SIGINT, kInterruptEndsProgram ? OnInterruptKey : OnEndingSignal);
    CatchStopSignals();
    Handle(SIGQUIT, OnEndingSignal);
    Handle(SIGWINCH, OnResize);
    tty.modesChanged = 1;
    tcsetattr(tty.ttyFd, TCSANOW, &raw);
    std::atexit(RestoreTerminal);

    terminalIo = {TtyReadByte, TtyWriteBytes};
    ResetTerminalShadow();
    static const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";
    terminalIo.writeBytes(kClear, sizeof kClear - 1);
}

bool FlushTerminal() {
    if (!tty.active) return true;
    tty.lastFlush = std::chrono::steady_clock::now();
    tty.heldBack = false;
    std::string out;
    RepaintAfterResize(out);
    bool hidden = false;        // the cursor, while cells are drawn
    int column = -1, row = -1;  // where the terminal's cursor is after our last character
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenColumns; ++c) {
            const Cell& cell = video.cells[r][c];
            uint16_t now = uint16_t(cell.ch | cell.attr << 8);
            if (tty.shown[r][c] == now) continue;
            if (!hidden) out += "\x1b[?25l";
            hidden = true;
            if (row != r || column != c) AppendCursorMove(out, c, r);
            AppendColour(out, cell.attr);
            AppendUtf8(out, UnicodeOfCp437(cell.ch));
            tty.shown[r][c] = now;
            // After the last column the terminal's cursor waits to wrap: place it anew.
            row = c + 1 < kScreenColumns ? r : -1;
            column = c + 1;
        }
    }
    int cursorColumn = video.cursorColumn < 0 ? 0 : video.cursorColumn % kScreenColumns;
    int cursorRow = video.cursorRow < 0 ? 0 : video.cursorRow % kScreenRows;
    bool drawn = hidden;
    if (drawn || cursorColumn != tty.shownCursorColumn || cursorRow != tty.shownCursorRow) {
        AppendCursorMove(out, cursorColumn, cursorRow);
        if (drawn) out += "\x1b[?25h";
        tty.shownCursorColumn = cursorColumn;
        tty.shownCursorRow = cursorRow;
    }
    if (out.empty()) return true;
    return terminalIo.writeBytes(out.data(), out.size());
}

bool FlushTerminalSoon() {
    if (tty.framesHeld || !FrameDue()) {
        tty.heldBack = true;
        return true;
    }
    return FlushTerminal();
}

void HoldFrames(bool hold) { tty.framesHeld = hold; }

bool FrameDue() { return std::chrono::steady_clock::now() - tty.lastFlush >= kFlushInterval; }

bool FlushHeldBack() { return tty.heldBack ? FlushTerminal() : true; }

void RestoreTerminal() {
    if (!tty.modesChanged) return;
    FlushTerminal();
    RestoreModes();
}

int ReadTerminalKey() {
    for (;;) {
        if (int key; TakeKey(tty.keys, key)) return key;
        if (tty.interruptPressed) return kKeyInterrupted;
        if (StopSignal() != 0) return kKeyStopped;
        int b = NextByte(tty.keys, terminalIo.readByte, -1);
        if (b == kReadFailed) return StopSignal() != 0 ? kKeyStopped : kKeyFailed;
        if (b == kNoByte) {
            // A wait cut short by a change of size: the screen is drawn anew meanwhile.
            if (tty.resized && !FlushTerminal()) return kKeyFailed;
            continue;
        }
        int key = DecodeKey(tty.keys, terminalIo.readByte, b);
        if (key == kReadFailed) return StopSignal() != 0 ? kKeyStopped : kKeyFailed;
        if (key >= 0) return key;
    }
}

void DiscardTerminalInput() {
    ForgetKeys(tty.keys);
    if (tty.ttyFd >= 0) tcflush(tty.ttyFd, TCIFLUSH);
}

bool TakeInterrupt() {
    if (!tty.interruptPressed) return false;
    tty.interruptPressed = 0;
    return true;
}

void PauseMilliseconds(int ms) {
    FlushTerminal();
    if (ms <= 0) return;
    timespec left{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}
