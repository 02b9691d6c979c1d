// zorva-tool check [--json]: reads the whole BBS, changes nothing, and lists what a sysop
// should know before the next import, each finding with its severity, its file and what
// to do. Exit code 1 when a finding is an error.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/letters.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "import/run_marker.h"
#include "import/import_core.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "platform/syscalls.h"
#include "platform/terminal.h"
#include "tool/backups.h"
#include "tool/bbs.h"
#include "tool/plan.h"
#include "tool/tool.h"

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

std::string Plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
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

std::vector<marearec> Records(const std::vector<uint8_t>& bytes) {
    std::vector<marearec> records(bytes.size() / sizeof(marearec));
    for (size_t i = 0; i < records.size(); ++i)
        std::memcpy(&records[i], bytes.data() + i * sizeof(marearec), sizeof(marearec));
    return records;
}

void CheckMAreas(Check& c, const std::vector<uint8_t>& bytes, const std::vector<marearec>& areas, uint32_t R) {
    const std::string file = DataFileName("MAREAS.DAT");
    if (uint32_t torn = uint32_t(bytes.size() % sizeof(marearec)))
        c.Add(Severity::kError, file,
              "ends in a partial record of " + std::to_string(torn) + " bytes (a torn record) after " +
                  Plural(int64_t(areas.size()), "whole record", "whole records"),
              "if a run was cut off, zorva-tool undo restores MAREAS.BAK; otherwise cut the file to " +
                  std::to_string(areas.size() * sizeof(marearec)) + " bytes");
    if (areas.empty())
        c.Add(Severity::kError, file, "holds no message area; an import needs at least one to build on",
              "create the first area with Telegard's message area editor");
    const int32_t slots = AreaSlotsLeft(R, 0);
    const int64_t n = int64_t(areas.size());
    const std::string limit = std::to_string(slots) + " (" +
                              (int64_t(R) * 8 > kMaxAreas ? std::string("the most Telegard numbers")
                                                          : "CONFIG.TG's mscanrecsize " + std::to_string(R) + " x 8") +
                              ")";
    if (n > slots) {
        c.Add(Severity::kError, file, "holds " + std::to_string(n) + " areas, more than the area limit of " + limit,
              "raise the message area limits with Telegard's INDEX utility (INDEX LIMITS)");
    } else if (n == slots) {
        c.Add(Severity::kWarning, file, "holds " + std::to_string(n) + " areas: the area limit of " + limit +
                                            " leaves no room for an import",
              "raise the message area limits with Telegard's INDEX utility (INDEX LIMITS)");
    } else {
        c.Add(Severity::kNote, file, std::to_string(n) + " areas of the area limit of " + limit, "");
    }

    std::map<std::string, int32_t> names;
    std::map<int32_t, int32_t> qwk;
    for (int32_t i = 0; i < int32_t(areas.size()); ++i) {
        const marearec& r = areas[size_t(i)];
        const std::string name = UpperCaseText(r.filename.str());
        if (!name.empty()) {
            auto [first, fresh] = names.try_emplace(name, i);
            if (!fresh)
                c.Add(Severity::kWarning, file,
                      AreaText(i, r) + " uses the message base file name " + Utf8OfCp437(r.filename.str()) +
                          " of " + AreaText(first->second, areas[size_t(first->second)]),
                      "give one of them a message base of its own in Telegard's message area editor");
        }
        auto [first, fresh] = qwk.try_emplace(r.qwkindex.gets(), i);
        if (!fresh)
            c.Add(Severity::kWarning, file,
                  AreaText(i, r) + " has the QWK number " + std::to_string(r.qwkindex.gets()) + " of " +
                      AreaText(first->second, areas[size_t(first->second)]),
                  "give one of them another QWK number in Telegard's message area editor");
    }

    // One finding per directory, not per area.
    std::map<std::string, std::vector<int32_t>> missing;
    for (int32_t i = 0; i < int32_t(areas.size()); ++i) {
        const std::string dir = areas[size_t(i)].msgpath.str();
        if (!dir.empty() && !IsExistingDirectory(dir)) missing[UpperCaseText(dir)].push_back(i);
    }
    for (const auto& [dir, users] : missing)
        c.Add(Severity::kWarning, file,
              "the message base directory " + Utf8OfCp437(areas[size_t(users[0])].msgpath.str()) + " of " +
                  Plural(int64_t(users.size()), "area", "areas") + " (first " +
                  AreaText(users[0], areas[size_t(users[0])]) + ") does not exist under the drive map",
              "create the directory, or set ZORVA_DRIVES as the DOS emulator mounts its drives");
}

