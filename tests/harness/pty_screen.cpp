/*
 * Runs a program on a pseudo-terminal and lets tests type to it and read its screen. The Session
 * constructor forks the child and sets up a libvterm emulator; Pump then carries terminal output
 * through Feed into the emulator, and piped stdout and stderr into captured_. Nothing reads in the
 * background, so the screen advances only when a method calls Pump. Screen text is one CP437 byte
 * per cell, and search text is converted to match. Columns and rows count from 1, except in Cell,
 * where they count from 0. Reap records the child's end once, and ended_ then guards against
 * signalling a stale pid.
 */
#include "harness/pty_screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "fixtures/writers.h"

extern char** environ;

namespace fs = std::filesystem;

namespace harness {

namespace {

// Code page 437 as Unicode, the way the program draws it: 0 and 255 are blanks.
const char* const kCp437Glyphs[256] = {
    " ", "☺", "☻", "♥", "♦",  "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
    "▬", "↨", "↑", "↓", "→",  "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+",
    ",", "-", ".", "/", "0",  "1", "2", "3", "4", "5", "6", "7", "8",  "9", ":", ";", "<", "=", ">", "?", "@", "A",
    "B", "C", "D", "E", "F",  "G", "H", "I", "J", "K", "L", "M", "N",  "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\\", "]", "^", "_", "`", "a", "b", "c", "d",  "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z",  "{", "|", "}", "~", "⌂", "Ç", "ü", "é", "â",
    "ä", "à", "å", "ç", "ê",  "ë", "è", "ï", "î", "ì", "Ä", "Å", "É",  "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö",
    "Ü", "¢", "£", "¥", "₧",  "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª",  "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤",  "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼",
    "╞", "╟", "╚", "╔", "╩",  "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█",
    "▄", "▌", "▐", "▀", "α",  "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷",  "≈", "°", "∙", "·", "√", "ⁿ", "²", "■",  " ",
};

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i,
// or returns -1 (i unchanged) when the bytes are no valid sequence.
long DecodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte tells how many bytes follow, and the mask below keeps its payload bits. For C3
    // A9 one byte follows: C3 & 1F is 3, and 3 << 6 | 29 hex gives E9, the letter é.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the string is refused here, before the loop could read past
    // it.
    if (extra < 0 || i + size_t(extra) >= s.size()) return -1;
    long cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = (unsigned char)s[i + size_t(k)];
        if ((d & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (d & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

// The reverse of the glyph table, built once on first use. Several codes share the blank glyph, so
// the order of filling decides which code a space turns into.
const std::map<uint32_t, uint8_t>& UnicodeMap() {
    static const std::map<uint32_t, uint8_t> map = [] {
        std::map<uint32_t, uint8_t> m;
        for (int c = 255; c >= 0; --c) {  // lower codes win (space over 0 and 255)
            std::string_view g = kCp437Glyphs[c];
            size_t i = 0;
            long cp = DecodeUtf8(g, i);
            if (cp >= 0) m[uint32_t(cp)] = uint8_t(c);
        }
        m[0xA0] = 255;  // a terminal may show 255 as a no-break space
        m[0] = ' ';
        return m;
    }();
    return map;
}

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ANSI colour index 0-7 to DOS colour number: the red and blue bits trade places.
int AnsiToDos(int ansi) {
    static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return map[ansi & 7];
}

// Serves both as the emulator's callback, which sends its answers to terminal queries back to the
// program, and as the writer for Press. It takes the address of the descriptor, not its value, so
// once HangUp has set master_ to -1 further output is dropped. Partial writes are continued; an
// error other than EINTR drops the rest.
void OutputToMaster(const char* s, size_t len, void* user) {
    int fd = *static_cast<int*>(user);
    while (len > 0 && fd >= 0) {
        ssize_t n = write(fd, s, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        s += n;
        len -= size_t(n);
    }
}

VTerm* Vt(void* p) { return static_cast<VTerm*>(p); }

}  // namespace

std::string Cp437ToUtf8(uint8_t c) { return kCp437Glyphs[c]; }

// A character outside the code page becomes '?', so on the screen it cannot be told from a real
// question mark.
uint8_t UnicodeToCp437(uint32_t cp) {
    const auto& m = UnicodeMap();
    auto it = m.find(cp);
    return it == m.end() ? uint8_t('?') : it->second;
}

// Turns search text into the bytes Row and ScreenText return. "é" becomes the single byte 130, so
// positions in the result count cells. ASCII passes unchanged, and a byte that starts no valid
// sequence is kept as it is, which lets a test give CP437 codes directly.
std::string Utf8ToCp437(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        long cp = DecodeUtf8(text, j);
        if (cp < 0) {
            out += text[i++];  // already a CP437 code
        } else {
            out += cp < 0x80 ? char(cp) : char(UnicodeToCp437(uint32_t(cp)));
            i = j;
        }
    }
    return out;
}

// Writes the four flag words and each control character in hex, so two terminal states can be
// compared as plain strings.
std::string ModesText(int fd) {
    struct termios t;
    if (tcgetattr(fd, &t) != 0) return std::string("tcgetattr failed: ") + std::strerror(errno);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%x:%x:%x:%x", unsigned(t.c_iflag), unsigned(t.c_oflag), unsigned(t.c_cflag),
                  unsigned(t.c_lflag));
    std::string s = buf;
    for (int i = 0; i < NCCS; ++i) {
        std::snprintf(buf, sizeof buf, ":%x", unsigned(t.c_cc[i]));
        s += buf;
    }
    return s;
}

std::string ZorvaExe() {
    return std::string(ZORVA_BINARY_DIR) + "/" + fixtures::BuildName(fixtures::ThisBuild()) + "/zorva";
}

std::string ToolExe() {
    return std::string(ZORVA_BINARY_DIR) + "/" + fixtures::BuildName(fixtures::ThisBuild()) + "/zorva-tool";
}

// Prepares program, terminal, pipes and environment, forks, and creates the emulator last. A
// failure that leaves no child reports a test failure and sets ended_, so that WaitExit does not
// wait for a program that never started and the destructor kills nothing.
Session::Session(RunOptions options) : opt_(std::move(options)) {
    if (opt_.exe.empty()) opt_.exe = ZorvaExe();
    if (opt_.copyExe) {
        programDir_ = opt_.programDir;
        if (programDir_.empty()) {
            const char* base = std::getenv("TMPDIR");
            std::string templ = std::string(base && *base ? base : "/tmp") + "/zpXXXXXX";
            // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated
            // buffer.
            std::vector<char> buf(templ.begin(), templ.end());
            buf.push_back(0);
            if (!mkdtemp(buf.data())) {
                ADD_FAILURE() << "cannot make a program directory";
                ended_ = true;
                return;
            }
            // ownedDir_ is set only for a directory made here; the destructor deletes that one and
            // leaves a directory given by the caller alone.
            programDir_ = ownedDir_ = buf.data();
        }
        std::error_code ec;
        fs::create_directories(programDir_, ec);
        exePath_ = programDir_ + "/" + opt_.exeName;
        // This call sets ec anew; a directory that could not be made shows up as the failure to
        // copy into it.
        fs::copy_file(opt_.exe, exePath_, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            ADD_FAILURE() << "cannot copy " << opt_.exe << " to " << exePath_ << ": " << ec.message();
            ended_ = true;
            return;
        }
        chmod(exePath_.c_str(), 0755);
    } else {
        exePath_ = opt_.exe;
        programDir_ = opt_.programDir.empty() ? fs::path(exePath_).parent_path().string() : opt_.programDir;
    }
    std::string cwd = opt_.cwd.empty() ? programDir_ : opt_.cwd;

    struct winsize ws {};
    // The size is set when the terminal is opened, so the program's first query already gets it.
    ws.ws_row = (unsigned short)opt_.rows;
    ws.ws_col = (unsigned short)opt_.cols;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
        ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
        ended_ = true;
        return;
    }
    // Another process holding a copy of the master would keep the terminal alive after HangUp
    // closes it.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Taken before the child exists, so it shows the modes the program finds, for comparison with
    // ModesNow.
    modesAtStart_ = ModesText(master_);

    if (opt_.noTerminal) opt_.stdoutToPipe = opt_.stderrToPipe = true;
    int pipes[2][2] = {{-1, -1}, {-1, -1}};  // stdout, stderr
    if (opt_.stdoutReaderGone) opt_.stdoutToPipe = true;
    bool wanted[2] = {opt_.stdoutToPipe, opt_.stderrToPipe};
    for (int k = 0; k < 2; ++k) {
        // O_CLOEXEC keeps the pipe ends out of other programs the tests start. The copies dup2
        // makes in the child do not carry the flag and survive execve.
        if (wanted[k] && pipe2(pipes[k], O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            pipes[k][0] = pipes[k][1] = -1;
        }
    }
    // A reader that has gone is gone before the child starts: closed after the fork, a
    // quick child could write into the pipe while its read end was still open.
    if (opt_.stdoutReaderGone && pipes[0][0] >= 0) {
        close(pipes[0][0]);
        pipes[0][0] = -1;
    }

    // Everything the child needs is prepared before fork.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // A fixed TERM makes the output independent of where the tests run, and without COLUMNS and
    // LINES the size has to come from the terminal itself.
    env["TERM"] = "xterm-256color";
    env.erase("COLUMNS");
    env.erase("LINES");
    // Removal comes before setting, so a name in both lists ends up set.
    for (const auto& name : opt_.unsetEnv) env.erase(name);
    for (const auto& [k, v] : opt_.env) env[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers refer into envStrings, which must not change from here until execve; the same
    // holds for argStrings and argv.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{exePath_};
    argStrings.insert(argStrings.end(), opt_.args.begin(), opt_.args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "fork failed";
        ended_ = true;
        return;
    }
    if (pid_ == 0) {
        // Only a session leader without a controlling terminal can take one with TIOCSCTTY below.
        // With noTerminal that step is left out, and the program has no controlling terminal at
        // all.
        setsid();
        if (opt_.noTerminal) {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        } else {
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
        }
        dup2(pipes[0][1] >= 0 ? pipes[0][1] : slave, 1);
        dup2(pipes[1][1] >= 0 ? pipes[1][1] : slave, 2);
        close_range(3, ~0U, 0);  // the slave, the pipes and the tests' own files stay out
        // Closed after the redirections, so the program really starts without these streams.
        for (int fd : opt_.closedStreams) close(fd);
        // Ignored signals and the blocked mask outlive execve, so whatever the test runner set
        // would otherwise reach the program.
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (opt_.fileSizeLimit >= 0) {
            // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of killing
            // the program. This has to follow the reset of the signals above.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl {
                rlim_t(opt_.fileSizeLimit), rlim_t(opt_.fileSizeLimit)
            };
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        if (opt_.openFilesLimit >= 0) {
            struct rlimit rl {
                rlim_t(opt_.openFilesLimit), rlim_t(opt_.openFilesLimit)
            };
            setrlimit(RLIMIT_NOFILE, &rl);
        }
        if (opt_.uid >= 0) {
            const gid_t group = gid_t(opt_.gid >= 0 ? opt_.gid : opt_.uid);
            // Groups go first: after setuid the process no longer has the right to change them.
            // Without a gid, the uid's number serves as the group.
            if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(uid_t(opt_.uid)) != 0) {
                std::fprintf(stderr, "harness: cannot become user %d: %s\n", opt_.uid, std::strerror(errno));
                _exit(126);
            }
        }
        // Done after the change of user, so access to the directory is checked as that user.
        if (chdir(cwd.c_str()) != 0) {
            std::fprintf(stderr, "harness: cannot chdir to %s\n", cwd.c_str());
            _exit(126);
        }
        if (opt_.underShell) {
            // The leader ignores the hang-up's SIGHUP, waits for the program and ends as
            // it did.
            signal(SIGHUP, SIG_IGN);
            const pid_t program = fork();
            if (program > 0) {
                int st = 0;
                while (waitpid(program, &st, 0) < 0 && errno == EINTR) {}
                if (WIFSIGNALED(st)) {
                    // Dying of the same signal lets the parent's waitpid report what happened to
                    // the program, not a plain exit of the leader.
                    signal(WTERMSIG(st), SIG_DFL);
                    raise(WTERMSIG(st));
                }
                _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 126);
            }
            // The program inherits the leader's ignored SIGHUP through fork and would keep it
            // across execve.
            signal(SIGHUP, SIG_DFL);
        }
        execve(exePath_.c_str(), argv.data(), envp.data());
        // Goes to the redirected stderr, so the message appears on the screen or in the captured
        // text.
        std::fprintf(stderr, "harness: cannot run %s: %s\n", exePath_.c_str(), std::strerror(errno));
        _exit(127);
    }
    // While the parent held the slave open, the master would never report that the program's side
    // is closed. The write ends of the pipes are closed below for the same reason: only then does
    // a read return end of file.
    close(slave);
    for (int k = 0; k < 2; ++k) {
        if (pipes[k][1] >= 0) close(pipes[k][1]);
        outPipe_[k] = pipes[k][0];
    }

    VTerm* vt = vterm_new(opt_.rows, opt_.cols);
    vterm_set_utf8(vt, 1);
    // The emulator keeps the address of master_, so this object must stay where it is for as long
    // as the emulator lives.
    vterm_output_set_callback(vt, OutputToMaster, &master_);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vt_ = vt;
    lastOutputMs_ = NowMs();
}

// A child still running is killed and collected before its directory is deleted, so it cannot
// write there meanwhile.
Session::~Session() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        Reap(0);
    }
    if (master_ >= 0) close(master_);
    for (int fd : outPipe_)
        if (fd >= 0) close(fd);
    if (vt_) vterm_free(Vt(vt_));
    if (!ownedDir_.empty()) {
        std::error_code ec;
        fs::remove_all(ownedDir_, ec);
    }
}

