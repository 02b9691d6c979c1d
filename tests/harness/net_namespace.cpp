/*
 * Moves the calling thread into a fresh network namespace and lets a test see which interfaces and
 * listening ports exist there. The constructor first tries a network namespace alone, then one
 * together with a user namespace, and finally brings up the loopback. A failure is kept as text in
 * problem_, and home_ stays open only where a way back exists. The port checks read the kernel's
 * tables and make no connection, so a server under test does not notice them.
 */
#include "harness/net_namespace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace harness {

namespace {

// The text goes out in a single write because the kernel takes an id map only whole; a short write
// counts as failure.
bool WriteProcFile(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}

std::string LoopbackUp() {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return std::string("socket: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string problem;
    if (ioctl(s, SIOCGIFFLAGS, &request) != 0) {
        problem = std::string("reading the flags of lo: ") + std::strerror(errno);
    } else {
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        if (ioctl(s, SIOCSIFFLAGS, &request) != 0) problem = std::string("bringing lo up: ") + std::strerror(errno);
    }
    close(s);
    return problem;
}

}  // namespace

OwnNetwork::OwnNetwork() {
    // Opened before unshare, since afterwards this path names the new namespace. Threads started
    // later inherit the new one.
    home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (unshare(CLONE_NEWNET) != 0) {
        const std::string plain = std::strerror(errno);
        // Without the right to make one, a user namespace of its own may still be allowed:
        // the process keeps its user and group ids in it, and cannot come back.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            problem_ = "no network namespace of its own: unshare(CLONE_NEWNET): " + plain +
                       "; with a user namespace: " + std::strerror(errno);
            return;
        }
        if (home_ >= 0) close(home_);
        // With -1 the destructor does nothing: from inside the new user namespace the process has
        // no right to rejoin the old network.
        home_ = -1;
        // The order matters: without privileges the kernel refuses gid_map until setgroups is
        // denied. A map such as "1000 1000 1" keeps the one id 1000 as itself.
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            problem_ = std::string("no user ids in the new user namespace: ") + std::strerror(errno);
            return;
        }
    }
    problem_ = LoopbackUp();
}

OwnNetwork::~OwnNetwork() {
    if (home_ < 0) return;
    setns(home_, CLONE_NEWNET);
    close(home_);
}

std::vector<std::string> NetworkInterfaces() {
    std::vector<std::string> names;
    if (struct if_nameindex* list = if_nameindex()) {
        for (struct if_nameindex* i = list; i->if_index != 0; ++i) names.emplace_back(i->if_name);
        if_freenameindex(list);
    }
    return names;
}

bool Listening(int port) {
    // /proc/net/tcp: "sl local_address rem_address st ...", local address HEXIP:HEXPORT,
    // state 0A = LISTEN.
    for (const char* table : {"/proc/thread-self/net/tcp", "/proc/thread-self/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line holds the column titles. A table that cannot be opened yields no lines
        // and so no match.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            size_t colon = local.rfind(':');
            if (colon == std::string::npos || state != "0A") continue;
            // The port is hexadecimal: "0100007F:1F90" gives 0x1F90, which is 8080.
            if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) return true;
        }
    }
    return false;
}

// Looks at least once, even with a limit of zero.
bool WaitListening(int port, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Listening(port)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace harness
