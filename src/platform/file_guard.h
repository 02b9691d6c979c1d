// The guard every guarded file operation (files.h) begins with and fails by, and the
// steps the operations share: the errors of a host path, the handle taken over, a name
// that may be written over, a new name put on the disk.
#pragma once

#include <cstdint>
#include <string>

#include "platform/call_site.h"
#include "platform/files.h"
#include "platform/syscalls.h"

namespace file_guard {

// Whether a guarded operation brings the screen up to date before it works.
enum class Screen { kLeave, kFlush };

// Every guarded operation starts here, naming itself and its file first, so that a
// failure anywhere in it is told as its own; the test build's injected fault strikes
// before the operation has any effect.
void Begin(const char* operation, const std::string& dosPath, const std::string& hostPath, const Site& site,
           Screen screen);
// Record work on a regular file is quick; on a pipe or a device it may wait for long.
void BeginOn(const char* operation, const DosFile& f, const Site& site);

// Ends the operation with error, saying why the file services refused it.
[[noreturn]] void Refuse(int error, const char* refusal, const Site& site);
inline constexpr const char* kNotRegular = "not a regular file";
inline constexpr const char* kReadOnly = "read-only (no write permission bit)";
// Ends the operation with the DOS error of a host call's failure (-errno).
[[noreturn]] void Fail(int64_t negativeHostError, HostAccess access, const Site& site);
// A transfer's result: a failure ends the operation, and so does a write that stored
// fewer bytes than wanted (error 101).
void Transferred(int64_t result, uint64_t wanted, HostAccess access, const Site& site);

void RequireOpen(const DosFile& f, const Site& site);
// True in a program that only reads (SetFileAccess).
bool OnlyReads();
// A program that only reads changes nothing: a change asked of it is its own fault.
void RequireWriting(const Site& site);

// The directory a host path lies in.
std::string ParentOf(const std::string& hostPath);
// The DOS error of a host call's failure on a path: ENOENT is "file not found" only
// when the file's directory is there.
int ErrorOfPath(int hostError, const std::string& hostPath, HostAccess access);

inline uint64_t RecordBytes(const DosFile& f) { return f.recordSize == 0 ? 1 : f.recordSize; }
// Whole records in so many bytes, at most UINT32_MAX.
uint32_t Records(uint64_t bytes, const DosFile& f);
// The handle takes the open descriptor fd (closing one it held), at position 0.
void Adopt(DosFile& f, int fd, uint32_t recordSize, const std::string& hostPath, const HostStatus* status);

// A name that may be written over: a regular file that is not read-only, or no file.
// A symbolic link is refused, never followed: emptying or replacing through it would
// harm the file it points to. 0 or the DOS error.
int WritableTarget(const std::string& hostPath);
// Puts a new or renamed name on disk. Only a failing disk counts: a directory we may
// not open, or a file system that keeps nothing to sync, has nothing more to give.
void SyncDirectoryOf(const std::string& hostPath, const Site& site);
// Renames a file (never a directory) over a name that may be written over; the new
// name is put on the disk unless nameNow is false.
void RenameHost(const std::string& from, const std::string& to, const Site& site, bool nameNow = true);

}  // namespace file_guard
