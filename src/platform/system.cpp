// Clock and process services.
#include "platform/system.h"
#include "platform/dos_namespace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <vector>

#include "platform/syscalls.h"
#include "platform/terminal_link.h"

namespace {
std::vector<std::string> arguments;  // argv[0], argv[1], ...
volatile sig_atomic_t stopSignal = 0;

void NoteStopSignal(int signal) { stopSignal = signal; }
}  // namespace

DateTime ReadClock() {
    // One reading for both, so that a run across midnight cannot pair a date with the
    // wrong day's time.
    std::tm local{};
    int hundredths = 0;
    SysLocalTime(local, hundredths);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return DateTime{uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1), uint16_t(local.tm_mday),
                    uint16_t(local.tm_hour),        uint16_t(local.tm_min),     uint16_t(local.tm_sec),
                    uint16_t(hundredths),           uint16_t(local.tm_wday)};
}

double TimeOfDaySeconds() {
    DateTime now = ReadClock();
    // 13:30:15.25 gives 46800 + 1800 + 15 + 0.25 = 48615.25.
    return now.hour * 3600.0 + now.minute * 60.0 + now.second + now.hundredths / 100.0;
}

// From 86390 to 20 gives -86370 + 86400 = 30 seconds. Only one midnight can be made good, so the
// span must be shorter than a day.
double ElapsedSeconds(double start, double end) {
    constexpr double kSecondsPerDay = 86400;
    return end < start ? end - start + kSecondsPerDay : end - start;
}

void StartProcess(const char* program) {
    // Comes first so that the message below has a standard error to go to.
    SysOpenClosedStandardStreams();
    std::string problem = DriveMapProblem();
    if (problem.empty()) return;
    SysWriteStandardError(std::string(program) + ": " + problem + "\n");
    SysExitNow(1);
}

void SetProgramArguments(int argc, char** argv) { arguments.assign(argv, argv + (argc > 0 ? argc : 0)); }

std::string FirstArgument() {
    if (arguments.size() < 2) return std::string();
    // Only argv[1] is looked at: " /a b" gives "/a".
    const std::string& text = arguments[1];
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    size_t end = text.find_first_of(" \t", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

long ProcessId() { return SysProcessId(); }

std::string ProgramPath() {
    std::string path = SysReadLink("/proc/self/exe");
    if (!path.empty()) return path;
    // No /proc: the name we were started by, made absolute.
    std::string started = arguments.empty() ? std::string() : arguments[0];
    std::string real = SysRealPath(started);
    return real.empty() ? started : real;
}

std::string UserConfigDirectory() {
    auto asDirectory = [](std::string path) {
        while (!path.empty() && path.back() == '/') path.pop_back();
        return path + "/";
    };
    // A relative XDG_CONFIG_HOME is invalid by the rules, and so ignored.
    const std::string xdg = SysEnvironment("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return asDirectory(xdg);
    const std::string home = SysHomeDirectory();
    if (home.empty()) return std::string();
    return asDirectory(home) + ".config/";
}

void EndProgram(int exitCode) {
    if (stopSignal != 0) EndByStopSignal();
    terminalLink.restore();
    std::exit(exitCode);
}

namespace {

// The signals are noted for the run to look at, not acted on at once; with keepIgnored,
// one the program was started with ignored (nohup) stays ignored.
void NoteStopSignals(std::initializer_list<int> signals, bool keepIgnored) {
    struct sigaction sa {};
    sa.sa_handler = NoteStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a key wait returns to look at the flag
    for (int signal : signals) {
        struct sigaction was {};
        sigaction(signal, nullptr, &was);
        if (!keepIgnored || was.sa_handler != SIG_IGN) sigaction(signal, &sa, nullptr);
    }
}

}  // namespace

void CatchStopSignals() { NoteStopSignals({SIGHUP, SIGTERM}, false); }

void CatchCommandStopSignals() { NoteStopSignals({SIGHUP, SIGTERM, SIGINT}, true); }

int StopSignal() { return stopSignal; }

void AddStopSignals(sigset_t& set) {
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGTERM);
}

void EndByStopSignal() {
    const int signal = stopSignal != 0 ? int(stopSignal) : SIGTERM;
    terminalLink.restore();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // not reached: the signal's default action ends the process
}
