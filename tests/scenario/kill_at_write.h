// A signal sent to a program at a write to a file, for tests that cut a run off (or hold
// it still) at a chosen step.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Sends a program a signal (SIGKILL, or SIGSTOP to hold it) at a write to a file once
// `ready` holds, from a thread of its own: the session keeps reading the screen meanwhile,
// and the signal comes within moments of the write, while the program is still at the
// step that made it.
class KillAtWrite {
public:
    KillAtWrite(pid_t pid, const std::string& path, std::function<bool()> ready, int signal = SIGKILL) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_MODIFY) < 0) return;
        thread_ = std::thread([this, pid, ready, signal] {
            char events[4096];
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                while (read(fd_, events, sizeof events) > 0) {}
                if (ready()) {
                    kill(pid, signal);
                    signalled_ = true;
                    return;
                }
            }
        });
    }
    ~KillAtWrite() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool Watching() const { return thread_.joinable(); }
    bool Signalled() const { return signalled_; }

private:
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> signalled_{false};
};
