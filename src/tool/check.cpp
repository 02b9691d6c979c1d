// zorva-tool check [--json]: reads the whole BBS, changes nothing, and lists what a sysop
// should know before the next import, each finding with its severity, its file and what
// to do. Exit code 1 when a finding is an error.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bbs/backups.h"
#include "bbs/restore_points.h"
#include "bbs/run_marker.h"
#include "bbs/runs_state.h"
#include "bbs/undo_journal.h"
#include "bbs/write_access.h"
#include "common/cp437.h"
#include "common/letters.h"
#include "common/number_text.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "import/area_construction.h"
#include "import/import_core.h"
#include "platform/dos_namespace.h"
#include "platform/file_operation.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "platform/syscalls.h"
#include "tool/area_source.h"
#include "tool/bbs.h"
#include "tool/commands.h"
#include "tool/plan.h"
#include "tool/tool.h"

#include <memory>

#include <CLI/CLI.hpp>

namespace {

enum class Severity { kError, kWarning, kNote };

struct Finding {
    Severity severity;
    std::string file;  // its DOS path
    std::string text;
    std::string action;
};

const char* SeverityName(Severity s) {
    switch (s) {
    case Severity::kError: return "error";
    case Severity::kWarning: return "warning";
    case Severity::kNote: break;
    }
    return "note";
}

struct Check {
    std::vector<Finding> findings;
    void Add(Severity s, std::string file, std::string text, std::string action) {
        findings.push_back({s, std::move(file), std::move(text), std::move(action)});
    }
};

std::string AreaText(int32_t index, const marearec& r) {
    return "area " + std::to_string(index + 1) + " (" + Utf8OfCp437(r.name.str()) + ")";
}

bool IsExistingDirectory(const std::string& dosPath) {
    const std::string host = HostPathOf(dosPath);
    HostStatus status{};
    return !host.empty() && SysPathStatus(host, status) == 0 && status.isDirectory;
}

// The areas of a plan that an import refuses for a message base name DOS takes for a
// device, each a finding of the list they come from.
void DeviceBases(Check& c, const Plan& plan, const std::string& list) {
    for (const AreaDecision& d : plan.areas) {
        if (d.outcome != AreaOutcome::kDeviceName) continue;
        c.Add(Severity::kWarning, list,
              "area " + Utf8OfCp437(d.tag) + ": its message base " + (d.inDirectory ? "directory names " : "name ") +
                  Utf8OfCp437(d.baseName) +
                  (d.inDirectory ? ", a DOS device name, so DOS reaches no file below it"
                                 : " is a DOS device name, so DOS would open the device for its files") +
                  "; an import does not take it",
              std::string("give the area's message base another ") + (d.inDirectory ? "directory" : "name") +
                  " in the list");
    }
}

// What plan would import, group by group, over the areas as they are.
void CheckGroups(Check& c, BbsSettings& bbs, const ImportRun& base) {
    for (int g = 0; g < 32; ++g) {
        if (!IsGroupDefined(bbs.fastEcho, g)) continue;
        ImportRun run = base;
        run.chosenGroup = uint8_t(g);
        const Plan plan = PlanAreas(bbs, run);
        DeviceBases(c, plan, bbs.zorvaDat.record.fastEchoCfgFile.str());
        int64_t limited = 0;
        for (const AreaDecision& d : plan.areas) limited += d.outcome == AreaOutcome::kLimit;
        if (plan.imported == 0 && limited == 0) continue;
        std::string name = GroupText(bbs.fastEcho, g);
        name = name.substr(0, name.find('\0'));
        const std::string label(1, GroupLabel(g));
        std::string text = "group " + label + " (" + Utf8OfCp437(name) +
                           "): " + Plural(plan.imported, "FastEcho area", "FastEcho areas") +
                           " Telegard does not have yet";
        if (limited != 0) text += ", " + std::to_string(limited) + " more past the area limit";
        c.Add(limited != 0 ? Severity::kWarning : Severity::kNote, bbs.zorvaDat.record.fastEchoCfgFile.str(), text,
              "zorva-tool plan " + label + " shows them; zorva-tool import " + label + " imports them");
    }
}

// Findings of one kind past this many are counted in one more finding, so that a
// damaged file cannot flood the report.
constexpr int kListedPerKind = 20;

// One kind of finding told area by area, up to kListedPerKind of them.
struct Listed {
    int64_t more = 0;
    int listed = 0;
    bool Take() {
        if (listed < kListedPerKind) return ++listed, true;
        ++more;
        return false;
    }
};

// Telegard's areas against another tosser's list, both ways: the list's areas Telegard
// lacks (what plan all would import), and Telegard's areas whose message base is in no
// area of the list. A .NA list names no bases: there an area is the list's when its name
// is one of the list's tags or descriptions; so is it for an area of another list that
// names a base no DOS path can be given for (it may be the very base of the area).
void CheckList(Check& c, BbsSettings& bbs, const ImportRun& base, const AreaSource& source) {
    const bool byName = source.kind == AreaListKind::kNa;
    std::set<std::string> carried, carriedNames;
    for (const SourceArea& a : source.list.areas) {
        if (byName || (a.dosPath.empty() && !a.unusable.empty())) {
            carriedNames.insert(UpperCaseText(a.tag.substr(0, 40)));
            carriedNames.insert(UpperCaseText(a.description.substr(0, 40)));
        } else if (!a.dosPath.empty()) {
            const AreaPathParts parts = SplitAreaPath(a.dosPath);
            carried.insert(UpperCaseText(parts.directory + parts.fileName));
        }
    }
    std::vector<const NameOwner*> owners;
    std::set<std::string> names;
    for (const NameOwner& owner : base.fileNames.owners) {
        owners.push_back(&owner);
        names.insert(UpperCaseText(owner.name.str()));
    }
    std::sort(owners.begin(), owners.end(), [](const NameOwner* a, const NameOwner* b) { return a->index < b->index; });

    // The areas as plan all would take them. A .NA list's new bases go in --base-dir, in
    // --base-format's format (JAM without it: the format decides no name); without
    // --base-dir the directory is unknown, and an area Telegard has by name is its own:
    // the bases are made in a stand-in directory, which decides neither the base names
    // nor whether DOS takes them for devices.
    ImportRun run = base;
    run.importAll = true;
    const bool byNameOnly = byName && source.baseDirectory.empty();
    if (byName) {
        run.baseFormat = source.baseFormat != SourceFormat::kNone ? source.baseFormat : SourceFormat::kJam;
        run.baseDirectory = byNameOnly ? std::string("C:\\") : source.baseDirectory;
    }
    const Plan plan = PlanAreas(bbs, run);
    DeviceBases(c, plan, source.name);
    int64_t lacking = 0, limited = 0;
    for (const AreaDecision& d : plan.areas) {
        if (byNameOnly && (names.count(UpperCaseText(d.area.tag.substr(0, 40))) != 0 ||
                           names.count(UpperCaseText(d.area.description.substr(0, 40))) != 0))
            continue;
        lacking += d.outcome == AreaOutcome::kImport;
        limited += d.outcome == AreaOutcome::kLimit;
    }
    if (lacking != 0 || limited != 0) {
        std::string text = Plural(lacking, "area", "areas") + " of the list Telegard does not have yet";
        if (limited != 0) text += ", " + std::to_string(limited) + " more past the area limit";
        c.Add(
            limited != 0 ? Severity::kWarning : Severity::kNote, source.name, text,
            byName
                ? "zorva-tool plan all --from the list --base-dir DOSDIR --base-format jam|squish shows them"
                : "zorva-tool plan all --from the list shows them; zorva-tool import all --from the list imports them");
    }

    Listed gone;
    for (const NameOwner* o : owners) {
        const std::string name = o->name.str(), messageBase = o->msgpath.str() + o->fileName.str();
        if (carried.count(UpperCaseText(messageBase)) != 0 || carriedNames.count(UpperCaseText(name)) != 0 ||
            !gone.Take())
            continue;
        c.Add(Severity::kNote, DataFileName(bbs.config, "MAREAS.DAT"),
              "area " + std::to_string(o->index + 1) + " (" + Utf8OfCp437(name) + "): its message base " +
                  Utf8OfCp437(messageBase) + " is in no area of " + source.name,
              "the tosser no longer carries it; remove the area with Telegard's editor when it is no longer wanted");
    }
    if (gone.more != 0)
        c.Add(Severity::kNote, DataFileName(bbs.config, "MAREAS.DAT"),
              Plural(gone.more, "more area has", "more areas have") + " a message base in no area of " + source.name,
              "zorva-tool dump of MAREAS.DAT lists every area's message base");
}

// Two host files that one DOS name fits are a finding (false): an import refuses both.
bool NoTwins(Check& c, const std::string& dosPath) {
    const std::string twins = TwinsText(dosPath);
    if (twins.empty()) return true;
    c.Add(Severity::kError, dosPath, twins, "rename or remove the one Telegard does not use");
    return false;
}

// A path longer than DOS opens is a finding of its own (true when there is none).
bool NotTooLong(Check& c, const std::string& dosPath) {
    std::string problem = DosPathLengthProblem(dosPath);
    if (problem.empty()) return true;
    // The finding's file is the path: its text begins with the length.
    if (problem.starts_with(dosPath + " ")) problem.erase(0, dosPath.size() + 1);
    c.Add(Severity::kError, dosPath, problem + ": DOS cannot open it, and an import refuses to begin",
          "give Telegard's data directory a shorter path (datapath in CONFIG.TG)");
    return false;
}

// Looks at a file the check reads as every command does (DiagnoseFile): a file that is
// missing, two host files, not a regular file, refused, or shorter than `least` records
// of recordSize bytes is a finding instead (false). A torn tail is for the reader of the
// records to tell.
bool Usable(Check& c, const std::string& dosPath, uint32_t recordSize, uint32_t least, const std::string& record,
            uint32_t& size) {
    if (!NotTooLong(c, dosPath)) return false;
    const FileDiagnosis d = DiagnoseFile(dosPath, recordSize, least, record);
    size = uint32_t(d.size);
    switch (d.state) {
    case FileState::kWhole:
    case FileState::kTorn: return true;
    case FileState::kTwins:
        c.Add(Severity::kError, dosPath, d.text, "rename or remove the one Telegard does not use");
        break;
    case FileState::kMissing: {
        const std::string host = HostPathOf(dosPath);
        c.Add(Severity::kError, dosPath,
              "not found (" +
                  (host.empty() ? std::string("no host path under the drive map") : "host path tried: " + host) + ")",
              "check datapath in CONFIG.TG and ZORVA_DRIVES");
        break;
    }
    case FileState::kNotRegular:
    case FileState::kRefused:
        c.Add(Severity::kError, dosPath, Utf8OfCp437(d.text),
              d.text.find("4 GiB") != std::string::npos
                  ? "a file of 4 GiB or more is past what DOS can reach: restore it from a backup"
                  : "an import stops on this file: make it a regular file Zorva may read and write");
        break;
    case FileState::kEmpty:
    case FileState::kShort:
        c.Add(Severity::kError, dosPath, d.text,
              "restore the file from a backup, or write it anew with Telegard's configuration");
        break;
    }
    return false;
}

// Reads MAREAS.DAT record by record: the area limit, names and QWK numbers used twice,
// missing message base directories, empty AKAs (with NETWORK.DAT), and then what each
// FastEcho group would import. At most kMaxAreas records are looked at: Telegard has
// no use for more, and so the check's memory stays small whatever the file's size.
void CheckMAreas(Check& c, BbsSettings& bbs, uint32_t bytes, uint32_t R, bool network, const AreaSource& source) {
    const std::string file = DataFileName(bbs.config, "MAREAS.DAT");
    const int64_t n = bytes / sizeof(marearec);
    if (n == 0)
        c.Add(Severity::kError, file,
              ShortFileText(bytes, "MAREAS.DAT record", sizeof(marearec)) + "; an import needs one area to build on",
              "create the first area with Telegard's message area editor");
    else if (bytes % sizeof(marearec) != 0)
        c.Add(Severity::kError, file,
              TornFileText(bytes, sizeof(marearec)) + ", after " + Plural(n, "whole record", "whole records") +
                  "; an import that adds areas writes them over it",
              "if a run was cut off, zorva-tool undo restores MAREAS.BAK; otherwise cut the file to " +
                  std::to_string(n * sizeof(marearec)) + " bytes");
    const int32_t slots = AreaSlotsLeft(R, 0);
    const std::string limit = std::to_string(slots) + " (" +
                              (int64_t(R) * 8 > kMaxAreas ? std::string("the most Telegard numbers")
                                                          : "CONFIG.TG's mscanrecsize " + std::to_string(R) + " x 8") +
                              ")";
    if (n > slots) {
        c.Add(Severity::kError, file, "holds " + std::to_string(n) + " areas, more than the area limit of " + limit,
              "raise the message area limits with Telegard's INDEX utility (INDEX LIMITS)");
    } else if (n == slots) {
        c.Add(Severity::kWarning, file,
              "holds " + std::to_string(n) + " areas: the area limit of " + limit + " leaves no room for an import",
              "raise the message area limits with Telegard's INDEX utility (INDEX LIMITS)");
    } else {
        c.Add(Severity::kNote, file, std::to_string(n) + " areas of the area limit of " + limit, "");
    }
    const int32_t examined = int32_t(std::min<int64_t>(n, kMaxAreas));
    if (examined < n)
        c.Add(Severity::kNote, file,
              "records past area " + std::to_string(kMaxAreas) +
                  " are counted, not examined: no area past it can be used",
              "");

    struct DirectoryUse {
        bool exists = false;
        int64_t areas = 0;
        std::string first, shown;
    };
    struct AkaUse {
        int64_t areas = 0;
        std::string first;
    };
    std::map<std::string, std::string> names;  // upper-case file name -> its first area
    std::map<int32_t, std::string> qwk;        // QWK number -> its first area
    std::map<std::string, DirectoryUse> dirs;  // upper-case directory
    std::map<int, AkaUse> emptyAkas;
    Listed sameName, sameQwk;
    ImportRun base;

    DosFile f;
    OpenFile(f, file, sizeof(marearec));
    marearec r;
    for (int32_t i = 0; i < examined; ++i) {
        ReadRecord(f, &r);
        NoteExistingArea(base, i, r);
        const std::string area = AreaText(i, r);
        const std::string name = UpperCaseText(r.filename.str());
        if (!name.empty()) {
            auto [first, fresh] = names.try_emplace(name, area);
            if (!fresh && sameName.Take())
                c.Add(
                    Severity::kWarning, file,
                    area + " uses the message base file name " + Utf8OfCp437(r.filename.str()) + " of " + first->second,
                    "give one of them a message base of its own in Telegard's message area editor");
        }
        auto [first, fresh] = qwk.try_emplace(r.qwkindex.gets(), area);
        if (!fresh && sameQwk.Take())
            c.Add(Severity::kWarning, file,
                  area + " has the QWK number " + std::to_string(r.qwkindex.gets()) + " of " + first->second,
                  "give one of them another QWK number in Telegard's message area editor");

        const std::string dir = r.msgpath.str();
        if (!dir.empty()) {
            auto [use, added] = dirs.try_emplace(UpperCaseText(dir));
            if (added) use->second = {IsExistingDirectory(dir), 0, area, Utf8OfCp437(dir)};
            use->second.areas += 1;
        }
        const int aka = r.akanum;
        if (network && aka >= 1 && aka <= 20) {
            const akarec& a = bbs.network.aka[aka - 1];
            if (a.zone.get() == 0 && a.net.get() == 0 && a.node.get() == 0) {
                AkaUse& use = emptyAkas[aka];
                if (use.areas++ == 0) use.first = area;
            }
        }
    }
    CloseFile(f);
    if (sameName.more != 0)
        c.Add(Severity::kWarning, file,
              Plural(sameName.more, "more area uses", "more areas use") +
                  " the message base file name of an earlier area",
              "zorva-tool dump of MAREAS.DAT lists every area's file name");
    if (sameQwk.more != 0)
        c.Add(Severity::kWarning, file,
              Plural(sameQwk.more, "more area has", "more areas have") + " the QWK number of an earlier area",
              "zorva-tool dump of MAREAS.DAT lists every area's QWK number");

    // One finding per directory, not per area.
    for (const auto& [key, use] : dirs) {
        if (use.exists) continue;
        c.Add(Severity::kWarning, file,
              "the message base directory " + use.shown + " of " + Plural(use.areas, "area", "areas") + " (first " +
                  use.first + ") does not exist under the drive map",
              "create the directory, or set ZORVA_DRIVES as the DOS emulator mounts its drives");
    }
    for (const auto& [aka, use] : emptyAkas)
        c.Add(Severity::kWarning, file,
              Plural(use.areas, "area uses", "areas use") + " AKA " + std::to_string(aka) + " (first " + use.first +
                  "), an address NETWORK.DAT leaves empty",
              "set AKA " + std::to_string(aka) + " in Telegard's network configuration, or give the areas another AKA");

    if (network && n > 0 && examined == n) {
        base.defaults = bbs.zorvaDat.record;
        base.mscanRecordSize = R;
        if (source.IsList()) {
            CheckList(c, bbs, base, source);
        } else {
            CheckGroups(c, bbs, base);
        }
    }
}

// Copies a run or an undo was writing under a temporary name when it was cut off (a full
// disk, a kill): of no use, and the next one that writes that file replaces them.
void CheckLeftovers(Check& c, const configrec& config) {
    for (const std::string& folder : {DataFileName(config, ""), RestoreFolder(config) + "\\"}) {
        for (const std::string& name : FileNamesIn(folder.substr(0, folder.size() - 1))) {
            if (!UpperCaseText(name).ends_with(".$$$") || !IsExistingFile(folder + name)) continue;
            c.Add(Severity::kWarning, folder + name,
                  "a partial copy left by a run or an undo that was cut off while it wrote it",
                  "erase it; the next run or undo that writes this file makes it anew");
        }
    }
}

// The generations kept besides the backups, and what is left of one cut off while it was kept.
void CheckGenerations(Check& c, const configrec& config) {
    const std::vector<RestorePoint> points = RestorePoints(config);
    const int64_t generations = int64_t(points.size()) - (!points.empty() && points.back().backups ? 1 : 0);
    if (generations > 0)
        c.Add(Severity::kNote, RestoreFolder(config),
              "keeps " + Plural(generations, "restore point", "restore points") + " besides the backups (at most " +
                  std::to_string(KeptGenerations(config)) + ")",
              "zorva-tool undo --list shows what undo of each takes back");
}

// TGLOCK.1, a run's marker and undo's journal, and what the backups say about them.
void CheckRuns(Check& c, const configrec& config, uint32_t R, bool dataFiles) {
    const std::string lock = LockFileName(config);
    const bool locked = IsExistingFile(lock);
    if (RunLockHeld(config.datapath.str())) {
        c.Add(Severity::kNote, config.datapath.str(), "a run is working on these files now",
              "check again when it has finished");
        return;
    }
    const RunsFound runs = FindRunsState(config, MarkerLook::kMarkerOnly);
    const bool marker = runs.facts.marker;
    if (runs.state.cutOff == CutOff::kUnusableFile)
        c.Add(Severity::kError, runs.facts.unusableFile,
              runs.facts.unusableWhy + ": every import and undo refuses to run while it is there",
              "move it out of the way");
    if (runs.facts.journal) {
        c.Add(Severity::kError, DataFileName(config, kUndoJournal), "an undo was cut off before it finished",
              "run zorva-tool undo to finish it");
        return;
    }
    CheckLeftovers(c, config);
    if (!dataFiles) return;
    CheckGenerations(c, config);
    const BackupProof proof = ProveBackups(config, R);
    if (!locked && !marker) {
        if (proof.verdict == BackupVerdict::kUndoable)
            c.Add(Severity::kNote, DataFileName(config, "MAREAS.BAK"),
                  "the backups hold the files as before the last import (" +
                      (proof.appended.empty() ? std::string("no area appended") : AppendedAreasText(proof)) + ")",
                  "zorva-tool undo takes that import back");
        return;
    }
    const std::string file = locked ? lock : RunMarkerFileName(config);
    const std::string left = std::string(locked ? "TGLOCK.1" : "") + (locked && marker ? " and " : "") +
                             (marker ? "ZORVA.RUN" : "") + " left while no run works";
    switch (proof.verdict) {
    case BackupVerdict::kNothingToUndo:
        c.Add(Severity::kWarning, file, left + ": a stale lock, the backups show no change since the last run",
              locked ? "erase TGLOCK.1 (the next import empties it too)" : std::string("erase ZORVA.RUN"));
        break;
    case BackupVerdict::kUndoable:
        c.Add(Severity::kError, file,
              left + ": a run was cut off; it appended " +
                  (proof.appended.empty() ? std::string("no whole area") : AppendedAreasText(proof)) + ", and " +
                  std::to_string(proof.usersLacking) + " of " + std::to_string(proof.users) +
                  " users lack their scan bits",
              "zorva-tool undo restores MAREAS.DAT and MSCAN.DAT as they were before that run");
        break;
    case BackupVerdict::kNoBackup:
    case BackupVerdict::kRefused:
        c.Add(Severity::kError, file, left + ": a run was cut off, and undo cannot restore: " + proof.reason,
              "compare MAREAS.DAT and MSCAN.DAT with their backups (zorva-tool dump) before any import");
        break;
    }
}

void CheckNodes(Check& c, const configrec& config) {
    const std::string file = DataFileName(config, "NODES.DAT");
    DosFile nodes;
    OpenFile(nodes, file, sizeof(noderec));
    const uint32_t count = FileSize(nodes);
    Listed active;
    noderec node;
    for (uint32_t k = 0; k < count; ++k) {
        ReadRecord(nodes, &node);
        if (node.status > 1 && active.Take())
            c.Add(Severity::kNote, file, "node " + std::to_string(k + 1) + " is active",
                  "imports and undo wait until every node is clear");
    }
    CloseFile(nodes);
    if (active.more != 0)
        c.Add(Severity::kNote, file, Plural(active.more, "more node is", "more nodes are") + " active",
              "imports and undo wait until every node is clear");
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

}  // namespace

ToolExit RunCheck(bool json, const AreaSourceOptions& sourceOptions) {
    SetFileAccess(FileAccess::kReadOnly);  // changes nothing, so it works where the user may only read
    Check c;
    SetFailureHandler([&c, json](int error, const Site&) { CheckFailure(c, json, error); });

    BbsSettings bbs;
    AreaSource source;
    const ToolExit code = ReadAreaSource(sourceOptions, bbs, source);
    TellSource(source);
    if (code == kExitUsage) return code;
    if (code == kExitOk && !BaseOptionsFit(sourceOptions, source)) return kExitUsage;
    if (!source.failure.empty()) {
        c.Add(Severity::kError, source.name, source.failure, "give --from an area list that can be read");
        return Report(c, json);
    }
    if (code != kExitOk) {
        // Its message is on standard error; the finding names the file it was about.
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
        return Report(c, json);
    }
    const configrec& config = bbs.config;
    const uint32_t R = config.mscanrecsize.get();

    uint32_t mareasBytes = 0, mscanBytes = 0, size = 0;
    const bool mareas =
        Usable(c, DataFileName(config, "MAREAS.DAT"), sizeof(marearec), 0, "MAREAS.DAT record", mareasBytes);
    const bool mscan = Usable(c, DataFileName(config, "MSCAN.DAT"), 1, 0, "scan record", mscanBytes);
    const bool network =
        Usable(c, DataFileName(config, "NETWORK.DAT"), sizeof(networkrec), 1, "NETWORK.DAT record", size);
    const bool nodes = Usable(c, DataFileName(config, "NODES.DAT"), 1, 0, "node record", size);
    // The run's other files: the backups, the marker, the lock.
    for (const std::string& file : RunPathsDosMustOpen(config)) {
        bool read = false;
        for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "NETWORK.DAT", "NODES.DAT"})
            read = read || file == DataFileName(config, name);
        if (!read && NoTwins(c, file)) NotTooLong(c, file);
    }
    if (network) { ReadNetwork(bbs); }
    if (mareas) CheckMAreas(c, bbs, mareasBytes, R, network, source);
    for (const ListProblem& p : source.list.problems)
        c.Add(Severity::kError, p.file, (p.line > 0 ? "line " + std::to_string(p.line) + ": " : "") + p.text,
              "an import from this list refuses until the line reads; correct it");
    if (source.list.problemsNotKept > 0)
        c.Add(Severity::kError, source.name,
              std::to_string(source.list.problemsNotKept) + " more lines it cannot read, after the ones above",
              "an import from this list refuses until every line reads; correct them");
    if (R == 0) {
        c.Add(Severity::kError, bbs.zorvaDat.record.configTgFile.str(),
              "mscanrecsize is 0: no scan record holds an area",
              "set the message area limits with Telegard's INDEX utility (INDEX LIMITS)");
    } else if (mscan && mscanBytes % R != 0) {
        c.Add(Severity::kError, DataFileName(config, "MSCAN.DAT"),
              "is " + std::to_string(mscanBytes) +
                  " bytes: " + Plural(mscanBytes / R, "whole scan record", "whole scan records") + " of " +
                  std::to_string(R) + " bytes and " + std::to_string(mscanBytes % R) + " bytes more",
              "if a run was cut off, zorva-tool undo restores MSCAN.BAK; otherwise compare mscanrecsize in "
              "CONFIG.TG with the file");
    }
    if (nodes) CheckNodes(c, config);
    CheckRuns(c, config, R, mareas && mscan && network && nodes);
    const std::vector<WriteRefusal> notWritable = ImportWriteRefusals(bbs);
    if (!notWritable.empty()) {
        std::string more;
        if (notWritable.size() > 1)
            more = " (and " + std::to_string(notWritable.size() - 1) + " more place" +
                   (notWritable.size() > 2 ? "s" : "") + ")";
        c.Add(Severity::kWarning, notWritable.front().file,
              "this user may not write it, so an import would be refused: " + Utf8OfCp437(notWritable.front().reason) +
                  more,
              "import as the user the BBS files belong to, or give this one write access to them");
    }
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
