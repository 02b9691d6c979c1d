// The host calls behind the DOS services: signals retried, transfers completed.
#include "platform/syscalls.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/fault_hook.h"

namespace {

// ---- The system calls ----

// Every file and directory call the services make goes through this one table of named
// entries, each the real call (the clock, the user database and the process calls below
// are made directly). The one entry that is no system call is the fault hook: shipped
// builds have none, the test-only build installs its own there, and the guard of every
// guarded operation asks it (InjectedFault) before the operation acts.
struct HostCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
    off_t (*lseek)(int fd, off_t offset, int whence);
    ssize_t (*copyRange)(int fromFd, loff_t* fromOffset, int toFd, loff_t* toOffset, size_t count, unsigned flags);
    int (*syncRange)(int fd, off64_t offset, off64_t count, unsigned flags);
    int (*fsync)(int fd);
    int (*fdatasync)(int fd);
    int (*ftruncate)(int fd, off_t size);
    int (*fstat)(int fd, struct stat* st);
    int (*stat)(const char* path, struct stat* st);
    int (*lstat)(const char* path, struct stat* st);
    int (*fcntl)(int fd, int command, int argument);
    int (*fchmod)(int fd, mode_t mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*flock)(int fd, int operation);
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    int (*mkdir)(const char* path, mode_t mode);
    int (*access)(const char* path, int mode);  // for the effective user, as faccessat with AT_EACCESS
    DIR* (*opendir)(const char* path);
    dirent* (*readdir)(DIR* dir);
    int (*closedir)(DIR* dir);
    char* (*getcwd)(char* buffer, size_t size);
    ssize_t (*readlink)(const char* path, char* buffer, size_t size);
    char* (*realpath)(const char* path, char* resolved);
    // The guarded operation's fault: a DOS error to end it with, or 0.
    int (*fault)(const Site& site, const char* operation, const std::string& dosPath);
};

#ifndef ZORVA_FAULT_INJECTION
int NoFault(const Site&, const char*, const std::string&) { return 0; }
#endif

constinit const HostCalls host = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .close = ::close,
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    .pwrite = ::pwrite,
    .lseek = ::lseek,
    .copyRange = ::copy_file_range,
    .syncRange = ::sync_file_range,
    .fsync = ::fsync,
    .fdatasync = ::fdatasync,
    .ftruncate = ::ftruncate,
    .fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); },
    .stat = [](const char* path, struct stat* st) { return ::stat(path, st); },
    .lstat = [](const char* path, struct stat* st) { return ::lstat(path, st); },
    .fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .flock = ::flock,
    .unlink = ::unlink,
    .rename = ::rename,
    .link = ::link,
    .mkdir = ::mkdir,
    .access = [](const char* path, int mode) { return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS); },
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .getcwd = ::getcwd,
    .readlink = [](const char* path, char* buffer, size_t size) { return ::readlink(path, buffer, size); },
    .realpath = [](const char* path, char* resolved) { return ::realpath(path, resolved); },
#ifdef ZORVA_FAULT_INJECTION
    .fault = FaultOfSweep,
#else
    .fault = NoFault,
#endif
};

// The one retry of a call that a signal interrupted: call() again until it ends
// otherwise; what it returned, or -errno.
template <typename Call>
auto Retried(Call call) -> decltype(call()) {
    for (;;) {
        const auto r = call();
        if (r >= 0) return r;
        if (errno != EINTR) return decltype(call())(-errno);
    }
}

void FillStatus(const struct stat& st, HostStatus& status) {
    status.isDirectory = S_ISDIR(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.writable = (st.st_mode & 0222) != 0;
    status.size = st.st_size < 0 ? 0 : uint64_t(st.st_size);
    status.device = uint64_t(st.st_dev);
    status.inode = uint64_t(st.st_ino);
    status.permissions = uint32_t(st.st_mode & 0777);
    status.owner = uint32_t(st.st_uid);
    status.group = uint32_t(st.st_gid);
    status.links = uint64_t(st.st_nlink);
}

}  // namespace

void TraceEngine(bool engine) { TraceMark(engine ? "@engine" : "@"); }

void TraceUnguarded() { TraceMark("#-"); }

int SysOpen(const std::string& path, int flags, int mode) {
    const int fd = Retried([&] { return host.open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode_t(mode)); });
    TracePath((flags & O_CREAT) != 0 ? "create" : "open", path);
    return fd;
}

