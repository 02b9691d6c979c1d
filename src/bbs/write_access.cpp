#include "bbs/write_access.h"

#include "bbs/restore_points.h"
#include "platform/dos_namespace.h"
#include "platform/file_operation.h"
#include "platform/files.h"

namespace {

void Add(std::vector<WriteRefusal>& refusals, int error) {
    if (error == 0) return;
    const FileOperation& op = LastFileOperation();
    WriteRefusal r;
    // ZORVA.DAT, reached by its host path, is named as DOS shows it when a drive holds it.
    r.file = op.dosPath;
    if (r.file.empty()) r.file = DosPathOfHost(op.hostPath);
    if (r.file.empty()) r.file = op.hostPath;
    r.hostPath = op.hostPath;
    r.text = FileFailureText(error);
    r.reason = FileFailureCause(error);
    refusals.push_back(r);
}

}  // namespace

std::vector<WriteRefusal> ImportWriteRefusals(const BbsSettings& settings) {
    std::vector<WriteRefusal> refusals;
    const configrec& config = settings.config;
    Add(refusals, ProbeHostWriting(settings.zorvaDat.name));
    Add(refusals, ProbeWriting(settings.zorvaDat.record.configTgFile.str()));
    if (settings.areaList == nullptr) Add(refusals, ProbeWriting(settings.zorvaDat.record.fastEchoCfgFile.str()));
    Add(refusals, ProbeWriting(config.datapath.str()));
    Add(refusals, ProbeWriting(RestoreFolder(config)));
    // The backups are replaced, and so must be files that could be erased.
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "MAREAS.BAK", "MSCAN.BAK", "NODES.DAT", "NETWORK.DAT"})
        Add(refusals, ProbeWriting(DataFileName(config, name)));
    Add(refusals, ProbeWriting(config.semaphorepath.str()));
    Add(refusals, ProbeWriting(LockFileName(config)));
    return refusals;
}
