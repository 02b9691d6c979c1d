#include "shell/safety_steps.h"

#include "common/import_state.h"
#include "console/console.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/system.h"

namespace {
constexpr uint32_t kCopyBlock = 1000;
constexpr size_t kNameLength = 12;
}  // namespace

void CopyToBackup(std::string source, std::string backup) {
    if (source.size() > kNameLength) source.resize(kNameLength);
    if (backup.size() > kNameLength) backup.resize(kNameLength);

    DosFile from;
    int error = TryOpenFile(from, DataFileName(source), 1);
    if (error == kFileNotFound || error == kPathNotFound) {
        WriteWhite(" " + source);
        WriteText(" not found.");
        NewLine();
        EndProgram(0);
    }
    // A source that exists but cannot be opened (read-only, locked, a directory) is a
    // real failure, not a missing file: the run must not go on without its backup.
    if (error != 0) IoErrorReport(error, Site::current());

    // Written beside the old backup, which stays until the new one is whole.
    DosFile to;
    CreateReplacement(to, DataFileName(backup), from);
    uint8_t buffer[kCopyBlock];
    for (;;) {
        uint32_t got = ReadBlock(from, buffer, kCopyBlock);
        if (got == 0) break;
        WriteBlock(to, buffer, got);
    }
    // The backup must be on disk before anything changes the original.
    FlushFile(to);
    CloseFile(from);
    InstallReplacement(to, DataFileName(backup));
}

void CheckActiveNodes() {
    DosFile nodes;
    OpenFile(nodes, DataFileName("NODES.DAT"), sizeof(noderec));
    uint32_t count = FileSize(nodes);
    noderec node;
    for (uint32_t k = 0; k < count; ++k) {
        ReadRecord(nodes, &node);
        if (node.status > 1) {
            WriteText(" Node ");
            WriteNumber(int64_t(k) + 1);
            WriteText(" is active!");
            NewLine();
            WriteText("   Please run ZORVA only when all nodes are clear.");
            NewLine();
            NewLine();
            EndProgram(0);
        }
    }
    CloseFile(nodes);
}

void CreateLockFile() {
    DosFile lock;
    CreateFile(lock, LockFileName(), 1);
    CloseFile(lock);
    lockFile = LockFileName();
}
