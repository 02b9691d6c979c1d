// The guarded file operations on the files a DOS path names (dos_namespace.h finds
// them) or, for the program's own files, a host path names.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>

#include "platform/dos_namespace.h"
#include "platform/file_operation.h"
#include "platform/syscalls.h"
#include "platform/terminal_link.h"

namespace {

std::string ParentOf(const std::string& hostPath) {
    size_t cut = hostPath.find_last_of('/');
    return cut == 0 || cut == std::string::npos ? std::string("/") : hostPath.substr(0, cut);
}

// ENOENT is "file not found" only when the file's directory is there.
int ErrorOfPath(int hostError, const std::string& hostPath, HostAccess access) {
    NoteHostError(hostError);
    HostStatus status;
    if (hostError == ENOENT && SysPathStatus(ParentOf(hostPath), status) != 0) return kPathNotFound;
    return DosErrorOfHost(hostError, access);
}

// ---- The guard ----

// Whether a guarded operation brings the screen up to date before it works.
enum class Screen { kLeave, kFlush };

// Every guarded operation starts here, naming itself and its file first, so that a
// failure anywhere in it is told as its own; the test build's injected fault strikes
// before the operation has any effect.
void Begin(const char* operation, const std::string& dosPath, const std::string& hostPath, const Site& site,
           Screen screen) {
    NoteFileOperation(operation, dosPath, hostPath);
    if (int error = InjectedFault(site, operation, dosPath)) IoErrorReport(error, site);
    if (screen == Screen::kFlush) FlushScreenBeforeLongWork(site);
}

// Record work on a regular file is quick; on a pipe or a device it may wait for long.
void BeginOn(const char* operation, const DosFile& f, const Site& site) {
    Begin(operation, f.dosPath, f.hostPath, site, f.regular ? Screen::kLeave : Screen::kFlush);
}

// Ends the operation with error, saying why the file services refused it.
[[noreturn]] void Refuse(int error, const char* refusal, const Site& site) {
    NoteRefusal(refusal);
    IoErrorReport(error, site);
}

constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kReadOnly = "read-only (no write permission bit)";

[[noreturn]] void Fail(int64_t negativeHostError, HostAccess access, const Site& site) {
    NoteHostError(int(-negativeHostError));
    IoErrorReport(DosErrorOfHost(int(-negativeHostError), access), site);
}

void RequireOpen(const DosFile& f, const Site& site) {
    if (f.fd < 0) Refuse(kFileNotOpen, "not open", site);
}

FileAccess fileAccess = FileAccess::kReadWrite;

// A program that only reads changes nothing: a change asked of it is its own fault.
void RequireWriting(const Site& site) {
    if (fileAccess == FileAccess::kReadOnly) Refuse(kAccessDenied, "this command only reads", site);
}

uint64_t RecordBytes(const DosFile& f) { return f.recordSize == 0 ? 1 : f.recordSize; }

uint32_t Records(uint64_t bytes, const DosFile& f) {
    uint64_t records = bytes / RecordBytes(f);
    return records > UINT32_MAX ? UINT32_MAX : uint32_t(records);
}

void Adopt(DosFile& f, int fd, uint32_t recordSize, const std::string& hostPath, const HostStatus* status) {
    if (f.fd >= 0) SysClose(f.fd);
    f.fd = fd;
    f.recordSize = recordSize == 0 ? 1 : recordSize;
    f.hostPath = hostPath;
    f.regular = status != nullptr && status->isRegular;
    f.position = 0;
    f.size = f.regular ? status->size : 0;
    f.aheadStart = 0;
    f.aheadLength = 0;
}

// ---- Transfers at the handle's own position ----

// Positions this far out are left to the host to refuse, as a seek there could be.
constexpr uint64_t kHostCheckedPosition = uint64_t(1) << 40;

// Reads up to n bytes at the position, as far as the file goes: the bytes read or
// -errno. A regular file is read through the read-ahead block; a read that the block
// cannot hold, or one whose block read fails, is made as asked, so that the host's
// answer to it is the answer.
int64_t ReadHere(DosFile& f, uint8_t* to, uint64_t n) {
    if (!f.regular) return SysRead(f.fd, to, n);
    uint64_t done = 0;
    while (done < n) {
        uint64_t at = f.position + done;
        if (at >= f.aheadStart && at < f.aheadStart + f.aheadLength) {
            uint64_t take = std::min(n - done, f.aheadStart + f.aheadLength - at);
            std::memcpy(to + done, f.ahead.data() + (at - f.aheadStart), take);
            done += take;
            continue;
        }
        bool asAsked = n - done >= kReadAheadBytes;
        if (!asAsked) {
            f.ahead.resize(kReadAheadBytes);
            int64_t got = SysReadAt(f.fd, f.ahead.data(), kReadAheadBytes, at);
            f.aheadStart = at;
            f.aheadLength = got < 0 ? 0 : uint32_t(got);
            if (got == 0) break;  // the end of the file
            asAsked = got < 0;
        }
        if (asAsked) {
            int64_t got = SysReadAt(f.fd, to + done, n - done, at);
            if (got < 0) return got;
            done += uint64_t(got);
            break;  // all of it, or the end of the file
        }
    }
    f.position += done;
    // Bytes read beyond the size known: the host's file is longer than this handle knew.
    if (done > 0 && f.position > f.size) f.size = f.position;
    return int64_t(done);
}

// Writes n bytes at the position, straight to the host: the bytes stored or -errno.
int64_t WriteHere(DosFile& f, const uint8_t* from, uint64_t n) {
    if (!f.regular) return SysWrite(f.fd, from, n);
    int64_t stored = SysWriteAt(f.fd, from, n, f.position);
    if (stored <= 0) return stored;
    // The read-ahead block keeps the bytes written over it.
    uint64_t begin = std::max(f.position, f.aheadStart);
    uint64_t end = std::min(f.position + uint64_t(stored), f.aheadStart + f.aheadLength);
    if (begin < end) std::memcpy(f.ahead.data() + (begin - f.aheadStart), from + (begin - f.position), end - begin);
    f.position += uint64_t(stored);
    if (f.position > f.size) f.size = f.position;
    return stored;
}

// A name that may be written over: a regular file that is not read-only, or no file.
// A symbolic link is refused, never followed: emptying or replacing through it would
// harm the file it points to. 0 or the DOS error.
int WritableTarget(const std::string& hostPath) {
    HostStatus status;
    if (SysPathStatus(hostPath, status, false) != 0) return 0;
    if (status.isRegular && status.writable) return 0;
    HostStatus followed;
    if (!status.isRegular && SysPathStatus(hostPath, followed) == 0 && followed.isRegular)
        NoteRefusal("a symbolic link (nothing is written through a link)");
    else
        NoteRefusal(status.isRegular ? kReadOnly : kNotRegular);
    return kAccessDenied;
}

// Puts a new or renamed name on disk. Only a failing disk counts: a directory we may
// not open, or a file system that keeps nothing to sync, has nothing more to give.
void SyncDirectoryOf(const std::string& hostPath, const Site& site) {
    if (SysSyncDirectory(ParentOf(hostPath)) == -EIO) IoErrorReport(kDeviceWriteFault, site);
}

void Transferred(int64_t result, uint64_t wanted, HostAccess access, const Site& site) {
    if (result < 0) Fail(result, access, site);
    if (access == HostAccess::kWriting && uint64_t(result) < wanted) IoErrorReport(kDiskWriteError, site);
}

}  // namespace