void CheckAkas(Check& c, const std::vector<marearec>& areas, const networkrec& network) {
    std::map<int, std::vector<int32_t>> empty;
    for (int32_t i = 0; i < int32_t(areas.size()); ++i) {
        const int aka = areas[size_t(i)].akanum;
        if (aka < 1 || aka > 20) continue;
        const akarec& a = network.aka[aka - 1];
        if (a.zone.get() == 0 && a.net.get() == 0 && a.node.get() == 0) empty[aka].push_back(i);
    }
    for (const auto& [aka, users] : empty)
        c.Add(Severity::kWarning, DataFileName("MAREAS.DAT"),
              Plural(int64_t(users.size()), "area uses", "areas use") + " AKA " + std::to_string(aka) +
                  " (first " + AreaText(users[0], areas[size_t(users[0])]) +
                  "), an address NETWORK.DAT leaves empty",
              "set AKA " + std::to_string(aka) + " in Telegard's network configuration, or give the areas another AKA");
}

// TGLOCK.1, a run's marker and undo's journal, and what the backups say about them.
void CheckRuns(Check& c, uint32_t R, bool dataFiles) {
    const std::string lock = LockFileName();
    const bool locked = IsExistingFile(lock);
    const bool marker = IsExistingFile(RunMarkerFileName());
    const bool journal = IsExistingFile(DataFileName(kUndoJournal));
    if (RunLockHeld(config.datapath.str())) {
        c.Add(Severity::kNote, config.datapath.str(), "a run is working on these files now",
              "check again when it has finished");
        return;
    }
    if (journal) {
        c.Add(Severity::kError, DataFileName(kUndoJournal), "an undo was cut off before it finished",
              "run zorva-tool undo to finish it");
        return;
    }
    if (!dataFiles) return;
    const BackupProof proof = ProveBackups(R);
    if (!locked && !marker) {
        if (proof.verdict == BackupVerdict::kUndoable)
            c.Add(Severity::kNote, DataFileName("MAREAS.BAK"),
                  "the backups hold the files as before the last import (" +
                      (proof.appended.empty() ? std::string("no area appended") : AppendedAreasText(proof)) + ")",
                  "zorva-tool undo takes that import back");
        return;
    }
    const std::string file = locked ? lock : RunMarkerFileName();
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

void CheckNodes(Check& c) {
    const std::string file = DataFileName("NODES.DAT");
    std::vector<uint8_t> bytes = ReadWholeFile(file);
    for (size_t k = 0; k + sizeof(noderec) <= bytes.size(); k += sizeof(noderec)) {
        noderec node;
        std::memcpy(&node, bytes.data() + k, sizeof node);
        if (node.status > 1)
            c.Add(Severity::kNote, file, "node " + std::to_string(k / sizeof(noderec) + 1) + " is active",
                  "imports and undo wait until every node is clear");
    }
}

// What plan would import, group by group, over the areas as they are.
void CheckGroups(Check& c, ToolBbs& bbs, const ImportRun& base) {
    for (int g = 0; g < 32; ++g) {
        if (!IsGroupDefined(bbs.fastEcho, g)) continue;
        ImportRun run = base;
        run.chosenGroup = uint8_t(g);
        const Plan plan = PlanAreas(bbs, run);
        int64_t limited = 0;
        for (const AreaDecision& d : plan.areas) limited += d.outcome == AreaOutcome::kLimit;
        if (plan.imported == 0 && limited == 0) continue;
        std::string name = GroupText(bbs.fastEcho, g);
        name = name.substr(0, name.find('\0'));
        const std::string label(1, GroupLabel(g));
        std::string text = "group " + label + " (" + Utf8OfCp437(name) + "): " +
                           Plural(plan.imported, "FastEcho area", "FastEcho areas") + " Telegard does not have yet";
        if (limited != 0) text += ", " + std::to_string(limited) + " more past the area limit";
        c.Add(limited != 0 ? Severity::kWarning : Severity::kNote, defaults.fastEchoCfgFile.str(), text,
              "zorva-tool plan " + label + " shows them; zorva-tool import " + label + " imports them");
    }
}

}  // namespace

