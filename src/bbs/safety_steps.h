// The safety steps of an import run, shared by zorva and zorva-tool: each reports what it
// found; the engine decides how the run goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foreign/telegard_config.h"
#include "platform/files.h"

// Opens an existing file the run needs: false when it, or its directory, is missing.
// Anything else that keeps it from opening (a directory or FIFO in its place, no access,
// the read-only attribute) is a failed guarded open, reported as every other one.
bool OpenIfThere(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site = Site::current());

// What was copied: the bytes and their wide digest (digest.h), taken on the way.
struct CopiedBytes {
    uint64_t size = 0;
    uint64_t digest = 0;
};

// A backup copied under its temporary name, waiting for InstallBackups.
struct BackupCopy {
    DosFile copy;
    std::string backup;  // the name it takes, datapath + backup
    CopiedBytes copied;
};

// Copies the whole of the open byte-addressed file from, from its start, to a new file
// under the temporary name of dosPath with from's access (CreateReplacement), in large
// blocks, each on its way to the disk while the next is copied. FlushData and then
// InstallReplacement put the copy in place; until then dosPath stays as it was. Given
// `copied`, the bytes pass through the program and are digested on their way, so that
// one reading of the file serves the copy and its digest; otherwise the host copies
// them inside itself where it can.
void CopyToReplacement(DosFile& from, DosFile& copy, const std::string& dosPath, CopiedBytes* copied = nullptr);
// The file target replaced by a copy of the file source: opened, copied as above,
// written through to the disk and renamed into place (both DOS paths).
void ReplaceWithCopyOf(const std::string& target, const std::string& source);

// Copies datapath+source, byte for byte, to a new file that is to replace datapath+backup,
// adds it to copies with its size and digest and starts writing it to the disk. When the
// source does not exist nothing is written; a stop signal (system.h) between blocks gives
// the copy up, and the old backup stays.
enum class BackupMade { kCopied, kSourceMissing, kStopped };
BackupMade CopyToBackup(const configrec& config, std::string source, std::string backup,
                        std::vector<BackupCopy>& copies);
// Puts every copy on the disk, all together, then each in place of its backup: the old
// backups stay until the new ones are whole. Empties copies.
void InstallBackups(std::vector<BackupCopy>& copies);
// The number (from 1) of the first active node of NODES.DAT; 0 when none is.
int32_t FirstActiveNode(const configrec& config);
// Creates TGLOCK.1 empty in semaphorepath; returns its name.
std::string CreateLockFile(const configrec& config);
// Whether TGLOCK.1 could be made, asked before anything changes: 0, or the DOS error its
// create would meet (3: CONFIG.TG's semaphore path names no directory).
int ProbeLockFile(const configrec& config);
// The words for that error, said right after ProbeLockFile: what was tried, why, and what
// to do; nothing was changed.
std::string LockFileRefusal(const configrec& config, int error);
