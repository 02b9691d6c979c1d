#include "platform/fault_hook.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#ifdef ZORVA_FAULT_INJECTION

namespace {

// The test-only trace (ZORVA_FAULT_TRACE names its file): one line "#N", with the
// operation's code location, work and file after tabs, as the N-th guarded operation
// begins, "#-" as an unguarded one begins, "@engine" and "@" as the import engine's
// work begins and ends, and one line "KIND PATH" for each call that acts on a file, so
// that a test can tell which file and which kind of work each guarded operation really
// did.
int traceFd = -2;

void Trace(const std::string& line) {
    if (traceFd == -2) {
        const char* path = std::getenv("ZORVA_FAULT_TRACE");
        traceFd = path != nullptr && *path != '\0'
                      ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)
                      : -1;
    }
    if (traceFd < 0) return;
    std::string text = line + "\n";
    if (write(traceFd, text.data(), text.size()) < 0) return;
}

bool Tracing() {
    if (traceFd == -2) Trace("#-");
    return traceFd >= 0;
}

}  // namespace

void TraceFd(const char* kind, int fd) {
    if (!Tracing()) return;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n > 0) Trace(std::string(kind) + " " + std::string(target, size_t(n)));
}

void TracePath(const char* kind, const std::string& path) {
    if (Tracing()) Trace(std::string(kind) + " " + path);
}

void TraceMark(const char* line) {
    if (Tracing()) Trace(line);
}

// The fault hook of the test-only build: ZORVA_FAULT "N:E" gives DOS error E to the N-th
// guarded operation of the run. A new ZORVA_FAULT text starts the count again, so that a
// test can set it in-process. "N:kill" ends the process with SIGKILL as the N-th
// operation begins: a run cut off there, with nothing cleaned up.
int FaultOfSweep(const Site& site, const char* operation, const std::string& dosPath) {
    static std::string seen;
    static long count = 0, target = 0, error = 0;
    static bool killed = false;
    const char* text = std::getenv("ZORVA_FAULT");
    if (std::string(text ? text : "") != seen) {
        seen = text ? text : "";
        count = 0;
        char word[8] = "";
        killed = std::sscanf(seen.c_str(), "%ld:%7s", &target, word) == 2 && std::strcmp(word, "kill") == 0;
        if (!killed && (std::sscanf(seen.c_str(), "%ld:%ld", &target, &error) != 2 || error <= 0)) target = 0;
    }
    ++count;
    if (Tracing()) {
        char location[16];
        std::snprintf(location, sizeof location, "%08X", unsigned(CodeLocation(site)));
        Trace("#" + std::to_string(count) + "\t" + location + "\t" + operation + "\t" + dosPath);
    }
    if (target > 0 && count == target) {
        if (killed) raise(SIGKILL);
        return int(error);
    }
    return 0;
}

#endif
