/*
 * Carries the steps that file operations share, from their start to their failure. Begin notes the
 * operation, lets an injected fault strike and may flush the screen; the Require checks and the
 * host calls follow. Host failures arrive as -errno, are turned into DOS errors and end in
 * IoErrorReport, which does not return. Begin has to run first, because the later Note calls only
 * refine the note it starts.
 */
#include "platform/file_guard.h"

#include <cerrno>

#include "platform/file_operation.h"
#include "platform/terminal_link.h"

namespace {

// One setting for the whole process; writing is allowed until SetFileAccess says otherwise.
FileAccess fileAccess = FileAccess::kReadWrite;

}  // namespace

void SetFileAccess(FileAccess access) { fileAccess = access; }

void FlushScreenBeforeLongWork(Site site) {
    if (!terminalLink.flushHeldBack()) IoErrorReport(kDeviceWriteFault, site);
}

namespace file_guard {

bool OnlyReads() { return fileAccess == FileAccess::kReadOnly; }

// "/a/b" gives "/a", while "/a" and a name without a slash both give "/".
std::string ParentOf(const std::string& hostPath) {
    size_t cut = hostPath.find_last_of('/');
    return cut == 0 || cut == std::string::npos ? std::string("/") : hostPath.substr(0, cut);
}

// ENOENT alone cannot tell a missing file from a missing directory, so the parent is looked up:
// for "/a/b/x" without "/a/b" the answer is kPathNotFound.
int ErrorOfPath(int hostError, const std::string& hostPath, HostAccess access) {
    NoteHostError(hostError);
    HostStatus status;
    if (hostError == ENOENT && SysPathStatus(ParentOf(hostPath), status) != 0) return kPathNotFound;
    return DosErrorOfHost(hostError, access);
}

void Begin(const char* operation, const std::string& dosPath, const std::string& hostPath, const Site& site,
           Screen screen) {
    NoteFileOperation(operation, dosPath, hostPath);
    if (int error = InjectedFault(site, operation, dosPath)) IoErrorReport(error, site);
    if (screen == Screen::kFlush) FlushScreenBeforeLongWork(site);
}

void BeginOn(const char* operation, const DosFile& f, const Site& site) {
    Begin(operation, f.dosPath, f.hostPath, site, f.regular ? Screen::kLeave : Screen::kFlush);
}

[[noreturn]] void Refuse(int error, const char* refusal, const Site& site) {
    NoteRefusal(refusal);
    IoErrorReport(error, site);
}

[[noreturn]] void Fail(int64_t negativeHostError, HostAccess access, const Site& site) {
    NoteHostError(int(-negativeHostError));
    IoErrorReport(DosErrorOfHost(int(-negativeHostError), access), site);
}

void RequireOpen(const DosFile& f, const Site& site) {
    if (f.fd < 0) Refuse(kFileNotOpen, "not open", site);
}

void RequireWriting(const Site& site) {
    if (OnlyReads()) Refuse(kAccessDenied, "this command only reads", site);
}

// 1000 bytes in records of 128 give 7; the cap keeps a huge count from wrapping in the cast.
uint32_t Records(uint64_t bytes, const DosFile& f) {
    uint64_t records = bytes / RecordBytes(f);
    return records > UINT32_MAX ? UINT32_MAX : uint32_t(records);
}

void Adopt(DosFile& f, int fd, uint32_t recordSize, const std::string& hostPath, const HostStatus* status) {
    if (f.fd >= 0) SysClose(f.fd);
    f.fd = fd;
    f.recordSize = recordSize == 0 ? 1 : recordSize;
    f.hostPath = hostPath;
    // Without a status the handle counts as not regular, so its size stays 0 and its transfers
    // bypass the read-ahead block.
    f.regular = status != nullptr && status->isRegular;
    f.position = 0;
    f.size = f.regular ? status->size : 0;
    f.aheadStart = 0;
    f.aheadLength = 0;
}

int WritableTarget(const std::string& hostPath) {
    HostStatus status;
    // A failed lookup counts as no file; the open or rename that follows meets the host's own
    // error.
    if (SysPathStatus(hostPath, status, false) != 0) return 0;
    if (status.isRegular && status.writable) return 0;
    HostStatus followed;
    // The second lookup follows the link, only to choose the refusal text; the answer is
    // kAccessDenied either way.
    if (!status.isRegular && SysPathStatus(hostPath, followed) == 0 && followed.isRegular)
        NoteRefusal("a symbolic link (nothing is written through a link)");
    else
        NoteRefusal(status.isRegular ? kReadOnly : kNotRegular);
    return kAccessDenied;
}

void SyncDirectoryOf(const std::string& hostPath, const Site& site) {
    if (SysSyncDirectory(ParentOf(hostPath)) == -EIO) IoErrorReport(kDeviceWriteFault, site);
}

void Transferred(int64_t result, uint64_t wanted, HostAccess access, const Site& site) {
    if (result < 0) Fail(result, access, site);
    // A short read passes, as the file may simply end there; callers that need whole records check
    // for themselves.
    if (access == HostAccess::kWriting && uint64_t(result) < wanted) IoErrorReport(kDiskWriteError, site);
}

void RenameHost(const std::string& from, const std::string& to, const Site& site, bool nameNow) {
    HostStatus status;
    if (int r = SysPathStatus(from, status, false)) IoErrorReport(ErrorOfPath(-r, from, HostAccess::kWriting), site);
    if (status.isDirectory) Refuse(kAccessDenied, "a directory", site);
    // The file replaced must be one that could have been erased.
    if (int error = WritableTarget(to)) IoErrorReport(error, site);
    // The source was found just above, so an ENOENT here is judged by the target's directory.
    if (int r = SysRename(from, to)) IoErrorReport(ErrorOfPath(-r, to, HostAccess::kWriting), site);
    if (nameNow) SyncDirectoryOf(to, site);
}

}  // namespace file_guard