void SetFileAccess(FileAccess access) { fileAccess = access; }

void FlushScreenBeforeLongWork(Site site) {
    if (!terminalLink.flushHeldBack()) IoErrorReport(kDeviceWriteFault, site);
}

namespace {

// Opens an existing host file for reading and writing (for reading only in a program
// that only reads, to which the read-only attribute is no refusal). Only a regular file is a DOS
// file: a FIFO or a device would wait for ever or never end (O_NONBLOCK keeps even the
// open from waiting). DOS keeps sizes and positions in 32 bits: a larger file is
// refused whole, before any part of it could be changed (error 100).
int OpenHost(DosFile& f, const std::string& hostPath, uint32_t recordSize) {
    NoteHostPath(hostPath);
    HostStatus status;
    if (SysPathStatus(hostPath, status) == 0 && !status.isRegular) {
        NoteRefusal(kNotRegular);
        return kAccessDenied;
    }
    const bool reading = fileAccess == FileAccess::kReadOnly;
    int fd = SysOpen(hostPath, (reading ? O_RDONLY : O_RDWR) | O_NONBLOCK);
    if (fd < 0) return ErrorOfPath(-fd, hostPath, HostAccess::kReading);
    int error = 0;
    if (int r = SysStatus(fd, status)) {
        NoteHostError(-r);
        error = kHardwareFailure;
    }
    if (error == 0 && !status.isRegular)
        NoteRefusal(kNotRegular);
    else if (error == 0 && !status.writable && !reading)
        NoteRefusal(kReadOnly);
    if (error == 0 && (!status.isRegular || (!status.writable && !reading))) error = kAccessDenied;
    if (error == 0 && status.size > UINT32_MAX) {
        NoteRefusal("4 GiB or more, past what DOS can reach");
        error = kDiskReadError;
    }
    if (error == 0 && SysSetBlocking(fd) != 0) error = kHardwareFailure;
    if (error != 0) {
        SysClose(fd);
        return error;
    }
    Adopt(f, fd, recordSize, hostPath, &status);
    return 0;
}

// Creates a host file, or empties it, never through a symbolic link (O_NOFOLLOW) and
// never onto anything but a regular file.
void CreateHost(DosFile& f, const std::string& hostPath, uint32_t recordSize, const Site& site) {
    NoteHostPath(hostPath);
    if (int error = WritableTarget(hostPath)) IoErrorReport(error, site);
    // Emptying a second name would empty the file behind all its names, wherever they are.
    HostStatus existing;
    bool fresh = false;
    if (SysPathStatus(hostPath, existing, false) == 0 && existing.links > 1) {
        if (int r = SysUnlink(hostPath)) IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kWriting), site);
        fresh = true;
    }
    int fd = SysOpen(hostPath, O_RDWR | O_CREAT | (fresh ? O_EXCL : O_TRUNC) | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd == -ELOOP) Refuse(kAccessDenied, "a symbolic link (nothing is written through a link)", site);
    if (fd < 0) IoErrorReport(ErrorOfPath(-fd, hostPath, HostAccess::kWriting), site);
    HostStatus status;
    int error = SysStatus(fd, status) != 0 ? kHardwareFailure : 0;
    if (error == 0 && !status.isRegular) {
        NoteRefusal(kNotRegular);
        error = kAccessDenied;
    }
    if (error == 0 && SysSetBlocking(fd) != 0) error = kHardwareFailure;
    if (error != 0) {
        SysClose(fd);
        IoErrorReport(error, site);
    }
    Adopt(f, fd, recordSize, hostPath, &status);
}

