// The guarded file operations on a POSIX file system: DOS files found by their DOS
// paths (dos_namespace.h says how a path finds its host file), and the program's own
// files by their host paths.
//
// - The program's own files (ZORVA.DAT beside the executable, which may lie under no
//   drive) are reached by their host paths through the ...HostFile operations.
// - A file created under a name that matches an existing one takes that file's name,
//   otherwise the name as written.
// - Read-only is the DOS attribute: a file with no write permission bit at all.
//
// Every guarded operation either succeeds or ends the program with the I/O error report
// (report.h) at its call site. TryOpenFile and IsExistingFile are unguarded.
//
// They are made in file_open.cpp (opening, creating, replacements), file_names.cpp
// (erasing, renaming, second names, directories, probes) and file_records.cpp (record
// work on an open file), each beginning with the guard of file_guard.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report.h"

// What the program does with files. A program that only reads (zorva-tool's plan, check,
// dump, undo --list, drives) opens every file for reading only, so that it works for a
// user who may read the BBS files but not write them; the read-only attribute, which
// refuses only writing, is then no refusal. A change asked of such a program (create,
// write, copy into, erase, rename, make a directory or a second name) is error 5.
enum class FileAccess { kReadWrite, kReadOnly };
void SetFileAccess(FileAccess access);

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
    std::string hostPath;   // the host file it was resolved to
    std::string dosPath;    // the name it was opened by, for a failure's message
    bool regular = false;   // position, size and read-ahead kept here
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
// at all is read-only (error 5), as DOS would refuse it, even for root. Only a regular
// file opens (a FIFO, a device: error 5), and only one that DOS could hold: a size past
// 32 bits is error 100.
void OpenFile(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site = Site::current());
// The same, unguarded: returns 0 or the DOS error number.
int TryOpenFile(DosFile& f, const std::string& dosPath, uint32_t recordSize);
// Creates the file, or empties an existing one (a read-only file gives error 5).
// A name that matches an existing file in another letter case takes that file's name.
// A name that is a symbolic link, or anything but a regular file, is error 5: nothing
// is ever written through a link. A name that is one of several of a file (a hard link)
// is taken off that file and made anew: the file behind its other names keeps its bytes.
void CreateFile(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site = Site::current());
// A copy that takes the place of dosPath only once it is whole: opens a new, empty,
// byte-addressed file under a temporary name in dosPath's directory, with the permission
// bits of the open file model and, when we are root, its owner and group. dosPath must
// be one that CreateFile would accept, and not a second name of model itself (error 5,
// before anything is written). InstallReplacement closes it and renames it into place,
// the new name on the disk when it returns; until then an existing file at dosPath stays
// as it is. Several replacements in one directory can put their names on the disk
// together: each but the last with kWithTheNext, whose name reaches the disk with the
// next one put there.
void CreateReplacement(DosFile& f, const std::string& dosPath, const DosFile& model, Site site = Site::current());
enum class NameOnDisk { kNow, kWithTheNext };
void InstallReplacement(DosFile& f, const std::string& dosPath, NameOnDisk when = NameOnDisk::kNow,
                        Site site = Site::current());
// Gives up a replacement before it is installed: closed and erased, dosPath as it was.
void DiscardReplacement(DosFile& f, Site site = Site::current());

// Reads one whole record at the current position; fewer bytes is error 100.
void ReadRecord(DosFile& f, void* record, Site site = Site::current());
// Refuses the read of a record that the file cannot hold as this program keeps it: error
// 100, told with why (which must outlive the call) as a read that finds too few bytes.
[[noreturn]] void RefuseRecordRead(DosFile& f, const char* why, Site site = Site::current());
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
// Copies up to count bytes from from's position to to's position, both byte-addressed
// files, and moves both positions on: the bytes copied, 0 at the end of from. The host
// copies inside itself where it can (no trip through the program); otherwise, or when
// that fails, through a buffer, so that a failure is the read's or the write's, as
// ReadBlock and WriteBlock tell it. One guarded operation.
uint32_t CopyBlock(DosFile& from, DosFile& to, uint32_t count, Site site = Site::current());
// Writes the file's data, and its name in its directory, through to the disk.
void FlushFile(DosFile& f, Site site = Site::current());
// Writes the file's data through to the disk, not its name: for a replacement, whose
// name InstallReplacement puts on the disk.
void FlushData(DosFile& f, Site site = Site::current());
// Starts writing the file's data to the disk and returns at once, so that the disk works
// while the program goes on; FlushFile or FlushData still wait for it and tell a failure.
void StartFlush(DosFile& f);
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
// Gives the existing file source the new name dosPath as well (a hard link), where the
// host's file system can: no byte is copied, and the names are one file until one of
// them is replaced or erased. dosPath must not exist; its directory's entry reaches the
// disk with the next name put there (RenameFile, InstallReplacement). Unguarded: 0, or
// the DOS error when the host gives no second name (a file system without them, another
// device, no room); the caller then copies the file instead.
int TryLinkFile(const std::string& sourceDosPath, const std::string& dosPath);
// True when the path names an existing file (not a directory).
bool IsExistingFile(const std::string& dosPath);
// What opening the path would meet, found without opening it: 0 for a regular file;
// 2 or 3 when it is missing; 5 when it is not a regular file (a directory, a FIFO, a
// device) or the host refuses to reach it. Unguarded; it is noted as an open of the
// file, so a caller that reports the error names the file and the cause.
int ProbeFile(const std::string& dosPath);
// Whether this user could open the file for writing, or make names in the directory,
// that the path names, found without opening or making anything: 0, or 5 when the file
// is read-only (no write permission bit) or the host would refuse the user (the cause
// noted, as for an open for writing of it); 0 too when nothing is there, which is for
// the caller to tell. Unguarded. ProbeHostWriting takes a host path (ZORVA.DAT).
int ProbeWriting(const std::string& dosPath);
int ProbeHostWriting(const std::string& hostPath);
// Whether a file could be made under the path as far as its directories go, found
// without making it: 0, or the DOS error the create would meet on the way (3 when a
// directory of it is missing or is no directory). Unguarded; noted as a create of it.
int ProbeCreating(const std::string& dosPath);
// Makes the directory dosPath names, unless there is one; a file or a symbolic link in
// its place is error 5 (nothing is kept through a link).
void MakeDirectory(const std::string& dosPath, Site site = Site::current());
// The names in the directory dosPath names, sorted; none when it does not exist.
std::vector<std::string> FileNamesIn(const std::string& dosPath, Site site = Site::current());

// OpenFile, TryOpenFile, CreateFile and RenameFile for a file given by its host path
// (names found in any letter case all the same), for the program's own files only.
void OpenHostFile(DosFile& f, const std::string& hostPath, uint32_t recordSize, Site site = Site::current());
int TryOpenHostFile(DosFile& f, const std::string& hostPath, uint32_t recordSize);
void CreateHostFile(DosFile& f, const std::string& hostPath, uint32_t recordSize, Site site = Site::current());
void RenameHostFile(const std::string& fromHostPath, const std::string& toHostPath, Site site = Site::current());
// Makes the directory hostPath names and every missing one on the way, each only for
// the user who runs us (the user's configuration directory); an existing one is kept as
// it is, and anything but a directory in the way is error 5.
void MakeHostDirectories(const std::string& hostPath, Site site = Site::current());
