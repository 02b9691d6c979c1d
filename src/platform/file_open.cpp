// Opening and creating the files of the guarded file operations (files.h), and the
// replacements that take a file's place only once they are whole.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>

#include "platform/dos_namespace.h"
#include "platform/file_guard.h"
#include "platform/file_operation.h"
#include "platform/syscalls.h"

using namespace file_guard;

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
    const bool reading = OnlyReads();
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
