/*
 * Takes or probes a non-blocking flock on a directory opened for it; heldFd records that this
 * process is the holder.
 */
#include "platform/run_lock.h"
#include "platform/dos_namespace.h"

#include <cerrno>

#include <fcntl.h>

#include "platform/syscalls.h"

namespace {
int heldFd = -1;  // kept open, and so locked, until the process ends

int OpenDirectory(const std::string& directoryDosPath, int& fd) {
    std::string host = HostPathOf(directoryDosPath);
    if (host.empty()) return 3;
    fd = SysOpen(host, O_RDONLY | O_DIRECTORY);
    return fd < 0 ? DosErrorOfHost(-fd, HostAccess::kReading) : 0;
}
}  // namespace

int TakeRunLock(const std::string& directoryDosPath) {
    // A repeated call succeeds whatever directory it names.
    if (heldFd >= 0) return 0;
    int fd;
    if (int error = OpenDirectory(directoryDosPath, fd)) return error;
    int r = SysLock(fd, true);
    if (r != 0) {
        SysClose(fd);
        return r == -EWOULDBLOCK ? kRunLockBusy : DosErrorOfHost(-r, HostAccess::kReading);
    }
    heldFd = fd;
    return 0;
}

bool RunLockHeld(const std::string& directoryDosPath) {
    // A second open of the directory would conflict with our own flock and report it as another's.
    if (heldFd >= 0) return false;
    int fd;
    if (OpenDirectory(directoryDosPath, fd) != 0) return false;
    // Shared, so simultaneous probes do not refuse each other, yet an exclusive holder refuses
    // them.
    bool busy = SysLock(fd, false) == -EWOULDBLOCK;
    SysClose(fd);
    return busy;
}
