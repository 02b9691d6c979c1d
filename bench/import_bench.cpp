// How long a large import takes, against the cost of copying the two files it changes.
//
// Builds a BBS with 20,000 message areas, 5,000 users of 4,096-byte scan records and
// 10,000 new FastEcho areas, runs the real program in an 80x25 pseudo-terminal, chooses
// "Import All", and times the run from that key press to the program's end. In the same
// run it times one plain copy of MAREAS.DAT and of MSCAN.DAT and prints the ratio.
//
//   build/bench/import_bench [path/to/zorva] [work directory]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/writers.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

fixtures::Bbs LargeBbs() {
    fixtures::Bbs bbs;
    bbs.config.mscanrecsize = 4096;  // room for 32768 areas
    bbs.users = 5000;
    bbs.network.aka[0] = {1, 100, 1, 0};
    bbs.network.aka[1] = {2, 200, 2, 0};
    for (int i = 0; i < 20000; ++i) {
        fixtures::MArea a;
        a.name = "Existing area " + std::to_string(i);
        a.msgpath = "C:\\MSGS\\";
        a.filename = "OLD" + std::to_string(i);
        a.qwkindex = i;
        bbs.mareas.push_back(a);
    }
    bbs.fastecho.groupNames = {"Everything"};
    bbs.fastecho.addresses = {{2, 200, 2, 0}};
    for (int i = 0; i < 10000; ++i) {
        fixtures::FeArea a;
        a.tag = "BENCH.AREA." + std::to_string(i);
        a.path = "C:\\MAIL\\NEW" + std::to_string(i);
        a.description = "Benchmark area " + std::to_string(i);
        bbs.fastecho.areas.push_back(a);
    }
    return bbs;
}

// Copies a file once, as a backup would: read and write in large blocks.
void CopyOnce(const std::string& from, const std::string& to) {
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

}  // namespace

int main(int argc, char** argv) {
    const std::string exe = argc > 1 ? argv[1] : ZORVA_BENCH_EXE;
    const std::string dir = argc > 2 ? argv[2] : "/tmp/zorva-bench";
    std::filesystem::remove_all(dir);

    std::printf("writing the BBS under %s...\n", dir.c_str());
    fixtures::WriteBbs(dir, LargeBbs());
    fixtures::ZorvaDefaults defaults = fixtures::SampleDefaults();
    // Each build keeps its own ZORVA.DAT layout beside itself.
    const bool os2 = exe.find("/os2/") != std::string::npos;
    fixtures::WriteZorvaDat(dir + "/PROG", os2 ? fixtures::Layout::Os2 : fixtures::Layout::Dos, defaults);
    std::filesystem::copy_file(exe, dir + "/PROG/zorva");

    const std::string mareas = fixtures::DataPath(dir, "MAREAS.DAT");
    const std::string mscan = fixtures::DataPath(dir, "MSCAN.DAT");
    auto copyStart = Clock::now();
    CopyOnce(mareas, dir + "/MAREAS.COPY");
    CopyOnce(mscan, dir + "/MSCAN.COPY");
    const double copySeconds = SecondsSince(copyStart);

    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (pid == 0) {
        setenv("ZORVA_DRIVES", fixtures::DrivesValue(dir).c_str(), 1);
        setenv("TERM", "xterm", 1);
        if (chdir((dir + "/PROG").c_str()) != 0) _exit(126);
        execl((dir + "/PROG/zorva").c_str(), "zorva", static_cast<char*>(nullptr));
        _exit(127);
    }

    std::string seen;
    if (!Drain(master, seen, "import?")) {
        std::fprintf(stderr, "the group screen did not appear\n");
        return 1;
    }
    auto importStart = Clock::now();
    if (write(master, "!", 1) != 1) return 1;
    Drain(master, seen, "");
    int status = 0;
    waitpid(pid, &status, 0);
    const double importSeconds = SecondsSince(importStart);

    const long long areas = fixtures::FileSize(mareas) / 380;
    std::printf("exit code %d, MAREAS.DAT now holds %lld areas (%lld new)\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, areas, areas - 20000);
    std::printf("import of 10000 areas:              %8.3f s\n", importSeconds);
    std::printf("copy of MAREAS.DAT and MSCAN.DAT:   %8.3f s\n", copySeconds);
    std::printf("ratio import / copy:                %8.1f\n", importSeconds / copySeconds);
    return 0;
}