void Session::Feed(const char* data, size_t n) {
    raw_.append(data, n);
    if (vt_) vterm_input_write(Vt(vt_), data, n);
    lastOutputMs_ = NowMs();
}

// Waits up to waitMs for output on the terminal or the pipes, then reads at most one buffer from
// each that is ready; a negative wait counts as 0. Callers loop when they need more. Only terminal
// output goes through Feed, so piped output does not restart the quiet time that Settle measures.
void Session::Pump(int waitMs) {
    struct pollfd fds[3];
    int* owners[3];
    nfds_t nfds = 0;
    if (master_ >= 0 && !masterDone_) {
        fds[nfds] = {master_, POLLIN, 0};
        owners[nfds++] = &master_;
    }
    for (int k = 0; k < 2; ++k)
        if (outPipe_[k] >= 0) {
            fds[nfds] = {outPipe_[k], POLLIN, 0};
            owners[nfds++] = &outPipe_[k];
        }
    if (nfds == 0) {
        // Keeps the callers' polling loops from spinning once nothing is left to read.
        if (waitMs > 0) usleep(useconds_t(waitMs) * 1000);
        return;
    }
    if (poll(fds, nfds, waitMs < 0 ? 0 : waitMs) <= 0) return;
    char buf[8192];
    for (nfds_t i = 0; i < nfds; ++i) {
        // A hang-up or error also sets revents, and the read below then tells the end from data
        // still waiting.
        if (!fds[i].revents) continue;
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        bool over = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
        if (owners[i] == &master_) {
            if (n > 0)
                Feed(buf, size_t(n));
            else if (over)
                masterDone_ = true;  // EIO: every slave side closed; keep it for ModesNow
        } else {
            int k = owners[i] == &outPipe_[0] ? 0 : 1;
            if (n > 0)
                captured_[k].append(buf, size_t(n));
            else if (over) {
                close(outPipe_[k]);
                outPipe_[k] = -1;
            }
        }
    }
}

