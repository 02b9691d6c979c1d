// zorva-tool check [--json]: reads the whole BBS, changes nothing, and lists what a sysop
// should know before the next import, each finding with its severity, its file and what
// to do. Exit code 1 when a finding is an error. The findings of each kind of file are
// check_findings.h's; here are the command, the order it looks in and the report.
#include <memory>
#include <string>
#include <vector>

#include "bbs/bbs_settings.h"
#include "bbs/undo_journal.h"
#include "bbs/write_access.h"
#include "common/cp437.h"
#include "common/number_text.h"
#include "foreign/telegard_config.h"
#include "platform/file_operation.h"
#include "platform/files.h"
#include "tool/area_source.h"
#include "tool/bbs.h"
#include "tool/check_findings.h"
#include "tool/commands.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace check_findings {

namespace {

const char* SeverityName(Severity s) {
    switch (s) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: break;
    }
    return "note";
}

// Prints the findings and their counts; the exit code: 1 when one is an error.
ToolExit Report(const Check& c, bool json) {
    int counts[3] = {0, 0, 0};
    for (const Finding& f : c.findings) counts[int(f.severity)] += 1;
    if (json) {
        Json list = Json::array();
        for (const Finding& f : c.findings)
            list.push_back({{"severity", SeverityName(f.severity)},
                            {"file", Utf8OfCp437(f.file)},
                            {"finding", f.text},
                            {"action", f.action.empty() ? Json(nullptr) : Json(f.action)}});
        PrintJson({{"findings", list}, {"errors", counts[0]}, {"warnings", counts[1]}, {"notes", counts[2]}});
    } else {
        for (const Finding& f : c.findings) {
            PrintF("%-7s %s: %s\n", SeverityName(f.severity), Utf8OfCp437(f.file).c_str(), f.text.c_str());
            if (!f.action.empty()) PrintF("        what to do: %s\n", f.action.c_str());
        }
        PrintF("%s, %s, %s.\n", Plural(counts[0], "error", "errors").c_str(),
               Plural(counts[1], "warning", "warnings").c_str(), Plural(counts[2], "note", "notes").c_str());
    }
    return counts[0] != 0 ? kExitFindings : kExitOk;
}

// A file operation that fails ends the check under way with what it has found and that
// failure as an error, so that check always ends with its findings.
[[noreturn]] void CheckFailure(Check& c, bool json, int error) {
    const FileOperation& op = LastFileOperation();
    c.Add(Severity::kError, op.dosPath.empty() ? op.hostPath : op.dosPath,
          Utf8OfCp437(FileFailureText(error)) + "; the check stopped there",
          "an import stops on this file too: repair or restore it, then check again");
    ExitWithOutput(Report(c, json));
}

// The finding that ends a check whose settings or area source cannot be read (its
// message is on standard error): the file it was about.
void SourceFailure(Check& c, ToolExit code, const BbsSettings& bbs, const AreaSource& source) {
    if (!source.failure.empty()) {
        c.Add(Severity::kError, source.name, source.failure, "give --from an area list that can be read");
        return;
    }
    const FileOperation& op = LastFileOperation();
    const std::string file = op.dosPath.empty() ? op.hostPath : op.dosPath;
    if (const FileDiagnosis* d = RefusedFile())
        c.Add(Severity::kError, d->dosPath, Utf8OfCp437(d->text),
              d->state == FileState::kMissing ? "check the paths with zorva /C, and ZORVA_DRIVES"
                                              : "an import stops on this file too: repair or restore it");
    else if (code == kExitDataError)
        c.Add(Severity::kError, file,
              "its area records are " + Plural(bbs.fastEcho.header.AreaRecSize.get(), "byte", "bytes") +
                  ", too short for FastEcho's area record",
              "check that the file is FastEcho's own configuration; zorva refuses it too");
    else
        c.Add(Severity::kError, file, "not found", "check the paths with zorva /C, and ZORVA_DRIVES");
}

// Which of the data files can be read, and the sizes of the two an import changes.
struct DataFiles {
    bool mareas, mscan, network, nodes;
    uint32_t mareasBytes = 0, mscanBytes = 0;
};

// The data files as every command reads them, and the run's other files (the backups,
// the marker, the lock) as DOS must open them.
DataFiles CheckDataFiles(Check& c, const configrec& config) {
    DataFiles d{};
    uint32_t size = 0;
    d.mareas = Usable(c, DataFileName(config, "MAREAS.DAT"), sizeof(marearec), 0, "MAREAS.DAT record", d.mareasBytes);
    d.mscan = Usable(c, DataFileName(config, "MSCAN.DAT"), 1, 0, "scan record", d.mscanBytes);
    d.network = Usable(c, DataFileName(config, "NETWORK.DAT"), sizeof(networkrec), 1, "NETWORK.DAT record", size);
    d.nodes = Usable(c, DataFileName(config, "NODES.DAT"), 1, 0, "node record", size);
    for (const std::string& file : RunPathsDosMustOpen(config)) {
        bool read = false;
        for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "NETWORK.DAT", "NODES.DAT"})
            read = read || file == DataFileName(config, name);
        if (!read && NoTwins(c, file)) NotTooLong(c, file);
    }
    return d;
}