int SysClose(int fd) {
    // Never retried: after EINTR the descriptor is already gone on Linux.
    TraceFd("close", fd);
    if (host.close(fd) == 0 || errno == EINTR) return 0;
    return -errno;
}

namespace {

// The one transfer loop: step(done) moves the next part from `done` bytes on and returns
// what it moved, 0 when the host has no more to give, or -1 with errno. Carried on until
// count bytes are moved; a signal's interruption is retried. A failure ends it with
// -errno, or, when keepPartial and some bytes were moved, with what was moved (the
// next call meets the failure).
template <typename Step>
int64_t Transfer(size_t count, bool keepPartial, Step step) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = Retried([&] { return step(done); });
        if (n < 0 && !(keepPartial && done > 0)) return n;
        if (n <= 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

}  // namespace

int64_t SysRead(int fd, void* buffer, size_t count) {
    TraceFd("read", fd);
    return Transfer(count, false,
                    [&](size_t done) { return host.read(fd, static_cast<char*>(buffer) + done, count - done); });
}

int64_t SysWrite(int fd, const void* buffer, size_t count) {
    TraceFd("write", fd);
    return Transfer(count, false,
                    [&](size_t done) { return host.write(fd, static_cast<const char*>(buffer) + done, count - done); });
}

int64_t SysReadAt(int fd, void* buffer, size_t count, uint64_t offset) {
    TraceFd("read", fd);
    return Transfer(count, false, [&](size_t done) {
        return host.pread(fd, static_cast<char*>(buffer) + done, count - done, off_t(offset + done));
    });
}

int64_t SysWriteAt(int fd, const void* buffer, size_t count, uint64_t offset) {
    TraceFd("write", fd);
    return Transfer(count, false, [&](size_t done) {
        return host.pwrite(fd, static_cast<const char*>(buffer) + done, count - done, off_t(offset + done));
    });
}

int64_t SysSeek(int fd, int64_t offset, int whence) {
    off_t at = host.lseek(fd, off_t(offset), whence);
    return at < 0 ? -errno : int64_t(at);
}

int64_t SysCopyRange(int fromFd, uint64_t fromOffset, int toFd, uint64_t toOffset, size_t count) {
    // A failure after some bytes ends the copy with them: the end of the source, or a
    // failure the next call meets.
    return Transfer(count, true, [&](size_t done) {
        loff_t in = loff_t(fromOffset + done), out = loff_t(toOffset + done);
        return host.copyRange(fromFd, &in, toFd, &out, count - done, 0);
    });
}

void SysStartWriteBack(int fd, uint64_t offset, uint64_t count) {
    // Only a hint: a failure shows again in the sync that follows.
    host.syncRange(fd, off64_t(offset), off64_t(count), SYNC_FILE_RANGE_WRITE);
}

int SysSync(int fd) {
    TraceFd("sync", fd);
    return Retried([&] { return host.fsync(fd); });
}

int SysSyncData(int fd) {
    TraceFd("sync", fd);
    return Retried([&] { return host.fdatasync(fd); });
}

int64_t SysWritePlace(int fd) {
    struct stat st {};
    if (host.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int flags = host.fcntl(fd, F_GETFL, 0);
    if (flags >= 0 && (flags & O_APPEND)) return int64_t(st.st_size);
    const off_t at = host.lseek(fd, 0, SEEK_CUR);
    return at < 0 ? -1 : int64_t(at);
}

int SysTruncate(int fd, uint64_t size) {
    return Retried([&] { return host.ftruncate(fd, off_t(size)); });
}

int64_t SysReadSome(int fd, void* buffer, size_t count, const volatile int* stop) {
    for (;;) {
        const ssize_t n = host.read(fd, buffer, count);
        if (n >= 0) return int64_t(n);
        if (errno != EINTR || (stop != nullptr && *stop != 0)) return -errno;
    }
}

int SysStatus(int fd, HostStatus& status) {
    struct stat st;
    if (host.fstat(fd, &st) != 0) return -errno;
    FillStatus(st, status);
    return 0;
}

int SysSetBlocking(int fd) {
    int flags = host.fcntl(fd, F_GETFL, 0);
    if (flags < 0 || host.fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return -errno;
    return 0;
}

int SysTakeAccessOf(int fd, const HostStatus& model) {
    if (host.fchmod(fd, mode_t(model.permissions)) != 0) return -errno;
    // Only root may give a file away; a refusal (a root squashed on a network share)
    // still leaves a whole copy that its owner's next run may replace.
    if (geteuid() == 0 && host.fchown(fd, uid_t(model.owner), gid_t(model.group)) != 0 && errno != EPERM) return -errno;
    return 0;
}

int SysPathStatus(const std::string& path, HostStatus& status, bool followLinks) {
    struct stat st;
    int r = followLinks ? host.stat(path.c_str(), &st) : host.lstat(path.c_str(), &st);
    if (r != 0) return -errno;
    FillStatus(st, status);
    return 0;
}

int SysUnlink(const std::string& path) {
    TracePath("unlink", path);
    return host.unlink(path.c_str()) == 0 ? 0 : -errno;
}

int SysRename(const std::string& from, const std::string& to) {
    TracePath("rename", from);
    TracePath("rename", to);
    return host.rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
}

int SysLink(const std::string& from, const std::string& to) {
    TracePath("create", to);
    return host.link(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
}

int SysMakeDirectory(const std::string& path, int mode) {
    return host.mkdir(path.c_str(), mode_t(mode)) == 0 ? 0 : -errno;
}

int SysMayWrite(const std::string& path) { return host.access(path.c_str(), W_OK) == 0 ? 0 : -errno; }

std::string SysEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string SysHomeDirectory() {
    std::string home = SysEnvironment("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

int SysSyncDirectory(const std::string& path) {
    int fd = SysOpen(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return fd;
    // The sync's result is the one that counts, so it is kept across the close, whose own result
    // is dropped.
    int r = SysSync(fd);
    SysClose(fd);
    return r;
}

int SysListDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = host.opendir(path.c_str());
    if (dir == nullptr) return -errno;
    while (dirent* entry = host.readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    host.closedir(dir);
    return 0;
}

std::string SysCurrentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        if (host.getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.c_str();
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string SysReadLink(const std::string& path) {
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = host.readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (size_t(n) < buffer.size()) return buffer.substr(0, size_t(n));
        buffer.resize(buffer.size() * 2);  // possibly cut: try again with more room
    }
}

std::string SysRealPath(const std::string& path) {
    char* resolved = host.realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string text = resolved;
    std::free(resolved);
    return text;
}

void SysLocalTime(std::tm& local, int& hundredths) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The local time of the last second asked for is kept: an import reads the clock
    // for every area it appends, thousands of times within one second.
    static time_t lastSeconds = -1;
    static std::tm lastLocal{};
    // Compared for difference, not for order, so a clock set back is converted anew too.
    if (now.tv_sec != lastSeconds) {
        lastSeconds = now.tv_sec;
        localtime_r(&lastSeconds, &lastLocal);
    }
    local = lastLocal;
    // Cut, not rounded: 987654321 ns gives 98, and the result stays within 0 to 99.
    hundredths = int(now.tv_nsec / 10000000);
}

bool SysIsOpen(int fd) { return host.fcntl(fd, F_GETFD, 0) >= 0 || errno != EBADF; }

void SysOpenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (host.fcntl(fd, F_GETFD, 0) >= 0 || errno != EBADF) continue;
        // The lowest free number is taken: fd itself, as the lower ones are open.
        int opened = host.open("/dev/null", O_RDWR, 0);
        if (opened >= 0 && opened != fd) host.close(opened);
    }
}

void SysWriteStandardOutput(const std::string& text) {
    // This holds for the whole process and stays in force after the return.
    signal(SIGPIPE, SIG_IGN);
    SysWrite(STDOUT_FILENO, text.data(), text.size());
}

void SysWriteStandardError(const std::string& text) {
    signal(SIGPIPE, SIG_IGN);
    SysWrite(STDERR_FILENO, text.data(), text.size());
}

// Handlers registered with atexit do not run and stdio buffers are not flushed, so a terminal in
// raw mode would stay raw.
void SysExitNow(int code) { _exit(code); }

long SysProcessId() { return long(getpid()); }

int InjectedFault(const Site& site, const char* operation, const std::string& dosPath) {
    return host.fault(site, operation, dosPath);
}

int SysLock(int fd, bool exclusive) {
    return Retried([&] { return host.flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); });
}
