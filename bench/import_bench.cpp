// How long a large import takes, against the cost of copying the two files it changes.
//
// Builds a BBS with 20,000 message areas, 5,000 users of 4,096-byte scan records and
// 10,000 new FastEcho areas, and imports them twice: with `zorva-tool import A --yes`
// (its lines going to a log file, as from cron) and with zorva in an 80x25
// pseudo-terminal ("Import All"). Each figure is the median of a few runs, each run on a
// freshly written tree, the copies timed in the same runs:
// - the plain copy: MAREAS.DAT and MSCAN.DAT copied once in 64 KiB blocks;
// - the durable copy: the same, then both copies written through to the disk, which is
//   what the backups must be before anything changes;
// - the least file work of such an import (LeastFileWork): the copies and changes that
//   the import's rules ask for, as plain system calls, for what the rest costs;
// - zorva-tool's whole run, from its start to its end;
// - zorva's import from the key press to its end, and its whole run, its fixed pause and
//   the wait for the key left out;
// - the cost per new area with 5,000 and with 20,000 existing areas (fourfold), and per
//   user with 5,000 and with 50,000 users (tenfold);
// - the peak memory of each program;
// and the same at 32,000 areas (22,000 existing) and at 50,000 users, and for a second run:
// the tree imported once before (10,000 areas into 10,000, untimed), so that the backups
// and a restore point of that run are there, then FastEcho's list changed to 10,000 other
// areas, imported into the 20,000 as the first figure's are.
//
//   build/bench/import_bench [path/to/zorva] [work directory]
//
// zorva-tool is taken from beside zorva.
//
// ZORVA_BENCH_WRAPPER, when set, is a command put in front of each program for one run of
// each on the large BBS; "{}" in it becomes the program's name (for example
// "strace -c -f -o /tmp/calls.{}"). Nothing is timed then. ZORVA_BENCH_EXISTING and
// ZORVA_BENCH_USERS change that BBS (20000 and 5000); ZORVA_BENCH_SECOND=1 makes the runs
// second runs.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/writers.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNewAreas = 10000;
constexpr int kRuns = 5;
// zorva's own fixed pause after its start-up steps.
constexpr double kFixedPauses = 0.300;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Size {
    int existing = 20000;
    int users = 5000;
    bool second = false;  // a second run, over the backups of an earlier import
};

// The new areas of the list, numbered from `first`.
std::vector<fixtures::FeArea> NewAreas(int first) {
    std::vector<fixtures::FeArea> areas;
    for (int i = first; i < first + kNewAreas; ++i) {
        fixtures::FeArea a;
        a.tag = "BENCH.AREA." + std::to_string(i);
        a.path = "C:\\MAIL\\NEW" + std::to_string(i);
        a.description = "Benchmark area " + std::to_string(i);
        areas.push_back(a);
    }
    return areas;
}

fixtures::Bbs LargeBbs(Size size) {
    fixtures::Bbs bbs;
    bbs.config.mscanrecsize = 4096;  // room for 32768 areas
    bbs.users = size.users;
    bbs.network.aka[0] = {1, 100, 1, 0};
    bbs.network.aka[1] = {2, 200, 2, 0};
    for (int i = 0; i < size.existing; ++i) {
        fixtures::MArea a;
        a.name = "Existing area " + std::to_string(i);
        a.msgpath = "C:\\MSGS\\";
        a.filename = "OLD" + std::to_string(i);
        a.qwkindex = i;
        bbs.mareas.push_back(a);
    }
    bbs.fastecho.groupNames = {"Everything"};
    bbs.fastecho.addresses = {{2, 200, 2, 0}};
    bbs.fastecho.areas = NewAreas(0);
    return bbs;
}

[[noreturn]] void Stop(const char* what) {
    std::perror(what);
    std::exit(1);
}

// Copies a file once, in large blocks; durable: also written through to the disk;
// early: each block sent on its way to the disk as soon as it is written.
void CopyOnce(const std::string& from, const std::string& to, bool durable, bool early = false) {
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) Stop("copy");
    static char buffer[1 << 16];
    off_t done = 0;
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0; done += n) {
        if (write(out, buffer, size_t(n)) != n) Stop("copy");
        if (early && (done + n) % (1 << 20) == 0) sync_file_range(out, 0, done + n, SYNC_FILE_RANGE_WRITE);
    }
    if (durable && fsync(out) != 0) Stop("fsync");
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

