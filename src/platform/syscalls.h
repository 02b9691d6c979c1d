// Every system call of the file, clock and process services, in one place (the file and
// directory calls through one table, syscalls.cpp). Each call is retried when a signal
// interrupts it, and reads and writes are carried on until the whole transfer is done or
// the host has no more to give. A failed call returns
// the host's error as a negative number (-errno); nothing here ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/call_site.h"
#include "platform/dos_error.h"

// File status: only what the DOS services need.
struct HostStatus {
    bool isDirectory;
    bool isRegular;
    bool writable;  // any write permission bit set (no such bit: the DOS read-only attribute)
    uint64_t size;
    uint64_t device, inode;  // together, which file it is whatever its name
    uint32_t permissions;    // the nine rwx bits
    uint32_t owner, group;
    uint64_t links;  // names the file has (hard links)
};

int SysOpen(const std::string& path, int flags, int mode = 0);  // fd or -errno
int SysClose(int fd);
// Reads until count bytes or the end of the file: the bytes read, or -errno.
int64_t SysRead(int fd, void* buffer, size_t count);
// Writes until count bytes are stored: count, fewer when the host stores no more, or -errno.
int64_t SysWrite(int fd, const void* buffer, size_t count);
// The same at a given offset, leaving the descriptor's own position alone.
int64_t SysReadAt(int fd, void* buffer, size_t count, uint64_t offset);
int64_t SysWriteAt(int fd, const void* buffer, size_t count, uint64_t offset);
int64_t SysSeek(int fd, int64_t offset, int whence);  // the new offset or -errno
// Copies count bytes from one file to another, each at its offset, inside the host
// (copy_file_range): the bytes copied (fewer at the end of the source), or -errno.
// -EXDEV, -EINVAL, -EOPNOTSUPP or -ENOSYS: the host cannot copy between these files.
int64_t SysCopyRange(int fromFd, uint64_t fromOffset, int toFd, uint64_t toOffset, size_t count);
// Where the next write to fd lands when it is a regular file (its end when it was opened
// for appending); -1 for anything else.
int64_t SysWritePlace(int fd);
int SysTruncate(int fd, uint64_t size);
// One read of what is there (a terminal gives a line): the bytes read, 0 at the end, or
// -errno. A signal that interrupts it is retried unless it set *stop, then -EINTR.
int64_t SysReadSome(int fd, void* buffer, size_t count, const volatile int* stop);
int SysSync(int fd);
// The same for the file's data and what reading it back needs (its size), not the rest
// of its metadata (its times): less for the disk to do.
int SysSyncData(int fd);
// Starts writing a file's changed data in [offset, offset + count) to the disk and
// returns without waiting; SysSync still waits for it and tells how it went.
void SysStartWriteBack(int fd, uint64_t offset, uint64_t count);
int SysStatus(int fd, HostStatus& status);
// Clears O_NONBLOCK, with which a file is opened so that a FIFO cannot hold the open.
int SysSetBlocking(int fd);
// Gives a file the permission bits of another and, when we are root, its owner and group.
int SysTakeAccessOf(int fd, const HostStatus& model);
// Of the path itself (a symbolic link is not followed when followLinks is false).
int SysPathStatus(const std::string& path, HostStatus& status, bool followLinks = true);
int SysUnlink(const std::string& path);
// An advisory lock of the whole file (flock), never waiting: exclusive, or shared for a
// probe that is let go at once. 0, -EWOULDBLOCK when another holds it, or -errno.
int SysLock(int fd, bool exclusive);
int SysRename(const std::string& from, const std::string& to);
// A second name for a file (a hard link); the new name must not exist.
int SysLink(const std::string& from, const std::string& to);
// Makes a directory with the permission bits of mode that the umask leaves.
int SysMakeDirectory(const std::string& path, int mode = 0777);
// 0 when this process may write the path (a directory: make names in it), as the system
// decides for the process's own user and groups; -errno otherwise.
int SysMayWrite(const std::string& path);
// The value of an environment variable; empty when it is not set.
std::string SysEnvironment(const char* name);
// The user's home directory: $HOME, or the user database's entry when HOME is unset or
// empty; empty when neither tells.
std::string SysHomeDirectory();
// Writes a directory's entries through to the disk (a new or renamed name in it).
int SysSyncDirectory(const std::string& path);
// The names in a directory, "." and ".." left out.
int SysListDirectory(const std::string& path, std::vector<std::string>& names);
// The host's current directory, the target of a symbolic link, a path with every
// link resolved: empty when the host cannot tell.
std::string SysCurrentDirectory();
std::string SysReadLink(const std::string& path);
std::string SysRealPath(const std::string& path);
// The local time now: calendar fields and the hundredths of the second.
void SysLocalTime(std::tm& local, int& hundredths);
// True when descriptor fd is open.
bool SysIsOpen(int fd);
// Opens each of descriptors 0 to 2 that is closed on /dev/null, so that no file opened
// later takes its number and receives what is meant for standard input or output.
void SysOpenClosedStandardStreams();
// Writes to standard output, wholly, ignoring failure (nothing is left to report it):
// a pipe with no reader gives EPIPE here, never SIGPIPE.
void SysWriteStandardOutput(const std::string& text);
void SysWriteStandardError(const std::string& text);
[[noreturn]] void SysExitNow(int code);  // no clean-up of any kind
long SysProcessId();

// The fault hook, an entry of the system-call table beside the calls: the DOS error that
// ends this guarded operation before it acts, or 0. Always 0 in shipped builds; the
// test-only build's hook gives ZORVA_FAULT's ("N:E") error to the N-th operation of the
// run ("N:kill" kills the process there), and its trace names the operation by the code
// location its report would give, its work and its file.
int InjectedFault(const Site& site, const char* operation, const std::string& dosPath);
// The test-only build's trace: the guarded operations from here on are the import
// engine's (true) or the program's own (false). Does nothing in shipped builds.
void TraceEngine(bool engine);
// The test-only build's trace: an operation outside the guarded ones begins here (its
// calls are nobody's). Does nothing in shipped builds.
void TraceUnguarded();
