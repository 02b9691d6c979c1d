// A network of the test's own: this process moves into a new network namespace, in which
// only the loopback interface exists (brought up here, as `ip link set lo up` would), so
// servers it starts listen where nothing else on the machine can reach them and fixed
// port numbers cannot clash with another test's. The process moves back when it ends.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace harness {

class OwnNetwork {
public:
    OwnNetwork();
    ~OwnNetwork();
    OwnNetwork(const OwnNetwork&) = delete;
    OwnNetwork& operator=(const OwnNetwork&) = delete;

    // True when the process is in a namespace of its own with the loopback up; otherwise
    // Why() says what the machine refused.
    bool Ready() const { return problem_.empty(); }
    const std::string& Why() const { return problem_; }

private:
    std::string problem_;
    int home_ = -1;  // the namespace the process came from, to go back to
};

// Names of the network interfaces the process sees.
std::vector<std::string> NetworkInterfaces();
// True when something listens on TCP `port` (IPv4 or IPv6) in the process's namespace.
bool Listening(int port);
// Waits (polling) until something listens on `port`; false when the time is up first.
bool WaitListening(int port, std::chrono::milliseconds limit);

}  // namespace harness