// With WNOHANG this only looks; with 0 it blocks until the child ends. It does nothing once ended_
// is set, because the pid may by then belong to another process.
void Session::Reap(int options) {
    if (pid_ <= 0 || ended_) return;
    int st = 0;
    pid_t r;
    do r = waitpid(pid_, &st, options);
    while (r < 0 && errno == EINTR);
    if (r == pid_) {
        ended_ = true;
        if (WIFEXITED(st)) {
            status_.exited = true;
            status_.code = WEXITSTATUS(st);
        } else if (WIFSIGNALED(st)) {
            status_.signal = WTERMSIG(st);
        }
    } else if (r < 0) {
        // There is no child to wait for, so the session counts as ended, with neither an exit code
        // nor a signal recorded.
        ended_ = true;
    }
}

bool Session::Running() {
    Reap(WNOHANG);
    return !ended_;
}

void Session::Press(std::string_view keys) {
    // Output already waiting is taken first, so it is not mistaken for the answer to these keys.
    Pump(0);
    if (master_ < 0) return;
    OutputToMaster(keys.data(), keys.size(), &master_);
    lastOutputMs_ = NowMs();  // a settle after a key waits for the answer to it
}

// Waits for 60 ms of quiet after each entry, which gives the program time to answer one key before
// the next arrives.
void Session::PressEach(const std::vector<std::string_view>& keys) {
    for (std::string_view k : keys) {
        Press(k);
        Settle(60);
    }
}