void RenameHost(const std::string& from, const std::string& to, const Site& site, bool nameNow = true) {
    HostStatus status;
    if (int r = SysPathStatus(from, status, false)) IoErrorReport(ErrorOfPath(-r, from, HostAccess::kWriting), site);
    if (status.isDirectory) Refuse(kAccessDenied, "a directory", site);
    // The file replaced must be one that could have been erased.
    if (int error = WritableTarget(to)) IoErrorReport(error, site);
    if (int r = SysRename(from, to)) IoErrorReport(ErrorOfPath(-r, to, HostAccess::kWriting), site);
    if (nameNow) SyncDirectoryOf(to, site);
}

// The name a replacement is written under until it is whole: in the same directory,
// so that the rename into place is one step, with the extension "$$$".
std::string ReplacementName(const std::string& hostPath) {
    if (hostPath.empty()) return hostPath;
    size_t slash = hostPath.find_last_of('/');
    size_t dot = hostPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = hostPath.size();
    return hostPath.substr(0, dot) + ".$$$";
}

// The replacements being written (host paths of their temporary names): a failure
// erases them before the process ends, as a half-made copy is no one's.
std::vector<std::string> unfinishedReplacements;

void EraseUnfinishedReplacements() {
    for (const std::string& temporary : unfinishedReplacements) SysUnlink(temporary);
    unfinishedReplacements.clear();
}

}  // namespace

