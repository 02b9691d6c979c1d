// The I/O error report: the program's one way of ending on a failed operation.
#include "platform/report.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/shown_text.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/file_operation.h"
#include "platform/syscalls.h"
#include "platform/terminal_link.h"

namespace {
FailureHandler failureHandler;
void (*failureCleanup)() = nullptr;
}  // namespace

std::string DosErrorText(int error) {
    std::string text = "DOS error " + std::to_string(error);
    switch (error) {
    case kFileNotFound: return text + " (file not found)";
    case kPathNotFound: return text + " (path not found)";
    case kTooManyOpenFiles: return text + " (too many open files)";
    case kAccessDenied: return text + " (access denied)";
    case kDiskReadError: return text + " (disk read error)";
    case kDiskWriteError: return text + " (disk write error)";
    case kFileNotOpen: return text + " (file not open)";
    case kDeviceWriteFault: return text + " (device write fault)";
    case kDeviceReadFault: return text + " (device read fault)";
    default: return text;
    }
}

std::string FileFailureText(int error) {
    const FileOperation& op = LastFileOperation();
    std::string text;
    if (op.operation[0] != 0) {
        // A file reached by its host path (ZORVA.DAT) has a DOS name too when it lies
        // under a drive.
        std::string host = op.hostPath.empty() ? HostPathOf(op.dosPath) : op.hostPath;
        std::string dos = op.dosPath;
        if (dos.empty() && host.find(" to ") == std::string::npos) dos = DosPathOfHost(host);
        text += std::string("cannot ") + op.operation + " " + (dos.empty() ? host : dos);
        if (!dos.empty() && !host.empty() && host != dos) text += " (" + host + ")";
        // A path that leads to nothing yet: where the host has it, as far as it is there.
        if (!dos.empty() && host.empty() && (error == kFileNotFound || error == kPathNotFound))
            text += " (" + NotFoundDetail(dos) + ")";
        text += ": ";
    } else {
        text += "a file operation failed: ";
    }
    return text + FileFailureCause(error);
}

std::string FileFailureCause(int error) {
    const FileOperation& op = LastFileOperation();
    std::string text = DosErrorText(error);
    if (op.refusal[0] != 0) text += std::string(", ") + op.refusal;
    if (op.hostError != 0) text += std::string(", ") + std::strerror(op.hostError);
    return text;
}

void SetFailureHandler(FailureHandler handler) { failureHandler = std::move(handler); }

void SetFailureCleanup(void (*cleanup)()) { failureCleanup = cleanup; }

std::string IoErrorText(int error, uint32_t location) {
    char text[64];
    if (kOs2Build) {
        std::snprintf(text, sizeof text, "Runtime error %d at %08X TID=1.", error, unsigned(location));
    } else {
        std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", error, unsigned(location >> 16),
                      unsigned(location & 0xFFFF));
    }
    return text;
}

void IoErrorReport(int error, const Site& site) {
    if (void (*cleanup)() = failureCleanup) {
        failureCleanup = nullptr;  // a failure inside it is not cleaned up again
        cleanup();
    }
    if (failureHandler) failureHandler(error, site);
    terminalLink.flush();
    terminalLink.restore();
    // A file the drive map leaves out: how to set the map, on a line of its own before
    // the report, which is all DOS would have said.
    const FileOperation& last = LastFileOperation();
    const std::string& dosPath = last.dosPath;
    // A path longer than DOS opens is named with its length the same way.
    if ((error == kFileNotFound || error == kPathNotFound) && !dosPath.empty() && DriveMapLeavesOut(dosPath))
        SysWriteStandardError("\nzorva: " + dosPath + " not found: " + NotFoundDetail(dosPath) + "\n");
    else if (error == kPathNotFound && !dosPath.empty() && !DosPathLengthProblem(dosPath).empty())
        SysWriteStandardError("\nzorva: " + DosPathLengthProblem(dosPath) + "\n");
    // The program's own file (ZORVA.DAT, reached by its host path, perhaps under no
    // drive): which file, where, and why, since the report names none of them.
    if (last.operation[0] != 0 && dosPath.empty() && !last.hostPath.empty())
        SysWriteStandardError("\nzorva: " + ShownText(FileFailureText(error)) + "\n");
    SysWriteStandardOutput(IoErrorText(error, CodeLocation(site)) + "\n");
    SysExitNow(error);
}