// The lines of the area list that cannot be read.
void CheckListLines(Check& c, const AreaSource& source) {
    for (const ListProblem& p : source.list.problems)
        c.Add(Severity::kError, p.file, (p.line > 0 ? "line " + std::to_string(p.line) + ": " : "") + p.text,
              "an import from this list refuses until the line reads; correct it");
    if (source.list.problemsNotKept > 0)
        c.Add(Severity::kError, source.name,
              std::to_string(source.list.problemsNotKept) + " more lines it cannot read, after the ones above",
              "an import from this list refuses until every line reads; correct them");
}

// MSCAN.DAT against the scan record size CONFIG.TG gives.
void CheckScanRecords(Check& c, const BbsSettings& bbs, const DataFiles& d) {
    const configrec& config = bbs.config;
    const uint32_t R = config.mscanrecsize.get();
    if (R == 0) {
        c.Add(Severity::kError, bbs.zorvaDat.record.configTgFile.str(),
              "mscanrecsize is 0: no scan record holds an area",
              "set the message area limits with Telegard's INDEX utility (INDEX LIMITS)");
    } else if (d.mscan && d.mscanBytes % R != 0) {
        c.Add(Severity::kError, DataFileName(config, "MSCAN.DAT"),
              "is " + std::to_string(d.mscanBytes) +
                  " bytes: " + Plural(d.mscanBytes / R, "whole scan record", "whole scan records") + " of " +
                  std::to_string(R) + " bytes and " + std::to_string(d.mscanBytes % R) + " bytes more",
              "if a run was cut off, zorva-tool undo restores MSCAN.BAK; otherwise compare mscanrecsize in "
              "CONFIG.TG with the file");
    }
}

// The places an import writes that this user may not.
void CheckWriteAccess(Check& c, const BbsSettings& bbs) {
    const std::vector<WriteRefusal> notWritable = ImportWriteRefusals(bbs);
    if (notWritable.empty()) return;
    std::string more;
    if (notWritable.size() > 1)
        more = " (and " + std::to_string(notWritable.size() - 1) + " more place" + (notWritable.size() > 2 ? "s" : "") +
               ")";
    c.Add(
        Severity::kWarning, notWritable.front().file,
        "this user may not write it, so an import would be refused: " + Utf8OfCp437(notWritable.front().reason) + more,
        "import as the user the BBS files belong to, or give this one write access to them");
}

}  // namespace

}  // namespace check_findings

ToolExit RunCheck(bool json, const AreaSourceOptions& sourceOptions) {
    using namespace check_findings;
    SetFileAccess(FileAccess::kReadOnly);  // changes nothing, so it works where the user may only read
    Check c;
    SetFailureHandler([&c, json](int error, const Site&) { CheckFailure(c, json, error); });

    BbsSettings bbs;
    AreaSource source;
    const ToolExit code = ReadAreaSource(sourceOptions, bbs, source);
    TellSource(source);
    if (code == kExitUsage) return code;
    if (code == kExitOk && !BaseOptionsFit(sourceOptions, source)) return kExitUsage;
    if (!source.failure.empty() || code != kExitOk) {
        SourceFailure(c, code, bbs, source);
        return Report(c, json);
    }
    const configrec& config = bbs.config;
    const uint32_t R = config.mscanrecsize.get();
    const DataFiles d = CheckDataFiles(c, config);
    if (d.network) { ReadNetwork(bbs); }
    if (d.mareas) CheckMAreas(c, bbs, d.mareasBytes, R, d.network, source);
    CheckListLines(c, source);
    CheckScanRecords(c, bbs, d);
    if (d.nodes) CheckNodes(c, config);
    CheckRuns(c, config, R, d.mareas && d.mscan && d.network && d.nodes);
    CheckWriteAccess(c, bbs);
    return Report(c, json);
}

void AddCheckCommand(CLI::App& app, CommandRun& run) {
    auto json = std::make_shared<bool>(false);
    CLI::App* cmd = app.add_subcommand("check", "Read the whole BBS and list what needs care; changes nothing");
    AddJsonFlag(*cmd, *json, "print one JSON object instead of lines");
    auto source = std::make_shared<AreaSourceOptions>();
    AddAreaSourceOptions(*cmd, *source, false);
    cmd->footer(
        "Each finding has a severity (error, warning, note), its file and what to do; a file it\n"
        "cannot read is a finding too. With --from it compares Telegard's areas with the list both\n"
        "ways: the list's areas Telegard lacks, and Telegard's areas whose base the list no longer names.\n" +
        ExitCodesHelp({{kExitOk, "no finding is an error"},
                       {kExitFindings},
                       {kExitUsage},
                       {kExitIoError, "standard output or standard error could not be written"}}));
    cmd->callback([&run, json, source] { run = [json, source] { return RunCheck(*json, *source); }; });
}