namespace {

int OpenDosFile(DosFile& f, const std::string& dosPath, uint32_t recordSize) {
    NoteFileOperation("open", dosPath, "");
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) return error;
    int error = OpenHost(f, hostPath, recordSize);
    if (error == 0) f.dosPath = dosPath;
    return error;
}

int OpenHostPath(DosFile& f, const std::string& hostPath, uint32_t recordSize) {
    NoteFileOperation("open", "", hostPath);
    std::string found;
    if (int error = ResolveHostPath(hostPath, found)) return error;
    return OpenHost(f, found, recordSize);
}

}  // namespace

int TryOpenFile(DosFile& f, const std::string& dosPath, uint32_t recordSize) {
    TraceUnguarded();
    return OpenDosFile(f, dosPath, recordSize);
}

void OpenFile(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site) {
    Begin("open", dosPath, "", site, Screen::kFlush);
    if (int error = OpenDosFile(f, dosPath, recordSize)) IoErrorReport(error, site);
}

void CreateFile(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site) {
    Begin("create", dosPath, "", site, Screen::kFlush);
    RequireWriting(site);
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) IoErrorReport(error, site);
    CreateHost(f, hostPath, recordSize, site);
    f.dosPath = dosPath;
}

void CreateReplacement(DosFile& f, const std::string& dosPath, const DosFile& model, Site site) {
    Begin("create the new copy of", dosPath, ReplacementName(HostPathOf(dosPath)), site, Screen::kFlush);
    RequireWriting(site);
    RequireOpen(model, site);
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) IoErrorReport(error, site);
    NoteHostPath(hostPath);
    if (int error = WritableTarget(hostPath)) IoErrorReport(error, site);
    HostStatus source, target;
    if (int r = SysStatus(model.fd, source)) Fail(r, HostAccess::kReading, site);
    // A second name of the source itself (a hard link): the copy would stand in for
    // the only copy there is.
    if (SysPathStatus(hostPath, target, false) == 0 && target.device == source.device && target.inode == source.inode)
        Refuse(kAccessDenied, "a second name (hard link) of the file it would copy", site);
    // A replacement left by a run cut off while it wrote is of no use to anyone.
    std::string temporary = ReplacementName(hostPath);
    NoteHostPath(temporary);
    if (int r = SysUnlink(temporary); r != 0 && r != -ENOENT)
        IoErrorReport(ErrorOfPath(-r, temporary, HostAccess::kWriting), site);
    int fd = SysOpen(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) IoErrorReport(ErrorOfPath(-fd, temporary, HostAccess::kWriting), site);
    HostStatus created;
    unfinishedReplacements.push_back(temporary);
    SetFailureCleanup(EraseUnfinishedReplacements);
    Adopt(f, fd, 1, temporary, SysStatus(fd, created) == 0 ? &created : nullptr);
    f.dosPath = dosPath;
    if (int r = SysTakeAccessOf(fd, source)) Fail(r, HostAccess::kWriting, site);
}

void InstallReplacement(DosFile& f, const std::string& dosPath, NameOnDisk when, Site site) {
    Begin("put the new copy in place as", dosPath, f.hostPath + " to " + HostPathOf(dosPath), site, Screen::kFlush);
    RequireWriting(site);
    RequireOpen(f, site);
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) IoErrorReport(error, site);
    NoteHostPath(f.hostPath + " to " + hostPath);
    int r = SysClose(f.fd);
    f.fd = -1;
    if (r != 0) Fail(r, HostAccess::kWriting, site);
    RenameHost(f.hostPath, hostPath, site, when == NameOnDisk::kNow);
    std::erase(unfinishedReplacements, f.hostPath);
}

void DiscardReplacement(DosFile& f, Site site) {
    Begin("erase the new copy of", f.dosPath, f.hostPath, site, Screen::kFlush);
    RequireOpen(f, site);
    int r = SysClose(f.fd);
    f.fd = -1;
    if (r != 0) Fail(r, HostAccess::kWriting, site);
    if (int u = SysUnlink(f.hostPath)) IoErrorReport(ErrorOfPath(-u, f.hostPath, HostAccess::kWriting), site);
    std::erase(unfinishedReplacements, f.hostPath);
}

