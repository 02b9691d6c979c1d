// A program the test starts and ends itself: a server that runs until it is stopped, or a
// command that runs to its end. Each runs in a process group of its own (led by its own
// process), standard input from /dev/null and its output into a file, so a server that
// forks for each session is stopped whole, by its process id, and nothing is left running:
// Stop sends SIGTERM to the group and SIGKILL to what is left when the time is up.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace harness {

struct ProcessEnd {
    bool exited = false;  // ended by exit(); `code` is valid
    int code = -1;
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // still running at the deadline, and killed
};

class BackgroundProcess {
public:
    // Starts argv[0] (looked up on PATH) in `cwd` with `env` added to the test's environment;
    // stdout and stderr go to `outputFile`. Started() tells whether the program could run.
    BackgroundProcess(std::vector<std::string> argv, std::string cwd, std::string outputFile,
                      std::vector<std::pair<std::string, std::string>> env = {});
    // Stops what still runs (see Stop).
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    // True while the process runs (reaps it when it has ended).
    bool Running();
    // Waits for the process to end by itself; at the deadline it is stopped and the end
    // says timedOut.
    ProcessEnd Wait(std::chrono::milliseconds limit);
    // SIGTERM to the group, then the group is waited for; whatever is left of it when
    // `grace` is up gets SIGKILL. Returns the leader's end.
    ProcessEnd Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // True when no process of the group is left (the leader reaped, no member running).
    bool GroupGone() const;
    // What the process wrote so far.
    std::string Output() const;

private:
    void Reap(int options);
    void EndGroup(std::chrono::milliseconds grace);

    int pid_ = -1;
    bool reaped_ = false;
    ProcessEnd end_;
    std::string outputFile_;
};

// The full path of `program` on PATH (with /usr/sbin and /sbin, where Debian puts the
// servers); empty when it is not there.
std::string FindProgram(const std::string& program);

}  // namespace harness