int RunCheck(bool json) {
    ToolBbs bbs;
    if (int code = ReadBbsConfiguration(bbs)) return code;
    Check c;
    const uint32_t R = config.mscanrecsize.get();

    bool present = true;
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "NETWORK.DAT", "NODES.DAT"}) {
        if (IsExistingFile(DataFileName(name))) continue;
        c.Add(Severity::kError, DataFileName(name), "not found (host path: none under the drive map)",
              "check datapath in CONFIG.TG and ZORVA_DRIVES");
        present = false;
    }
    if (present) {
        const std::vector<uint8_t> mareas = ReadWholeFile(DataFileName("MAREAS.DAT"));
        const std::vector<marearec> areas = Records(mareas);
        CheckMAreas(c, mareas, areas, R);

        const std::string mscanFile = DataFileName("MSCAN.DAT");
        DosFile mscan;
        OpenFile(mscan, mscanFile, 1);
        const uint32_t mscanSize = FileSize(mscan);
        CloseFile(mscan);
        if (R == 0) {
            c.Add(Severity::kError, defaults.configTgFile.str(), "mscanrecsize is 0: no scan record holds an area",
                  "set the message area limits with Telegard's INDEX utility (INDEX LIMITS)");
        } else if (mscanSize % R != 0) {
            c.Add(Severity::kError, mscanFile,
                  "is " + std::to_string(mscanSize) + " bytes: " + Plural(mscanSize / R, "whole scan record", "whole scan records") +
                      " of " + std::to_string(R) + " bytes and " + std::to_string(mscanSize % R) + " bytes more",
                  "if a run was cut off, zorva-tool undo restores MSCAN.BAK; otherwise compare mscanrecsize in "
                  "CONFIG.TG with the file");
        }

        ReadNetworkRecord(bbs.networkFile, bbs.network);
        CloseFile(bbs.networkFile);
        CheckAkas(c, areas, bbs.network);
        CheckNodes(c);

        if (!areas.empty()) {
            ImportRun base;
            for (int32_t i = 0; i < int32_t(areas.size()); ++i) NoteExistingArea(base, i, areas[size_t(i)]);
            base.defaults = defaults;
            base.mscanRecordSize = R;
            CheckGroups(c, bbs, base);
        }
    }
    CheckRuns(c, R, present);

    int counts[3] = {0, 0, 0};
    for (const Finding& f : c.findings) counts[int(f.severity)] += 1;
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const Finding& f : c.findings)
            list.push_back({{"severity", SeverityName(f.severity)},
                            {"file", Utf8OfCp437(f.file)},
                            {"finding", f.text},
                            {"action", f.action.empty() ? nlohmann::json(nullptr) : nlohmann::json(f.action)}});
        nlohmann::json out = {{"findings", list}, {"errors", counts[0]}, {"warnings", counts[1]}, {"notes", counts[2]}};
        std::printf("%s\n", out.dump(2).c_str());
    } else {
        for (const Finding& f : c.findings) {
            std::printf("%-7s %s: %s\n", SeverityName(f.severity), Utf8OfCp437(f.file).c_str(), f.text.c_str());
            if (!f.action.empty()) std::printf("        what to do: %s\n", f.action.c_str());
        }
        std::printf("%s, %s, %s.\n", Plural(counts[0], "error", "errors").c_str(),
                    Plural(counts[1], "warning", "warnings").c_str(), Plural(counts[2], "note", "notes").c_str());
    }
    return counts[0] != 0 ? kExitFindings : kExitOk;
}