int TryOpenHostFile(DosFile& f, const std::string& hostPath, uint32_t recordSize) {
    TraceUnguarded();
    return OpenHostPath(f, hostPath, recordSize);
}

void OpenHostFile(DosFile& f, const std::string& hostPath, uint32_t recordSize, Site site) {
    Begin("open", "", hostPath, site, Screen::kFlush);
    if (int error = OpenHostPath(f, hostPath, recordSize)) IoErrorReport(error, site);
}

void CreateHostFile(DosFile& f, const std::string& hostPath, uint32_t recordSize, Site site) {
    Begin("create", "", hostPath, site, Screen::kFlush);
    RequireWriting(site);
    std::string found;
    if (int error = ResolveHostPath(hostPath, found)) IoErrorReport(error, site);
    CreateHost(f, found, recordSize, site);
}

void RenameHostFile(const std::string& fromHostPath, const std::string& toHostPath, Site site) {
    Begin("rename", "", fromHostPath + " to " + toHostPath, site, Screen::kFlush);
    RequireWriting(site);
    std::string from, to;
    if (int error = ResolveHostPath(fromHostPath, from)) IoErrorReport(error, site);
    if (int error = ResolveHostPath(toHostPath, to)) IoErrorReport(error, site);
    RenameHost(from, to, site);
}

void MakeHostDirectories(const std::string& hostPath, Site site) {
    Begin("make the directory", "", hostPath, site, Screen::kFlush);
    RequireWriting(site);
    for (size_t end = hostPath.find('/', 1);; end = hostPath.find('/', end + 1)) {
        const std::string directory = hostPath.substr(0, end);
        if (!directory.empty() && directory.back() != '/') {
            HostStatus status;
            if (SysPathStatus(directory, status) != 0) {
                if (int r = SysMakeDirectory(directory, 0700))
                    IoErrorReport(ErrorOfPath(-r, directory, HostAccess::kWriting), site);
                SyncDirectoryOf(directory, site);
            } else if (!status.isDirectory) {
                NoteHostPath(directory);
                Refuse(kAccessDenied, "not a directory", site);
            }
        }
        if (end == std::string::npos) break;
    }
}

void ReadRecord(DosFile& f, void* record, Site site) {
    BeginOn("read", f, site);
    RequireOpen(f, site);
    int64_t got = ReadHere(f, static_cast<uint8_t*>(record), RecordBytes(f));
    Transferred(got, RecordBytes(f), HostAccess::kReading, site);
    if (uint64_t(got) < RecordBytes(f)) Refuse(kDiskReadError, "the file ends within the record", site);
}

uint32_t ReadBlock(DosFile& f, void* buffer, uint32_t count, Site site) {
    BeginOn("read", f, site);
    RequireOpen(f, site);
    int64_t got = ReadHere(f, static_cast<uint8_t*>(buffer), count * RecordBytes(f));
    Transferred(got, count * RecordBytes(f), HostAccess::kReading, site);
    return Records(uint64_t(got), f);
}

void WriteRecord(DosFile& f, const void* record, Site site) {
    BeginOn("write", f, site);
    RequireOpen(f, site);
    RequireWriting(site);
    Transferred(WriteHere(f, static_cast<const uint8_t*>(record), RecordBytes(f)), RecordBytes(f), HostAccess::kWriting,
                site);
}

void WriteBlock(DosFile& f, const void* buffer, uint32_t count, Site site) {
    BeginOn("write", f, site);
    RequireOpen(f, site);
    RequireWriting(site);
    uint64_t bytes = count * RecordBytes(f);
    Transferred(WriteHere(f, static_cast<const uint8_t*>(buffer), bytes), bytes, HostAccess::kWriting, site);
}

void Seek(DosFile& f, uint32_t record, Site site) {
    BeginOn("seek in", f, site);
    RequireOpen(f, site);
    uint64_t bytes = record * RecordBytes(f);
    if (!f.regular || bytes >= kHostCheckedPosition) {
        int64_t at = SysSeek(f.fd, int64_t(bytes), SEEK_SET);
        if (at < 0) Fail(at, HostAccess::kReading, site);
    }
    f.position = bytes;
}

