// The names on the disk, by the guarded file operations (files.h): erasing, renaming,
// second names, directories and their lists, and the unguarded probes of a name.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos_namespace.h"
#include "platform/file_guard.h"
#include "platform/file_operation.h"
#include "platform/syscalls.h"

using namespace file_guard;

namespace {

// Answers 0 when nothing is known to forbid writing, which includes a name that does not exist;
// the real operation may still fail.
int ProbeWritingHost(const std::string& hostPath) {
    NoteHostPath(hostPath);
    HostStatus status;
    if (SysPathStatus(hostPath, status) != 0) return 0;
    // For a directory the question becomes whether files can be made in it, so the note is started
    // again under that wording, keeping its DOS path.
    if (status.isDirectory) NoteFileOperation("make files in", LastFileOperation().dosPath, hostPath);
    // Judged before the host is asked, so a file without write permission is refused whatever
    // SysMayWrite would answer.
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
    // Walks the path from the top, one level per slash: "/a/b/c" gives "/a", "/a/b" and, when no
    // slash is left, the whole path. The search starts at 1 to pass over the leading slash.
    for (size_t end = hostPath.find('/', 1);; end = hostPath.find('/', end + 1)) {
        const std::string directory = hostPath.substr(0, end);
        // A doubled or trailing slash yields a prefix ending in "/", such as "/a/" in "/a//b";
        // that level was handled already. An empty path makes nothing.
        if (!directory.empty() && directory.back() != '/') {
            HostStatus status;
            if (SysPathStatus(directory, status) != 0) {
                // Each missing level is open to its owner alone, and its name is synced before the
                // next level is made inside it.
                if (int r = SysMakeDirectory(directory, 0700))
                    IoErrorReport(ErrorOfPath(-r, directory, HostAccess::kWriting), site);
                SyncDirectoryOf(directory, site);
            } else if (!status.isDirectory) {
                // Names the level that stands in the way instead of the whole path asked for.
                NoteHostPath(directory);
                Refuse(kAccessDenied, "not a directory", site);
            }
        }
        if (end == std::string::npos) break;
    }
}

void EraseFile(const std::string& dosPath, Site site) {
    Begin("erase", dosPath, "", site, Screen::kFlush);
    RequireWriting(site);
    std::string hostPath;
    if (int error = ResolveDosPath(dosPath, hostPath)) IoErrorReport(error, site);
    NoteHostPath(hostPath);
    HostStatus status;
    // The name itself is examined, so a symbolic link is judged and erased as a link and its
    // target stays.
    if (int r = SysPathStatus(hostPath, status, false))
        IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kWriting), site);
    if (status.isDirectory) Refuse(kAccessDenied, "a directory", site);
    // The host lets a read-only file be unlinked when its directory is writable, so the DOS
    // read-only rule has to be kept here.
    if (!status.writable) Refuse(kAccessDenied, kReadOnly, site);
    if (int r = SysUnlink(hostPath)) IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kWriting), site);
}

void RenameFile(const std::string& fromDosPath, const std::string& toDosPath, Site site) {
    // Begin can already fail, so it gets the paths from HostPathOf; the note takes the resolved
    // names further down, before RenameHost can fail.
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

// Returns the DOS error instead of ending the operation, and leaves the cause in the note for a
// caller that wants to report it.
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

// Tells only whether the path resolves; an existing file or missing permission is left for the
// creation to meet.
int ProbeCreating(const std::string& dosPath) {
    TraceUnguarded();
    NoteFileOperation("create", dosPath, "");
    std::string hostPath;
    return ResolveDosPath(dosPath, hostPath);
}

int ProbeWriting(const std::string& dosPath) {
    TraceUnguarded();
    NoteFileOperation("write", dosPath, "");
    std::string hostPath;
    // A path that does not resolve is no objection to writing, so it answers 0 like a missing
    // file.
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

// Failures come back as codes, even in a program that only reads, where the guarded operations
// would end through RequireWriting. Host errors are translated without looking at the parent
// directory.
int TryLinkFile(const std::string& sourceDosPath, const std::string& dosPath) {
    TraceUnguarded();
    if (OnlyReads()) return kAccessDenied;
    std::string from, to;
    if (int error = ResolveDosPath(sourceDosPath, from)) return error;
    if (int error = ResolveDosPath(dosPath, to)) return error;
    if (int r = SysLink(from, to)) return DosErrorOfHost(-r, HostAccess::kWriting);
    return 0;
}

// False covers every failed lookup as well as directories and devices, so it does not prove that
// the name is free.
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
    // An existing directory is success, so the call can be repeated. The link itself is examined
    // here, so even a link to a directory is refused, and only the last level is made.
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
    // A directory that is not there lists as empty, here and at the failed lookup below; other
    // resolving errors end the operation.
    if (error == kPathNotFound || error == kFileNotFound) return names;
    if (error != 0) IoErrorReport(error, site);
    NoteHostPath(hostPath);
    HostStatus status;
    if (SysPathStatus(hostPath, status, false) != 0) return names;
    if (!status.isDirectory) Refuse(kAccessDenied, "not a directory", site);
    if (int r = SysListDirectory(hostPath, names)) IoErrorReport(ErrorOfPath(-r, hostPath, HostAccess::kReading), site);
    // The host promises no order of names; sorting by byte value makes the list repeatable, with
    // "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}
