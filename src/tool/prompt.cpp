// The question before import and undo change anything, asked on the terminal: standard
// input when it is one, otherwise the controlling terminal, so that standard output may
// go to a log or a pipe (`zorva-tool import A | tee log`).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "common/letters.h"
#include "platform/syscalls.h"
#include "tool/tool.h"

namespace {

struct Terminal {
    int in = -1;   // where the answer is read
    int out = -1;  // where the question is written
};

// Standard input and standard error when they are a terminal; the controlling terminal
// for what is not.
Terminal FindTerminal() {
    static bool looked = false;
    static Terminal found;
    if (looked) return found;
    looked = true;
    int tty = -1;
    auto controlling = [&tty] {
        if (tty < 0) tty = SysOpen("/dev/tty", O_RDWR);
        return tty;
    };
    found.in = isatty(STDIN_FILENO) ? STDIN_FILENO : controlling();
    if (found.in < 0) return found = {};
    found.out = isatty(STDERR_FILENO) ? STDERR_FILENO : controlling();
    if (found.out < 0) found.out = STDERR_FILENO;
    return found;
}

// A read that found the terminal hung up: EIO, or the end of input with the hang-up
// shown (the end alone is Ctrl-D).
bool HungUp(int fd, int64_t got) {
    if (got == -EIO) return true;
    if (got != 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

volatile int interrupted = 0;

void NoteInterrupt(int) { interrupted = 1; }

void WriteTerminal(int fd, const std::string& text) {
    if (SysWrite(fd, text.data(), text.size()) != int64_t(text.size()) && fd == STDERR_FILENO) {
        // The question could not be shown: no answer can count.
        ToolMessage("cannot write the question to the terminal");
        ExitWithOutput(kExitIoError);
    }
}

}  // namespace

bool CanAsk() { return FindTerminal().in >= 0; }

bool Confirmed(const std::string& question) {
    const Terminal terminal = FindTerminal();
    if (terminal.in < 0) return false;
    FlushOutput();  // what standard output holds goes out before the question

    // Ctrl-C at the question ends the program before anything changes, with its own code;
    // caught from before the question shows.
    struct sigaction interrupt {
    }, before{};
    interrupt.sa_handler = NoteInterrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupted = 0;
    sigaction(SIGINT, &interrupt, &before);
    WriteTerminal(terminal.out, question + " [y/N] ");
    std::string answer;
    char c = 0;
    while (!interrupted) {
        const int64_t n = SysReadSome(terminal.in, &c, 1, &interrupted);
        if (n <= 0 && HungUp(terminal.in, n)) {
            // A closed terminal: the program ends as the SIGHUP that follows ends it,
            // nothing changed, and no failure to show the answer reported (unless the
            // sysop ignores SIGHUP, as nohup does: then it is no answer).
            struct sigaction hangUp {};
            sigaction(SIGHUP, nullptr, &hangUp);
            if (hangUp.sa_handler != SIG_IGN) {
                std::signal(SIGHUP, SIG_DFL);
                std::raise(SIGHUP);
            }
        }
        if (n <= 0 || c == '\n' || answer.size() > 256) break;
        answer += c;
    }
    sigaction(SIGINT, &before, nullptr);
    if (interrupted) {
        WriteTerminal(terminal.out, "\n");
        ToolMessage("interrupted at the question; nothing changed");
        ExitWithOutput(kExitInterrupted);
    }
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
    return UpperCaseText(answer) == "Y" || UpperCaseText(answer) == "YES";
}