// A child's peak memory counts the pages it shared with this process until it ran the
// program: the memory freed since the tree was written goes back to the system first,
// so that the peak is the program's own.
void ShrinkBeforeFork() { malloc_trim(0); }

struct Tree {
    std::string dir, mareas, mscan, zorva, tool;
};

struct RunTimes {
    double import = 0;  // zorva: key press to the end
    double whole = 0;   // start to the end (zorva: the wait for our key and the fixed pause left out)
    long peakKiB = 0;   // the program's peak resident memory
};

bool RunTool(const Tree& t, const std::vector<std::string>& wrapper, RunTimes& times);

Tree WriteTree(const std::string& zorvaExe, const std::string& dir, Size size) {
    std::filesystem::remove_all(dir);
    Size first = size;
    if (size.second) first.existing -= kNewAreas;
    const fixtures::Bbs bbs = LargeBbs(first);
    fixtures::WriteBbs(dir, bbs);
    // Each build keeps its own ZORVA.DAT layout beside itself.
    const bool os2 = zorvaExe.find("/os2/") != std::string::npos;
    fixtures::WriteZorvaDat(dir + "/PROG", os2 ? fixtures::Layout::Os2 : fixtures::Layout::Dos,
                            fixtures::SampleDefaults());
    const std::string toolExe = std::filesystem::path(zorvaExe).parent_path() / "zorva-tool";
    std::filesystem::copy_file(zorvaExe, dir + "/PROG/zorva");
    std::filesystem::copy_file(toolExe, dir + "/PROG/zorva-tool");
    Tree t{dir, fixtures::DataPath(dir, "MAREAS.DAT"), fixtures::DataPath(dir, "MSCAN.DAT"), dir + "/PROG/zorva",
           dir + "/PROG/zorva-tool"};
    if (size.second) {
        RunTimes untimed;
        if (!RunTool(t, {}, untimed)) std::exit(1);
        fixtures::FastEchoFile list = bbs.fastecho;
        list.areas = NewAreas(kNewAreas);
        fixtures::WriteFile(fixtures::FastEchoPath(dir), fixtures::FastEchoBytes(list));
    }
    // Nothing of the tree's own writing is left for a timed run to wait for.
    sync();
    return t;
}

double CopyBoth(const Tree& t, bool durable) {
    auto start = Clock::now();
    CopyOnce(t.mareas, t.dir + "/MAREAS.COPY", durable);
    CopyOnce(t.mscan, t.dir + "/MSCAN.COPY", durable);
    return SecondsSince(start);
}

void FlushNamed(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0) Stop("fdatasync");
    close(fd);
}

// The file work an import cannot leave out, as plain system calls on the copies that
// CopyBoth made: both files copied and written through to the disk (the backups), the
// new records appended to MAREAS.DAT, in every scan record the bytes of the new areas'
// bits changed in place, a block of users at a time, and both written through. No
// decision, digest, note or marker: what is left of a run once its work is taken away.
double LeastFileWork(const Tree& t, int existing) {
    const std::string mareas = t.dir + "/MAREAS.COPY", mscan = t.dir + "/MSCAN.COPY";
    auto start = Clock::now();
    CopyOnce(mareas, mareas + ".BAK", false, true);
    CopyOnce(mscan, mscan + ".BAK", false, true);
    FlushNamed(mareas + ".BAK");
    FlushNamed(mscan + ".BAK");
    int fd = open(mareas.c_str(), O_WRONLY | O_APPEND);
    std::vector<char> records(size_t(kNewAreas) * 380, 'x');
    if (fd < 0 || write(fd, records.data(), records.size()) != ssize_t(records.size()) || fdatasync(fd) != 0)
        Stop("append");
    close(fd);
    fd = open(mscan.c_str(), O_RDWR);
    if (fd < 0) Stop("scan records");
    const off_t first = existing / 8, span = kNewAreas / 8;
    std::vector<char> block(1 << 20);
    for (off_t at = 0;; at += off_t(block.size())) {
        const ssize_t got = pread(fd, block.data(), block.size(), at);
        if (got <= 0) break;
        for (ssize_t user = 0; user + 4096 <= got; user += 4096)
            std::memset(block.data() + user + first, 0xFF, size_t(span));
        if (pwrite(fd, block.data(), size_t(got), at) != got) Stop("scan records");
        sync_file_range(fd, at, got, SYNC_FILE_RANGE_WRITE);
    }
    if (fdatasync(fd) != 0) Stop("fdatasync");
    close(fd);
    return SecondsSince(start);
}

