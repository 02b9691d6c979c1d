// DOS file services on a POSIX file system: the DOS namespace (drive map, current
// directory, case-insensitive names) and the guarded file operations.
//
// A DOS path is a text with "\" or "/" separators and an optional drive "X:"; it ends
// at a NUL byte, as a DOS name does.
// - Drives come from ZORVA_DRIVES ("C=/srv/bbs/c;D=/srv/fido"), the way a DOS emulator
//   mounts them; unset, drive C is the host's "/". A drive not in the map does not
//   exist (error 3). The map is read at every call, so a test may change it.
// - The current drive and directory follow the host's current directory: the drive
//   whose host directory holds it (the longest match), and the rest below it. A path
//   without a drive is relative to it; "\TG\DATA\" starts at the current drive's root.
//   When the host's current directory lies under no drive, a path without a drive is
//   a host path (relative to the host's current directory, or from the host's "/").
// - A path with no drive that starts with "/" (not "\") is always a host path. This is
//   how a file under no drive keeps a name that opens it from anywhere: FullPath and
//   DosPathOfHost give such a file as its host path ("/opt/zorva/ZORVA.DAT"), and that
//   text finds it again whatever the current directory. Under the default map (C is
//   "/") the two readings name the same file.
// - Names are found without regard to the letter case of a to z, name by name; the
//   exact name wins, then the first in sorted order. A file created under a name that
//   matches an existing one takes that file's name, otherwise the name as written.
// - Read-only is the DOS attribute: a file with no write permission bit at all.
//
// Every guarded operation either succeeds or ends the program with the I/O error report
// (report.h) at its call site. TryOpenFile and IsExistingFile are unguarded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report.h"

// An open file of fixed-size records (record size 1 for byte-addressed files).
// Positions and sizes are counted in records.
//
// On a regular file the handle keeps its own position and size, as DOS keeps them in
// its file table: a position or size query, or a seek, asks nothing of the host, and
// the size follows this handle's own writes (not another handle's or program's).
// Reads are served from a read-ahead block behind the record-sized reads; a write goes
// to the file before the call returns (nothing is held back) and keeps the block true.
// Anything else (a pipe, a device) is read and written as it comes, call by call.
struct DosFile {
    int fd = -1;
    uint32_t recordSize = 1;
    std::string hostPath;  // the host file it was resolved to
    std::string dosPath;   // the name it was opened by, for a failure's message
    bool regular = false;  // position, size and read-ahead kept here
    uint64_t position = 0;  // in bytes
    uint64_t size = 0;      // in bytes
    // The file's bytes from aheadStart on (aheadLength of them), as the host last gave
    // them or as this handle wrote them since.
    std::vector<uint8_t> ahead;
    uint64_t aheadStart = 0;
    uint32_t aheadLength = 0;
};

// Bytes read from the host at a time behind the record-sized reads; a read of this
// size or more goes to the host directly, in one transfer.
inline constexpr uint32_t kReadAheadBytes = 64 * 1024;

// Opens an existing file for reading and writing. A file with no write permission bit
// at all is read-only (error 5), as DOS would refuse it, even for root.
void OpenFile(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site = Site::current());
// The same, unguarded: returns 0 or the DOS error number.
int TryOpenFile(DosFile& f, const std::string& dosPath, uint32_t recordSize);
// Creates the file, or empties an existing one (a read-only file gives error 5).
// A name that matches an existing file in another letter case takes that file's name.
void CreateFile(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site = Site::current());

// Reads one whole record at the current position; fewer bytes is error 100.
void ReadRecord(DosFile& f, void* record, Site site = Site::current());
// Reads up to count records (bytes for a byte-addressed file); returns how many whole
// records were read (a short read is no error). Many records in one call are one
// guarded operation and, from kReadAheadBytes on, one host transfer.
uint32_t ReadBlock(DosFile& f, void* buffer, uint32_t count, Site site = Site::current());
// Writes one record / count records at the current position; storing fewer bytes,
// a full disk or a file size limit is error 101. The bytes are in the file (one host
// write) when the call returns, so a full disk stops the run at the write that hits it.
void WriteRecord(DosFile& f, const void* record, Site site = Site::current());
void WriteBlock(DosFile& f, const void* buffer, uint32_t count, Site site = Site::current());
// Sets the position to record n.
void Seek(DosFile& f, uint32_t record, Site site = Site::current());
// Current position in records.
uint32_t FilePos(DosFile& f, Site site = Site::current());
// File size in whole records (the remainder dropped).
uint32_t FileSize(DosFile& f, Site site = Site::current());
// Writes the file's data, and its name in its directory, through to the disk.
void FlushFile(DosFile& f, Site site = Site::current());
// Closes the file; closing a file that is not open is error 103.
void CloseFile(DosFile& f, Site site = Site::current());

// The screen changes the console's 1/30 s throttle has held back are sent now: called
// before work that can take long, so that the text written before it shows meanwhile.
// Opening, creating, syncing, erasing and renaming a file do this themselves, and so
// does every operation on a file that is not a regular one; reads, writes, seeks and
// queries of a regular file do not. A terminal that cannot be written is error 160.
void FlushScreenBeforeLongWork(Site site = Site::current());

// Erases a file (a read-only file gives error 5).
void EraseFile(const std::string& dosPath, Site site = Site::current());
// Moves a file to a new name in the same directory, replacing an existing file (not a
// read-only one: error 5) in one step; the new name is on disk when it returns.
void RenameFile(const std::string& fromDosPath, const std::string& toDosPath, Site site = Site::current());
// True when the path names an existing file (not a directory).
bool IsExistingFile(const std::string& dosPath);

// Textual full-path expansion as DOS does it: drive and current directory put in front
// of a relative path, "." and ".." folded, letters upper-cased in the DOS build.
// A path under no mapped drive is returned as its host path, case kept.
std::string FullPath(const std::string& dosPath);
// The DOS form of a host path (under the drive map), or the host path itself when it
// lies under no mapped drive.
std::string DosPathOfHost(const std::string& hostPath);
// The host file a DOS path names (found in any letter case); empty when it names none.
std::string HostPathOf(const std::string& dosPath);
