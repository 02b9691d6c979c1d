/*
 * Finds dosbox on the search path and runs it as a child process under a time limit. The
 * configuration is written to disk first; the child then points its streams at a log and becomes
 * DOSBox, while the parent polls until it ends or the deadline passes. Where the run returns
 * false, the reason is in problem.
 */
#include "harness/dosbox_run.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

std::string DosBoxExecutable() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string candidate = dirs.substr(start, end - start) + "/dosbox";
        // An empty entry, as in "/bin::/usr/bin", is skipped; otherwise it would stand for /dosbox
        // in the root.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::string();
}

bool RunDosBox(const std::string& dir, const std::string& conf, std::string& problem, int seconds) {
    const std::string exe = DosBoxExecutable();
    if (exe.empty()) {
        problem = "dosbox is not installed (scripts/lib/packages.sh installs it)";
        return false;
    }
    std::filesystem::create_directories(dir + "/home");
    std::ofstream(dir + "/dosbox.conf", std::ios::binary) << conf;
    pid_t pid = fork();
    if (pid < 0) {
        problem = "fork failed";
        return false;
    }
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int out = open((dir + "/dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        setenv("HOME", (dir + "/home").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        execl(exe.c_str(), "dosbox", "-conf", (dir + "/dosbox.conf").c_str(), "-noconsole",
              static_cast<char*>(nullptr));
        // Reached only when execl fails. 126 above means the directory or the streams could not be
        // set up; the parent reports both as a bad status.
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Blocks only briefly after SIGKILL, and collects the child so that no zombie stays.
            waitpid(pid, &status, 0);
            problem = "DOSBox did not end within " + std::to_string(seconds) + " s (see " + dir + "/dosbox.log)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // This is the raw wait status, so exit code 1 shows as 256.
        problem = "DOSBox ended with status " + std::to_string(status) + " (see " + dir + "/dosbox.log)";
        return false;
    }
    return true;
}

}  // namespace harness