// Tests the condition at least once, even with a timeout of 0; a negative timeout means the
// session's default. Running out of time is a test failure that carries a dump of the screen, so
// callers need not report it again.
bool Session::WaitUntil(const std::function<bool()>& condition, std::string_view what, int timeoutMs) {
    long long deadline = NowMs() + (timeoutMs < 0 ? opt_.timeoutMs : timeoutMs);
    for (;;) {
        Pump(0);
        if (condition()) return true;
        if (NowMs() >= deadline) break;
        Pump(20);
    }
    ADD_FAILURE() << "timed out waiting for " << what << "\n" << Dump();
    return false;
}

bool Session::WaitFor(std::string_view text, int timeoutMs) {
    return WaitUntil([&] { return Contains(text); }, "\"" + std::string(text) + "\" on screen", timeoutMs);
}

bool Session::WaitForRow(int row, std::string_view text, int timeoutMs) {
    std::string want = Utf8ToCp437(text);
    return WaitUntil([&] { return Row(row).find(want) != std::string::npos; },
                     "\"" + std::string(text) + "\" on row " + std::to_string(row), timeoutMs);
}

bool Session::WaitForGone(std::string_view text, int timeoutMs) {
    return WaitUntil([&] { return !Contains(text); }, "\"" + std::string(text) + "\" to leave the screen", timeoutMs);
}