std::vector<std::string> Wrapped(const std::vector<std::string>& wrapper, const std::string& exe,
                                 const std::string& name) {
    std::vector<std::string> words;
    for (std::string w : wrapper) {
        if (size_t at = w.find("{}"); at != std::string::npos) w.replace(at, 2, name);
        words.push_back(w);
    }
    words.push_back(exe);
    return words;
}

[[noreturn]] void Exec(const Tree& t, std::vector<std::string> words) {
    setenv("ZORVA_DRIVES", fixtures::DrivesValue(t.dir).c_str(), 1);
    setenv("TERM", "xterm", 1);
    if (chdir((t.dir + "/PROG").c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

bool WentThrough(const Tree& t, long long before, int status, const char* program) {
    const long long added = fixtures::FileSize(t.mareas) / 380 - before;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && added == kNewAreas) return true;
    std::fprintf(stderr, "%s did not go through: exit status %d, %lld areas added\n", program, status, added);
    return false;
}

bool RunZorva(const Tree& t, const std::vector<std::string>& wrapper, RunTimes& times) {
    const long long before = fixtures::FileSize(t.mareas) / 380;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    ShrinkBeforeFork();
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) Stop("forkpty");
    if (pid == 0) Exec(t, Wrapped(wrapper, t.zorva, "zorva"));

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
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    times.import = SecondsSince(keyPress);
    times.whole = startUp + times.import - kFixedPauses;
    times.peakKiB = usage.ru_maxrss;
    close(master);
    return WentThrough(t, before, status, "zorva");
}

bool RunTool(const Tree& t, const std::vector<std::string>& wrapper, RunTimes& times) {
    const long long before = fixtures::FileSize(t.mareas) / 380;
    std::vector<std::string> words = Wrapped(wrapper, t.tool, "zorva-tool");
    for (const char* w : {"import", "A", "--yes"}) words.push_back(w);
    ShrinkBeforeFork();
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid < 0) Stop("fork");
    if (pid == 0) {
        // Its lines go to a log, as from cron; nothing is on a terminal.
        int log = open((t.dir + "/zorva.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int none = open("/dev/null", O_RDWR);
        if (log < 0 || none < 0) _exit(126);
        dup2(none, 0);
        dup2(log, 1);
        dup2(log, 2);
        Exec(t, words);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    times.whole = SecondsSince(start);
    times.peakKiB = usage.ru_maxrss;
    return WentThrough(t, before, status, "zorva-tool");
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double copy = 0, durable = 0;
    double least = 0;                        // LeastFileWork
    double tool = 0;                         // zorva-tool's whole run
    double import = 0, whole = 0;            // zorva's
    long toolPeakKiB = 0, zorvaPeakKiB = 0;  // the largest of the runs
};

// Every run writes the tree afresh, copies it plainly and durably, then imports.
bool Measure(const std::string& zorvaExe, const std::string& dir, Size size, Figures& f) {
    std::vector<double> copy, durable, least, tool, import, whole;
    for (int run = 0; run < kRuns; ++run) {
        Tree t = WriteTree(zorvaExe, dir, size);
        copy.push_back(CopyBoth(t, false));
        durable.push_back(CopyBoth(t, true));
        least.push_back(LeastFileWork(t, size.existing));
        RunTimes times;
        if (!RunTool(t, {}, times)) return false;
        tool.push_back(times.whole);
        f.toolPeakKiB = std::max(f.toolPeakKiB, times.peakKiB);

        t = WriteTree(zorvaExe, dir, size);
        copy.push_back(CopyBoth(t, false));
        durable.push_back(CopyBoth(t, true));
        if (!RunZorva(t, {}, times)) return false;
        import.push_back(times.import);
        whole.push_back(times.whole);
        f.zorvaPeakKiB = std::max(f.zorvaPeakKiB, times.peakKiB);
    }
    f.copy = Median(copy);
    f.durable = Median(durable);
    f.least = Median(least);
    f.tool = Median(tool);
    f.import = Median(import);
    f.whole = Median(whole);
    return true;
}

void Print(const char* title, const Figures& f) {
    std::printf("%s\n", title);
    std::printf("  plain copy of MAREAS.DAT and MSCAN.DAT:     %8.3f s\n", f.copy);
    std::printf("  the same copy written through to the disk:  %8.3f s\n", f.durable);
    std::printf("  the least file work of such an import:      %8.3f s  %5.2f x durable copy  %5.2f x plain copy\n",
                f.least, f.least / f.durable, f.least / f.copy);
    std::printf("  zorva-tool import A --yes, whole run:       %8.3f s  %5.2f x durable copy  %5.2f x plain copy\n",
                f.tool, f.tool / f.durable, f.tool / f.copy);
    std::printf("  zorva, import after the key press:          %8.3f s  %5.2f x plain copy\n", f.import,
                f.import / f.copy);
    std::printf("  zorva, whole run, fixed pause left out:     %8.3f s  %5.2f x durable copy\n", f.whole,
                f.whole / f.durable);
    std::printf("  peak memory: zorva-tool %.1f MiB, zorva %.1f MiB\n", f.toolPeakKiB / 1024.0,
                f.zorvaPeakKiB / 1024.0);
}

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string exe = std::filesystem::absolute(argc > 1 ? argv[1] : ZORVA_BENCH_EXE);
    const std::string dir = std::filesystem::absolute(argc > 2 ? argv[2] : "/tmp/zorva-bench");

    if (const char* text = std::getenv("ZORVA_BENCH_WRAPPER")) {
        std::vector<std::string> wrapper;
        std::istringstream words(text);
        for (std::string w; words >> w;) wrapper.push_back(w);
        const Size size{EnvNumber("ZORVA_BENCH_EXISTING", 20000), EnvNumber("ZORVA_BENCH_USERS", 5000),
                        EnvNumber("ZORVA_BENCH_SECOND", 0) != 0};
        RunTimes times;
        bool tool = RunTool(WriteTree(exe, dir, size), wrapper, times);
        bool zorva = RunZorva(WriteTree(exe, dir, size), wrapper, times);
        std::printf("one run of each under \"%s\", %d existing areas, %d users: zorva-tool %s, zorva %s\n", text,
                    size.existing, size.users, tool ? "went through" : "FAILED", zorva ? "went through" : "FAILED");
        return tool && zorva ? 0 : 1;
    }

    std::printf("%d new areas, scan records of 4096 bytes, median of %d runs\n", kNewAreas, kRuns);
    Figures large, fewAreas, areas32k, manyUsers, second;
    if (!Measure(exe, dir, {20000, 5000}, large) || !Measure(exe, dir, {5000, 5000}, fewAreas) ||
        !Measure(exe, dir, {22000, 5000}, areas32k) || !Measure(exe, dir, {20000, 50000}, manyUsers) ||
        !Measure(exe, dir, {20000, 5000, true}, second))
        return 1;
    Print("into 20000 existing areas, 5000 users:", large);
    Print("the same as a second run, the backups of an earlier import there:", second);
    Print("into 22000 existing areas (32000 after), 5000 users:", areas32k);
    Print("into 20000 existing areas, 50000 users:", manyUsers);

    const double perAreaFew = fewAreas.import / kNewAreas, perAreaLarge = large.import / kNewAreas;
    std::printf("per new area, zorva's import after the key press:\n");
    std::printf("  into  5000 existing areas:                  %8.2f us\n", perAreaFew * 1e6);
    std::printf("  into 20000 existing areas:                  %8.2f us  %5.2f x\n", perAreaLarge * 1e6,
                perAreaLarge / perAreaFew);
    const double perUserFew = large.tool / 5000, perUserMany = manyUsers.tool / 50000;
    std::printf("per user, zorva-tool's whole run:\n");
    std::printf("  5000 users:                                 %8.2f us\n", perUserFew * 1e6);
    std::printf("  50000 users:                                %8.2f us  %5.2f x\n", perUserMany * 1e6,
                perUserMany / perUserFew);
    return 0;
}