uint32_t FilePos(DosFile& f, Site site) {
    BeginOn("query the position of", f, site);
    RequireOpen(f, site);
    if (f.regular) return Records(f.position, f);
    int64_t at = SysSeek(f.fd, 0, SEEK_CUR);
    if (at < 0) Fail(at, HostAccess::kReading, site);
    return Records(uint64_t(at), f);
}

uint32_t FileSize(DosFile& f, Site site) {
    BeginOn("query the size of", f, site);
    RequireOpen(f, site);
    if (f.regular) return Records(f.size, f);
    HostStatus status;
    if (int r = SysStatus(f.fd, status)) Fail(r, HostAccess::kReading, site);
    return Records(status.size, f);
}

uint32_t CopyBlock(DosFile& from, DosFile& to, uint32_t count, Site site) {
    Begin("read", from.dosPath, from.hostPath, site, from.regular && to.regular ? Screen::kLeave : Screen::kFlush);
    RequireOpen(from, site);
    RequireOpen(to, site);
    RequireWriting(site);
    uint32_t copied = 0;
    if (from.regular && to.regular) {
        int64_t got = SysCopyRange(from.fd, from.position, to.fd, to.position, count);
        if (got > 0) {
            copied = uint32_t(got);
            from.position += copied;
            if (from.position > from.size) from.size = from.position;
            // The read-ahead block of the copy no longer knows these bytes.
            if (to.position < to.aheadStart + to.aheadLength && to.position + copied > to.aheadStart)
                to.aheadLength = 0;
            to.position += copied;
            if (to.position > to.size) to.size = to.position;
        }
        // All of it, or the source's end: done. Anything less is left to the plain way,
        // whose read or write meets the failure, if there is one, as it would alone.
        if (copied == count || (got >= 0 && from.position >= from.size)) return copied;
    }
    static std::vector<uint8_t> buffer;
    buffer.resize(count - copied);
    int64_t got = ReadHere(from, buffer.data(), count - copied);
    Transferred(got, count - copied, HostAccess::kReading, site);
    if (got == 0) return copied;
    NoteFileOperation("write", to.dosPath, to.hostPath);
    Transferred(WriteHere(to, buffer.data(), uint64_t(got)), uint64_t(got), HostAccess::kWriting, site);
    return copied + uint32_t(got);
}

void FlushFile(DosFile& f, Site site) {
    Begin("write through to the disk", f.dosPath, f.hostPath, site, Screen::kFlush);
    RequireOpen(f, site);
    // The file's data, then its name in the directory (a file just created has one
    // only in memory until then). EINVAL: the host keeps nothing that could be synced.
    int r = SysSync(f.fd);
    if (r != 0 && r != -EINVAL) Fail(r, HostAccess::kWriting, site);
    if (!f.hostPath.empty()) SyncDirectoryOf(f.hostPath, site);
}

void FlushData(DosFile& f, Site site) {
    Begin("write through to the disk", f.dosPath, f.hostPath, site, Screen::kFlush);
    RequireOpen(f, site);
    int r = SysSyncData(f.fd);
    if (r != 0 && r != -EINVAL) Fail(r, HostAccess::kWriting, site);
}

void StartFlush(DosFile& f) {
    if (f.fd >= 0 && f.regular) SysStartWriteBack(f.fd, 0, f.size);
}

void CloseFile(DosFile& f, Site site) {
    BeginOn("close", f, site);
    RequireOpen(f, site);
    int r = SysClose(f.fd);
    f.fd = -1;
    f.regular = false;
    f.aheadLength = 0;
    if (r != 0) Fail(r, HostAccess::kWriting, site);
}

void EraseFile(const std::string& dosPath, Site site) {
    Begin("erase", dosPath, "", site, Screen::kFlush);
    RequireWriting(site);
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) IoErrorReport(error, site);
    NoteHostPath(hostPath);
    HostStatus status;
    if (int r = SysPathStatus(hostPath, status, false))
        IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kWriting), site);
    if (status.isDirectory) Refuse(kAccessDenied, "a directory", site);
    if (!status.writable) Refuse(kAccessDenied, kReadOnly, site);
    if (int r = SysUnlink(hostPath)) IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kWriting), site);
}