bool Session::WaitForCursor(int col, int row, int timeoutMs) {
    return WaitUntil([&] { return CursorCol() == col && CursorRow() == row; },
                     "the cursor at column " + std::to_string(col) + ", row " + std::to_string(row), timeoutMs);
}

// Returns true once the terminal has been silent for quietMs. Unlike WaitUntil, running out of
// time only returns false and fails no test.
bool Session::Settle(int quietMs, int timeoutMs) {
    long long deadline = NowMs() + (timeoutMs < 0 ? opt_.timeoutMs : timeoutMs);
    for (;;) {
        Pump(0);
        long long now = NowMs();
        if (now - lastOutputMs_ >= quietMs) return true;
        if (now >= deadline) return false;
        // Sleeps just for the rest of the quiet time: with quietMs 60 and the last output 25 ms
        // ago, at most 35 ms.
        Pump(int(quietMs - (now - lastOutputMs_)));
    }
}

ScreenCell Session::Cell(int row0, int col0) {
    ScreenCell out;
    // A position off the screen, or a session without an emulator, gives a default cell, so
    // callers need no bounds check.
    if (!vt_ || row0 < 0 || row0 >= opt_.rows || col0 < 0 || col0 >= opt_.cols) return out;
    VTermScreen* screen = vterm_obtain_screen(Vt(vt_));
    VTermScreenCell c;
    if (!vterm_screen_get_cell(screen, VTermPos{row0, col0}, &c)) return out;
    uint32_t cp = c.chars[0];
    out.ch = cp == 0 ? uint8_t(' ') : cp < 0x80 ? uint8_t(cp) : UnicodeToCp437(cp);
    auto colour = [screen](VTermColor col, bool isFg, int& dos) {
        if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&col) : VTERM_COLOR_IS_DEFAULT_BG(&col)) {
            // The terminal's default colours count as DOS 7 on 0, the attribute 07.
            dos = isFg ? 7 : 0;
            return;
        }
        int idx = -1;
        if (VTERM_COLOR_IS_INDEXED(&col)) {
            idx = col.indexed.idx;
        } else {
            // An RGB colour: find the first of the 16 palette colours it equals.
            for (int k = 0; k < 16 && idx < 0; ++k) {
                VTermColor p;
                vterm_color_indexed(&p, uint8_t(k));
                vterm_screen_convert_color_to_rgb(screen, &p);
                if (p.rgb.red == col.rgb.red && p.rgb.green == col.rgb.green && p.rgb.blue == col.rgb.blue) idx = k;
            }
        }
        // Index 9, bright red, becomes 4 + 8 = 12. Indexes from 16 up are moved past 100, so 196
        // gives 296 and cannot pass for a DOS colour; -1 marks an RGB colour outside the 16.
        dos = idx < 0 ? -1 : idx < 16 ? AnsiToDos(idx) + (idx >= 8 ? 8 : 0) : 100 + idx;
    };
    colour(c.fg, true, out.fg);
    colour(c.bg, false, out.bg);
    // Bold stands for the bright half of the palette, so 7 becomes 15. It comes before the swap
    // because it belongs to the foreground: bold 7 on 0 in reverse ends as 0 on 15.
    if (c.attrs.bold && out.fg >= 0 && out.fg < 8) out.fg += 8;
    if (c.attrs.reverse) std::swap(out.fg, out.bg);
    out.blink = c.attrs.blink;
    return out;
}

