// How long a large import takes, against the cost of copying the two files it changes.
//
// Builds a BBS with 20,000 message areas, 5,000 users of 4,096-byte scan records and
// 10,000 new FastEcho areas, runs the real program in an 80x25 pseudo-terminal and
// chooses "Import All". It prints, each the best of a few runs:
// - the copy floor: one plain copy of MAREAS.DAT and of MSCAN.DAT, timed in the same run;
// - the import: from the key press to the program's end;
// - the whole run: from the start to the end, the program's fixed pause left out;
// - the cost per new area with 5,000 and with 20,000 existing areas (fourfold);
// and each against the floor.
//
//   build/bench/import_bench [path/to/zorva] [work directory]
//
// ZORVA_BENCH_WRAPPER, when set, is a command put in front of the program for one run
// of the large BBS (for example "strace -c -f -o /tmp/calls"); nothing is timed then.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/writers.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNewAreas = 10000;
constexpr int kRuns = 3;
// The program's own fixed pause after its start-up steps.
constexpr double kFixedPauses = 0.300;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

fixtures::Bbs LargeBbs(int existing) {
    fixtures::Bbs bbs;
    bbs.config.mscanrecsize = 4096;  // room for 32768 areas
    bbs.users = 5000;
    bbs.network.aka[0] = {1, 100, 1, 0};
    bbs.network.aka[1] = {2, 200, 2, 0};
    for (int i = 0; i < existing; ++i) {
        fixtures::MArea a;
        a.name = "Existing area " + std::to_string(i);
        a.msgpath = "C:\\MSGS\\";
        a.filename = "OLD" + std::to_string(i);
        a.qwkindex = i;
        bbs.mareas.push_back(a);
    }
    bbs.fastecho.groupNames = {"Everything"};
    bbs.fastecho.addresses = {{2, 200, 2, 0}};
    for (int i = 0; i < kNewAreas; ++i) {
        fixtures::FeArea a;
        a.tag = "BENCH.AREA." + std::to_string(i);
        a.path = "C:\\MAIL\\NEW" + std::to_string(i);
        a.description = "Benchmark area " + std::to_string(i);
        bbs.fastecho.areas.push_back(a);
    }
    return bbs;
}

// Copies a file once, as a backup would: read and write in large blocks; durable: also
// written through to the disk, as the program's backups must be before it changes anything.
void CopyOnce(const std::string& from, const std::string& to, bool durable = false) {
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        std::perror("copy");
        std::exit(1);
    }
    static char buffer[1 << 16];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;)
        if (write(out, buffer, size_t(n)) != n) {
            std::perror("copy");
            std::exit(1);
        }
    if (durable && fsync(out) != 0) {
        std::perror("fsync");
        std::exit(1);
    }
    close(in);
    close(out);
}

// Reads what the program draws until `text` has appeared (or, when text is empty,
// until the program closes the terminal); keeps the program from blocking on output.
// Only changed cells are sent, so a text is looked for by a word without blanks.
bool Drain(int master, std::string& seen, const std::string& text) {
    char buffer[1 << 16];
    for (;;) {
        if (!text.empty() && seen.find(text) != std::string::npos) return true;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return text.empty();
        seen.append(buffer, size_t(n));
        if (seen.size() > (1 << 20)) seen.erase(0, seen.size() - 4096);
    }
}

struct Tree {
    std::string dir, mareas, mscan, exe;
};

Tree WriteTree(const std::string& programExe, const std::string& dir, int existing) {
    std::filesystem::remove_all(dir);
    fixtures::WriteBbs(dir, LargeBbs(existing));
    // Each build keeps its own ZORVA.DAT layout beside itself.
    const bool os2 = programExe.find("/os2/") != std::string::npos;
    fixtures::WriteZorvaDat(dir + "/PROG", os2 ? fixtures::Layout::Os2 : fixtures::Layout::Dos,
                            fixtures::SampleDefaults());
    std::filesystem::copy_file(programExe, dir + "/PROG/zorva");
    return {dir, fixtures::DataPath(dir, "MAREAS.DAT"), fixtures::DataPath(dir, "MSCAN.DAT"), dir + "/PROG/zorva"};
}

double CopyFloor(const Tree& t, bool durable = false) {
    auto start = Clock::now();
    CopyOnce(t.mareas, t.dir + "/MAREAS.COPY", durable);
    CopyOnce(t.mscan, t.dir + "/MSCAN.COPY", durable);
    return SecondsSince(start);
}

