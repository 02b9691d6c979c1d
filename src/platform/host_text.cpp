/*
 * Checks the path's status, then gathers the file chunk by chunk, handing failures back as text
 * instead of ending the program.
 */
#include "platform/host_text.h"

#include <cstring>

#include <fcntl.h>

#include "platform/syscalls.h"

bool ReadHostText(const std::string& hostPath, size_t limit, std::string& text, std::string& error) {
    text.clear();
    HostStatus status{};
    if (int r = SysPathStatus(hostPath, status)) {
        error = std::strerror(-r);
        return false;
    }
    // Tested before the open, because opening a FIFO for reading can block until a writer appears.
    if (!status.isRegular) {
        error = "not a regular file";
        return false;
    }
    int fd = SysOpen(hostPath, O_RDONLY);
    if (fd < 0) {
        error = std::strerror(-fd);
        return false;
    }
    char buffer[8192];
    for (;;) {
        int64_t got = SysRead(fd, buffer, sizeof buffer);
        if (got < 0) {
            error = std::strerror(int(-got));
            SysClose(fd);
            return false;
        }
        if (got == 0) break;
        text.append(buffer, size_t(got));
        // Exactly limit bytes pass; on failure text keeps what was read, at most one buffer past
        // limit.
        if (text.size() > limit) {
            error = "larger than " + std::to_string(limit) + " bytes";
            SysClose(fd);
            return false;
        }
    }
    SysClose(fd);
    return true;
}
