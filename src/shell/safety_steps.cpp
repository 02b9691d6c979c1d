#include "shell/safety_steps.h"

#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {
constexpr uint32_t kCopyBlock = 65536;
constexpr size_t kNameLength = 12;
}  // namespace

bool CopyToBackup(std::string source, std::string backup) {
    if (source.size() > kNameLength) source.resize(kNameLength);
    if (backup.size() > kNameLength) backup.resize(kNameLength);

    DosFile from;
    int error = TryOpenFile(from, DataFileName(source), 1);
    if (error == kFileNotFound || error == kPathNotFound) return false;
    // A source that exists but cannot be opened (read-only, locked, a directory) is a
    // real failure, not a missing file: the run must not go on without its backup.
    if (error != 0) IoErrorReport(error, Site::current());

    // Written beside the old backup, which stays until the new one is whole.
    DosFile to;
    CreateReplacement(to, DataFileName(backup), from);
    static uint8_t buffer[kCopyBlock];
    for (;;) {
        uint32_t got = ReadBlock(from, buffer, kCopyBlock);
        if (got == 0) break;
        WriteBlock(to, buffer, got);
    }
    // The backup must be on disk before anything changes the original.
    FlushFile(to);
    CloseFile(from);
    InstallReplacement(to, DataFileName(backup));
    return true;
}

int32_t FirstActiveNode() {
    DosFile nodes;
    OpenFile(nodes, DataFileName("NODES.DAT"), sizeof(noderec));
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

std::string CreateLockFile() {
    DosFile lock;
    CreateFile(lock, LockFileName(), 1);
    CloseFile(lock);
    return LockFileName();
}