ScreenCell Session::CellAt(int col, int row) {
    Pump(0);
    return Cell(row - 1, col - 1);
}

// The result has one byte for each column, so a match at offset n starts in column n + 1.
std::string Session::Row(int row) {
    Pump(0);
    std::string s;
    for (int c = 0; c < opt_.cols; ++c) s += char(Cell(row - 1, c).ch);
    return s;
}

std::string Session::RowTrimmed(int row) {
    std::string s = Row(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Gives length bytes even past the right edge, where Cell supplies its default.
std::string Session::Text(int col, int row, int length) {
    Pump(0);
    std::string s;
    for (int c = col - 1; c < col - 1 + length; ++c) s += char(Cell(row - 1, c).ch);
    return s;
}

// The newline between rows keeps a search from matching text that runs from the end of one row
// into the next.
std::string Session::ScreenText() {
    Pump(0);
    std::string s;
    for (int r = 1; r <= opt_.rows; ++r) {
        if (r > 1) s += '\n';
        for (int c = 0; c < opt_.cols; ++c) s += char(Cell(r - 1, c).ch);
    }
    return s;
}

bool Session::Contains(std::string_view text) { return ScreenText().find(Utf8ToCp437(text)) != std::string::npos; }

int Session::CursorCol() {
    Pump(0);
    VTermPos pos{0, 0};
    if (vt_) vterm_state_get_cursorpos(vterm_obtain_state(Vt(vt_)), &pos);
    return pos.col + 1;
}

int Session::CursorRow() {
    Pump(0);
    VTermPos pos{0, 0};
    if (vt_) vterm_state_get_cursorpos(vterm_obtain_state(Vt(vt_)), &pos);
    return pos.row + 1;
}

// Shows the screen as UTF-8, followed by the attributes as runs of equal cells, for the message of
// a failed test.
std::string Session::Dump() {
    std::string s =
        "screen (cursor at column " + std::to_string(CursorCol()) + ", row " + std::to_string(CursorRow()) + "):\n";
    char buf[64];
    for (int r = 1; r <= opt_.rows; ++r) {
        std::snprintf(buf, sizeof buf, "%2d|", r);
        s += buf;
        for (int c = 0; c < opt_.cols; ++c) s += Cp437ToUtf8(Cell(r - 1, c).ch);
        s += "|\n";
    }
    s += "attributes (column-column=hex) of rows that are not all 07:\n";
    for (int r = 1; r <= opt_.rows; ++r) {
        std::string runs;
        bool plain = true;
        int start = 0;
        uint8_t cur = Cell(r - 1, 0).attr();
        for (int c = 1; c <= opt_.cols; ++c) {
            // One step past the last column, the inverted value differs from cur for certain,
            // which closes the final run. A row of 80 with 1F from column 11 on gives 1-10=07
            // 11-80=1F.
            uint8_t a = c < opt_.cols ? Cell(r - 1, c).attr() : uint8_t(~cur);
            if (a != cur) {
                if (cur != 0x07) plain = false;
                std::snprintf(buf, sizeof buf, " %d-%d=%02X", start + 1, c, cur);
                runs += buf;
                start = c;
                cur = a;
            }
        }
        if (!plain) s += (r < 10 ? " " : "") + std::to_string(r) + ":" + runs + "\n";
    }
    if (opt_.stdoutToPipe) s += "stdout: \"" + captured_[0] + "\"\n";
    if (opt_.stderrToPipe) s += "stderr: \"" + captured_[1] + "\"\n";
    return s;
}

// Keeps pumping while it waits, since a program blocked on a full terminal or pipe would never
// end. On timeout the dump is taken before the kill, so it shows the state the program was stuck
// in.
ExitStatus Session::WaitExit(int timeoutMs) {
    long long deadline = NowMs() + (timeoutMs < 0 ? opt_.timeoutMs : timeoutMs);
    while (!ended_) {
        Pump(20);
        Reap(WNOHANG);
        if (!ended_ && NowMs() >= deadline) {
            ADD_FAILURE() << "timed out waiting for the program to end\n" << Dump();
            kill(pid_, SIGKILL);
            Reap(0);
            status_.timedOut = true;
            break;
        }
    }
    // Drain what is left in the terminal and the pipe.
    for (int i = 0; i < 100; ++i) {
        size_t before = raw_.size() + captured_[0].size() + captured_[1].size();
        Pump(10);
        if (raw_.size() + captured_[0].size() + captured_[1].size() == before) break;
    }
    return status_;
}

void Session::Signal(int sig) {
    // pid_ is the direct child, so with underShell the signal reaches the leader and not the
    // program.
    if (pid_ > 0 && !ended_) kill(pid_, sig);
}

// Closing the master makes the kernel hang up the terminal, which sends SIGHUP to the session
// leader. Afterwards keys are dropped and ModesNow has no terminal to ask, but the last screen can
// still be read.
void Session::HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    masterDone_ = true;
}

void Session::Resize(int cols, int rows) {
    // Output written for the old size goes into the emulator before it changes. The emulator is
    // then resized ahead of the terminal, because TIOCSWINSZ sends SIGWINCH and the redraw must
    // meet the new size.
    Pump(0);
    opt_.cols = cols;
    opt_.rows = rows;
    if (vt_) vterm_set_size(Vt(vt_), rows, cols);
    struct winsize ws {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    if (master_ >= 0 && ioctl(master_, TIOCSWINSZ, &ws) != 0) ADD_FAILURE() << "TIOCSWINSZ: " << std::strerror(errno);
}

// Returns what has arrived so far without waiting; it stays empty unless stdout goes to a pipe.
std::string Session::Stdout() {
    Pump(0);
    return captured_[0];
}

std::string Session::Stderr() {
    Pump(0);
    return captured_[1];
}

// Still answers after the program has ended, because Pump leaves the master open when the other
// side closes.
std::string Session::ModesNow() { return master_ >= 0 ? ModesText(master_) : std::string("no terminal"); }

// Runs the program in place, without a terminal, in the executable's own directory. WaitExit
// drains the pipes before the texts are read, and an end by signal or timeout fails the test.
Ran RunToEnd(const std::string& exe, std::vector<std::string> args,
             std::vector<std::pair<std::string, std::string>> env, int timeoutMs) {
    RunOptions o;
    o.exe = exe;
    o.copyExe = false;
    o.args = std::move(args);
    o.env = std::move(env);
    o.noTerminal = true;
    o.timeoutMs = timeoutMs;
    Session s(o);
    ExitStatus end = s.WaitExit(timeoutMs);
    EXPECT_TRUE(end.exited) << exe;
    return {end.code, s.Stdout(), s.Stderr()};
}

}  // namespace harness