void RenameFile(const std::string& fromDosPath, const std::string& toDosPath, Site site) {
    Begin("rename", fromDosPath + " to " + toDosPath, HostPathOf(fromDosPath) + " to " + HostPathOf(toDosPath), site,
          Screen::kFlush);
    RequireWriting(site);
    std::string from, to;
    if (int error = ResolveDosPath(fromDosPath, from)) IoErrorReport(error, site);
    NoteHostPath(from);
    if (int error = ResolveDosPath(toDosPath, to)) IoErrorReport(error, site);
    NoteHostPath(from + " to " + to);
    RenameHost(from, to, site);
}

int ProbeFile(const std::string& dosPath) {
    TraceUnguarded();
    NoteFileOperation("open", dosPath, "");
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) return error;
    NoteHostPath(hostPath);
    HostStatus status;
    if (int r = SysPathStatus(hostPath, status)) return ErrorOfPath(-r, hostPath, HostAccess::kReading);
    if (status.isRegular) return 0;
    NoteRefusal(kNotRegular);
    return kAccessDenied;
}

namespace {

int ProbeWritingHost(const std::string& hostPath) {
    NoteHostPath(hostPath);
    HostStatus status;
    if (SysPathStatus(hostPath, status) != 0) return 0;
    if (status.isDirectory) NoteFileOperation("make files in", LastFileOperation().dosPath, hostPath);
    if (status.isRegular && !status.writable) {
        NoteRefusal(kReadOnly);
        return kAccessDenied;
    }
    if (int r = SysMayWrite(hostPath)) {
        NoteHostError(-r);
        return DosErrorOfHost(-r, HostAccess::kWriting);
    }
    return 0;
}

}  // namespace

int ProbeWriting(const std::string& dosPath) {
    TraceUnguarded();
    NoteFileOperation("write", dosPath, "");
    std::string hostPath;
    if (ResolveDosPath(dosPath, hostPath) != 0) return 0;
    return ProbeWritingHost(hostPath);
}

int ProbeHostWriting(const std::string& hostPath) {
    TraceUnguarded();
    NoteFileOperation("write", "", hostPath);
    std::string found;
    if (ResolveHostPath(hostPath, found) != 0) return 0;
    return ProbeWritingHost(found);
}

int TryLinkFile(const std::string& sourceDosPath, const std::string& dosPath) {
    TraceUnguarded();
    if (fileAccess == FileAccess::kReadOnly) return kAccessDenied;
    std::string from, to;
    if (int error = ResolveDosPath(sourceDosPath, from)) return error;
    if (int error = ResolveDosPath(dosPath, to)) return error;
    if (int r = SysLink(from, to)) return DosErrorOfHost(-r, HostAccess::kWriting);
    return 0;
}

bool IsExistingFile(const std::string& dosPath) {
    std::string hostPath;
    HostStatus status;
    return ResolveDosPath(dosPath, hostPath) == 0 && SysPathStatus(hostPath, status) == 0 && status.isRegular;
}

void MakeDirectory(const std::string& dosPath, Site site) {
    Begin("make the directory", dosPath, "", site, Screen::kFlush);
    RequireWriting(site);
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) IoErrorReport(error, site);
    NoteHostPath(hostPath);
    HostStatus status;
    if (SysPathStatus(hostPath, status, false) == 0) {
        if (!status.isDirectory) Refuse(kAccessDenied, "not a directory (nothing is kept through a link)", site);
        return;
    }
    if (int r = SysMakeDirectory(hostPath)) IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kWriting), site);
    SyncDirectoryOf(hostPath, site);
}

std::vector<std::string> FileNamesIn(const std::string& dosPath, Site site) {
    Begin("list", dosPath, "", site, Screen::kFlush);
    std::vector<std::string> names;
    std::string hostPath;
    int error = ResolveDosPath(dosPath, hostPath);
    if (error == kPathNotFound || error == kFileNotFound) return names;
    if (error != 0) IoErrorReport(error, site);
    NoteHostPath(hostPath);
    HostStatus status;
    if (SysPathStatus(hostPath, status, false) != 0) return names;
    if (!status.isDirectory) Refuse(kAccessDenied, "not a directory", site);
    if (int r = SysListDirectory(hostPath, names)) IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kReading), site);
    std::sort(names.begin(), names.end());
    return names;
}
