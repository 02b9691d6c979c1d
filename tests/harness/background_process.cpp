/*
 * Starts a program in a process group of its own and ends that group as a whole. The constructor
 * forks, and a pipe tells it whether the exec worked; only then does the object hold a process id.
 * Running, Wait and Stop all collect the leader's exit status through Reap or EndGroup, which
 * store it once in end_ and set reaped_. The group counts as gone when the leader is reaped and no
 * member is left, so orphaned members must be reaped here as well.
 */
#include "harness/background_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

ProcessEnd EndOf(int status) {
    ProcessEnd e;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signal = WTERMSIG(status);
    }
    return e;
}

}  // namespace

// Takes a bare name. Empty PATH entries are skipped, so the current directory is not searched
// through them. The last entry ends at dirs.size(), and start then goes one past it, which ends
// the loop.
std::string FindProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::string();
}

BackgroundProcess::BackgroundProcess(std::vector<std::string> argv, std::string cwd, std::string outputFile,
                                     std::vector<std::pair<std::string, std::string>> env)
    : outputFile_(std::move(outputFile)) {
    // What a server forks and leaves behind comes to this process, so that it can be
    // waited for and counted instead of living on under init.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string exe = FindProgram(argv.at(0));
    if (exe.empty()) return;
    int report[2];
    // Close-on-exec is what makes the report work: a successful execv closes the child's end and
    // the parent reads 0 bytes, while a failure sends errno through it.
    if (pipe2(report, O_CLOEXEC) != 0) return;
    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return;
    }
    if (pid == 0) {
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        // Opened before chdir, so a relative path means the same file here as in Output().
        int out = open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) {
            int e = errno;
            (void)!write(report[1], &e, sizeof e);
            _exit(126);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(exe.c_str(), args.data());
        int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so that the group exists before anything is sent to it
    // The parent's own write end has to go first, or the read below would not see the end of the
    // pipe and would wait forever.
    close(report[1]);
    int childErrno = 0;
    ssize_t got = read(report[0], &childErrno, sizeof childErrno);
    close(report[0]);
    pid_ = pid;
    if (got == sizeof childErrno) {
        // The child is about to exit, so a blocking wait is fine. Resetting pid_ afterwards makes
        // Started() false.
        Reap(0);
        EndGroup(std::chrono::seconds(1));
        pid_ = -1;
    }
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ > 0 && !GroupGone()) Stop();
}

// With WNOHANG a running process gives 0 and nothing changes. ECHILD means the status was
// collected elsewhere: the process counts as reaped, but end_ keeps its defaults.
void BackgroundProcess::Reap(int options) {
    if (reaped_ || pid_ <= 0) return;
    int status = 0;
    pid_t r = waitpid(pid_, &status, options);
    if (r == pid_) {
        end_ = EndOf(status);
        reaped_ = true;
    } else if (r < 0 && errno == ECHILD) {
        reaped_ = true;
    }
}

bool BackgroundProcess::Running() {
    Reap(WNOHANG);
    return pid_ > 0 && !reaped_;
}

// Signal 0 sends nothing and only tests whether the group exists. Only ESRCH counts as gone;
// another error, such as EPERM, does not.
bool BackgroundProcess::GroupGone() const { return pid_ <= 0 || (reaped_ && kill(-pid_, 0) != 0 && errno == ESRCH); }

void BackgroundProcess::EndGroup(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    bool killed = false;
    auto deadline = Clock::now() + grace;
    for (;;) {
        Reap(WNOHANG);
        // Members of the group that became this process's children when their parent ended.
        int status = 0;
        // An ended but unreaped member still keeps the group in existence. The leader may also
        // turn up here if it ended just after Reap, so its status is saved.
        for (pid_t r; (r = waitpid(-pid_, &status, WNOHANG)) > 0;) {
            if (r == pid_ && !reaped_) {
                end_ = EndOf(status);
                reaped_ = true;
            }
        }
        if (GroupGone()) return;
        // With a grace of 5 seconds, SIGKILL follows at 5 and the loop gives up at about 10.
        if (Clock::now() >= deadline) {
            if (killed) return;
            kill(-pid_, SIGKILL);
            killed = true;
            deadline = Clock::now() + std::chrono::seconds(5);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ProcessEnd BackgroundProcess::Wait(std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked once more, so a process that ended right at the deadline is not reported as timed out.
    if (Running()) {
        ProcessEnd e = Stop();
        e.timedOut = true;
        return e;
    }
    EndGroup(std::chrono::seconds(5));  // anything the command left behind
    return end_;
}

ProcessEnd BackgroundProcess::Stop(std::chrono::milliseconds grace) {
    EndGroup(grace);
    return end_;
}

std::string BackgroundProcess::Output() const {
    std::ifstream in(outputFile_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace harness
