// zorva-tool dump: one of the BBS's files as JSON, every record shown from its field
// table. The file is read a record at a time and never written; dump_kinds.h writes each
// kind, dump_stream.h the document.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>

#include "bbs/file_state.h"
#include "platform/dos_namespace.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "tool/bbs.h"
#include "tool/commands.h"
#include "tool/dump_kinds.h"
#include "tool/dump_stream.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

using dump_kinds::Source;

// A DOS path: a drive ("C:...") or a backslash, which no host path a sysop types holds.
bool IsDosPath(const std::string& path) {
    const bool drive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    return drive || path.find('\\') != std::string::npos;
}

// Opens FILE for reading only: a host path, or a DOS path found through the drive map.
// Only a regular file is opened (a FIFO cannot hold the open, nor a device). 0, or the
// exit code after its message.
ToolExit OpenSource(const std::string& given, Source& source) {
    source.path = given;
    std::string host = given;
    if (IsDosPath(given)) {
        if (std::string problem = DriveMapProblem(); !problem.empty()) {
            ToolMessage(problem);
            return kExitUsage;
        }
        // Twins are refused as an import refuses them, never "not found" for a file that is there.
        if (ToolExit code = RefuseTwins({given})) return code;
        host = HostPathOf(given);
        if (host.empty()) {
            // A DOS device name in the path: refused, with the name.
            if (const int error = ProbeFile(given); error == kAccessDenied) {
                ToolMessage(FileFailureText(error));
                return kExitIoError;
            }
            ToolMessage(given + " not found: " + NotFoundDetail(given));
            return kExitNoInput;
        }
    }
    // A file that is there but cannot be read is worded as every command words it.
    const int fd = SysOpen(host, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        const bool missing = -fd == ENOENT || -fd == ENOTDIR;
        ToolMessage(given + ": " +
                    (missing ? std::string() : DosErrorText(DosErrorOfHost(-fd, HostAccess::kReading)) + ", ") +
                    std::strerror(-fd));
        return missing ? kExitNoInput : kExitIoError;
    }
    HostStatus status{};
    int failed = SysStatus(fd, status);
    if (failed == 0 && !status.isRegular) {
        SysClose(fd);
        ToolMessage(given + ": " + DosErrorText(kAccessDenied) + ", not a regular file (" +
                    (status.isDirectory ? "a directory" : "a FIFO or a device") + "), not a file to dump");
        return kExitIoError;
    }
    if (failed != 0) {
        SysClose(fd);
        ToolMessage(given + ": " + std::strerror(-failed));
        return kExitIoError;
    }
    source.fd = fd;
    source.size = status.size;
    return kExitOk;
}

}  // namespace

ToolExit RunDump(const DumpOptions& options) {
    using namespace dump_json;
    using namespace dump_kinds;
    SetFileAccess(FileAccess::kReadOnly);  // changes nothing, so it works where the user may only read
    const DumpKind* kind = options.type.empty() ? KindOfName(options.file) : KindOfType(options.type);
    if (kind == nullptr) {
        ToolMessage(options.file + ": cannot tell the file's kind from its name; give --type " + TypeList());
        return kExitUsage;
    }
    const std::string type = kind->type;
    if (options.mscanRecSize != 0 && type != "mscan") {
        ToolMessage("--mscanrecsize applies to MSCAN.DAT only");
        return kExitUsage;
    }
    Source f;
    if (ToolExit code = OpenSource(options.file, f)) return code;

    // What can refuse the file is known before the document begins.
    Json from = {{"recordSizeFrom", "--mscanrecsize"}};
    size_t recSize = size_t(options.mscanRecSize);
    if (type == "mscan" && recSize == 0) {
        ToolExit code = kExitOk;
        recSize = size_t(MScanRecSizeFromConfig(from, code));
        if (recSize == 0) return code;
    }
    Stream out{ChosenJsonLayout() == JsonLayout::kPretty, true};
    if (kind->begins(f.size)) {
        BeginStreamedJson();
        Members(out, {{"file", options.file}, {"type", type}, {"size", f.size}});
    }
    if (type == "mscan") {
        Members(out, {{"recordSize", recSize}});
        Members(out, from);
    }
    ToolExit code = kind->dump(f, out, recSize);
    if (code == kExitOk && f.readError != 0) {
        ToolMessage("cannot read " + f.path + ": " + std::strerror(f.readError));
        code = kExitIoError;
    }
    SysClose(f.fd);
    if (code != kExitOk) return code;
    EndDocument(out);
    EndStreamedJson();
    return kExitOk;
}

void AddDumpCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<DumpOptions>();
    CLI::App* cmd = app.add_subcommand("dump", "Show a BBS file as JSON, every record field by field; reads only");
    cmd->add_option("FILE", options->file,
                    "FASTECHO.CFG, CONFIG.TG, NETWORK.DAT, NODES.DAT, MAREAS.DAT or .BAK, MSCAN.DAT or .BAK,\n"
                    "or ZORVA.DAT, as a path on this system or a DOS path (C:\\TG\\DATA\\MAREAS.DAT) through\n"
                    "ZORVA_DRIVES; the name tells its kind, in any letter case")
        ->required();
    cmd->add_option("--type", options->type, "the kind of file, when its name does not tell")
        ->check(CLI::IsMember(dump_kinds::TypeWords()));
    cmd->add_option("--mscanrecsize", options->mscanRecSize,
                    "bytes per MSCAN.DAT record (default: mscanrecsize of the CONFIG.TG that ZORVA.DAT names)")
        ->check(CLI::Range(1, 65535))
        ->type_name("N");
    cmd->add_flag("--json", options->json,
                  "--json=compact or --json=pretty chooses the layout (pretty on a terminal, "
                  "compact otherwise)");
    cmd->footer(ExitCodesHelp({{kExitOk, "the file is shown"},
                               {kExitUsage, "a wrong option, or a kind that cannot be told"},
                               {kExitDataError, "the file is too short for its kind"},
                               {kExitNoInput},
                               {kExitIoError}}));
    cmd->callback([&run, options] { run = [options] { return RunDump(*options); }; });
}