struct RunTimes {
    double import = 0;  // key press to the end
    double whole = 0;   // start to the end, the wait for our key and the fixed pauses left out
    long long newAreas = 0;
};

bool RunProgram(const Tree& t, const std::vector<std::string>& wrapper, RunTimes& times) {
    const long long before = fixtures::FileSize(t.mareas) / 380;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return false;
    }
    if (pid == 0) {
        setenv("ZORVA_DRIVES", fixtures::DrivesValue(t.dir).c_str(), 1);
        setenv("TERM", "xterm", 1);
        if (chdir((t.dir + "/PROG").c_str()) != 0) _exit(126);
        std::vector<std::string> words = wrapper;
        words.push_back(t.exe);
        std::vector<char*> args;
        for (std::string& w : words) args.push_back(w.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }

    std::string seen;
    if (!Drain(master, seen, "import?")) {
        std::fprintf(stderr, "the group screen did not appear\n");
        return false;
    }
    const double startUp = SecondsSince(start);
    auto keyPress = Clock::now();
    if (write(master, "!", 1) != 1) return false;
    Drain(master, seen, "");
    int status = 0;
    waitpid(pid, &status, 0);
    times.import = SecondsSince(keyPress);
    times.whole = startUp + times.import - kFixedPauses;
    close(master);
    times.newAreas = fixtures::FileSize(t.mareas) / 380 - before;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || times.newAreas != kNewAreas) {
        std::fprintf(stderr, "the run did not go through: exit status %d, %lld areas added\n", status,
                     times.newAreas);
        return false;
    }
    return true;
}

struct Best {
    double floor = 1e9, durableFloor = 1e9, import = 1e9, whole = 1e9;
};

bool Measure(const std::string& exe, const std::string& dir, int existing, Best& best) {
    for (int run = 0; run < kRuns; ++run) {
        Tree t = WriteTree(exe, dir, existing);
        best.floor = std::min(best.floor, CopyFloor(t));
        RunTimes times;
        if (!RunProgram(t, {}, times)) return false;
        best.import = std::min(best.import, times.import);
        best.whole = std::min(best.whole, times.whole);
        best.floor = std::min(best.floor, CopyFloor(t));
        best.durableFloor = std::min(best.durableFloor, CopyFloor(t, true));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string exe = argc > 1 ? argv[1] : ZORVA_BENCH_EXE;
    const std::string dir = argc > 2 ? argv[2] : "/tmp/zorva-bench";

    if (const char* text = std::getenv("ZORVA_BENCH_WRAPPER")) {
        std::vector<std::string> wrapper;
        std::istringstream words(text);
        for (std::string w; words >> w;) wrapper.push_back(w);
        RunTimes times;
        bool done = RunProgram(WriteTree(exe, dir, 20000), wrapper, times);
        std::printf("one run under \"%s\": %s\n", text, done ? "went through" : "FAILED");
        return done ? 0 : 1;
    }

    std::printf("%d new areas, 5000 users of 4096-byte scan records, best of %d runs\n", kNewAreas, kRuns);
    Best large, small;
    if (!Measure(exe, dir, 20000, large) || !Measure(exe, dir, 5000, small)) return 1;
    const double perAreaLarge = large.import / kNewAreas, perAreaSmall = small.import / kNewAreas;
    std::printf("into 20000 existing areas:\n");
    std::printf("  copy of MAREAS.DAT and MSCAN.DAT (floor): %8.3f s\n", large.floor);
    std::printf("  import after the key press:               %8.3f s  %6.1f x floor\n", large.import,
                large.import / large.floor);
    std::printf("  whole run, fixed pauses left out:         %8.3f s  %6.1f x floor\n", large.whole,
                large.whole / large.floor);
    std::printf("  the copy written through to the disk:     %8.3f s  (the backups' own cost)\n",
                large.durableFloor);
    std::printf("  whole run against the durable copy:                  %6.1f x\n",
                large.whole / large.durableFloor);
    std::printf("per new area, import after the key press:\n");
    std::printf("  into  5000 existing areas:                %8.2f us\n", perAreaSmall * 1e6);
    std::printf("  into 20000 existing areas:                %8.2f us  %6.2f x\n", perAreaLarge * 1e6,
                perAreaLarge / perAreaSmall);
    return 0;
}
