#include "bbs/safety_steps.h"

#include <vector>

#include "common/digest.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/system.h"

namespace {
// Large blocks: few calls, and the disk writes each one while the next is copied.
constexpr uint32_t kCopyBlock = 4 << 20;
// Through the program: a block that stays in the processor's cache between its read,
// its digest and its write.
constexpr uint32_t kDigestedBlock = 1 << 20;
constexpr size_t kNameLength = 12;
}  // namespace

bool OpenIfThere(DosFile& f, const std::string& dosPath, uint32_t recordSize, Site site) {
    int error = TryOpenFile(f, dosPath, recordSize);
    if (error == kFileNotFound || error == kPathNotFound) return false;
    // The guarded open fails the same way and names the file and the operation.
    if (error != 0) OpenFile(f, dosPath, recordSize, site);
    return true;
}

namespace {

// The copy, digested on its way; a stop signal ends it early when untilStop.
void CopyDigested(DosFile& from, DosFile& copy, CopiedBytes* copied, bool untilStop) {
    WideDigestStream digest;
    std::vector<uint8_t> block(kDigestedBlock);
    for (uint32_t got;
         !(untilStop && StopSignal() != 0) && (got = ReadBlock(from, block.data(), kDigestedBlock)) != 0;) {
        digest.Add(block.data(), got);
        WriteBlock(copy, block.data(), got);
        copied->size += got;
        StartFlush(copy);
    }
    copied->digest = digest.Value();
}

}  // namespace

void CopyToReplacement(DosFile& from, DosFile& copy, const std::string& dosPath, CopiedBytes* copied) {
    CreateReplacement(copy, dosPath, from);
    if (copied == nullptr) {
        while (CopyBlock(from, copy, kCopyBlock) != 0) StartFlush(copy);
        return;
    }
    CopyDigested(from, copy, copied, false);
}

void ReplaceWithCopyOf(const std::string& target, const std::string& source) {
    DosFile from, copy;
    OpenFile(from, source, 1);
    CopyToReplacement(from, copy, target);
    FlushData(copy);
    CloseFile(from);
    InstallReplacement(copy, target);
}

BackupMade CopyToBackup(const configrec& config, std::string source, std::string backup,
                        std::vector<BackupCopy>& copies) {
    if (source.size() > kNameLength) source.resize(kNameLength);
    if (backup.size() > kNameLength) backup.resize(kNameLength);

    DosFile from;
    int error = TryOpenFile(from, DataFileName(config, source), 1);
    if (error == kFileNotFound || error == kPathNotFound) return BackupMade::kSourceMissing;
    // A source that exists but cannot be opened (read-only, locked, a directory) is a
    // real failure, not a missing file: the run must not go on without its backup.
    if (error != 0) IoErrorReport(error, Site::current());

    // Written beside the old backup, which stays until the new one is whole.
    BackupCopy& made = copies.emplace_back();
    made.backup = DataFileName(config, backup);
    CreateReplacement(made.copy, made.backup, from);
    CopyDigested(from, made.copy, &made.copied, true);
    CloseFile(from);
    if (StopSignal() != 0) {
        DiscardReplacement(made.copy);
        copies.pop_back();
        return BackupMade::kStopped;
    }
    return BackupMade::kCopied;
}

void InstallBackups(std::vector<BackupCopy>& copies) {
    // The backups must be on disk before anything changes the originals; the disk has
    // been writing them since they were copied, so one wait covers all of them.
    for (BackupCopy& c : copies) FlushData(c.copy);
    // Both are in the data directory: their new names go to the disk in one step.
    for (BackupCopy& c : copies)
        InstallReplacement(c.copy, c.backup, &c == &copies.back() ? NameOnDisk::kNow : NameOnDisk::kWithTheNext);
    copies.clear();
}

int32_t FirstActiveNode(const configrec& config) {
    DosFile nodes;
    OpenFile(nodes, DataFileName(config, "NODES.DAT"), sizeof(noderec));
    uint32_t count = FileSize(nodes);
    noderec node;
    int32_t active = 0;
    for (uint32_t k = 0; k < count && active == 0; ++k) {
        ReadRecord(nodes, &node);
        if (node.status > 1) active = int32_t(k) + 1;
    }
    CloseFile(nodes);
    return active;
}

int ProbeLockFile(const configrec& config) { return ProbeCreating(LockFileName(config)); }

std::string LockFileRefusal(const configrec& config, int error) {
    std::string text = FileFailureText(error);
    if (error == kPathNotFound)
        text += "; CONFIG.TG's semaphore path " + config.semaphorepath.str() +
                " names no directory: make it, or give Telegard's semaphore path the directory it is in";
    return text;
}

std::string CreateLockFile(const configrec& config) {
    DosFile lock;
    CreateFile(lock, LockFileName(config), 1);
    CloseFile(lock);
    return LockFileName(config);
}
