#include "tool/check_findings.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/cp437.h"
#include "common/letters.h"
#include "common/number_text.h"
#include "import/area_construction.h"
#include "import/import_core.h"
#include "platform/dos_namespace.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "tool/plan.h"

namespace check_findings {

namespace {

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

// MAREAS.DAT's size against its records and the area limit; the number of its areas.
int64_t CheckAreaCount(Check& c, const std::string& file, uint32_t bytes, uint32_t R) {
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
    return n;
}

// What the records say of the message bases and AKAs that several areas share.
struct AreaUses {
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
};

// One record: a name or QWK number an earlier area has is a finding at once; its
// directory and an empty AKA are noted in uses.
void CheckAreaRecord(Check& c, const BbsSettings& bbs, const std::string& file, bool network, int32_t i,
                     const marearec& r, AreaUses& uses) {
    const std::string area = AreaText(i, r);
    const std::string name = UpperCaseText(r.filename.str());
    if (!name.empty()) {
        auto [first, fresh] = uses.names.try_emplace(name, area);
        if (!fresh && uses.sameName.Take())
            c.Add(Severity::kWarning, file,
                  area + " uses the message base file name " + Utf8OfCp437(r.filename.str()) + " of " + first->second,
                  "give one of them a message base of its own in Telegard's message area editor");
    }
    auto [first, fresh] = uses.qwk.try_emplace(r.qwkindex.gets(), area);
    if (!fresh && uses.sameQwk.Take())
        c.Add(Severity::kWarning, file,
              area + " has the QWK number " + std::to_string(r.qwkindex.gets()) + " of " + first->second,
              "give one of them another QWK number in Telegard's message area editor");

    const std::string dir = r.msgpath.str();
    if (!dir.empty()) {
        auto [use, added] = uses.dirs.try_emplace(UpperCaseText(dir));
        if (added) use->second = {IsExistingDirectory(dir), 0, area, Utf8OfCp437(dir)};
        use->second.areas += 1;
    }
    const int aka = r.akanum;
    if (network && aka >= 1 && aka <= 20) {
        const akarec& a = bbs.network.aka[aka - 1];
        if (a.zone.get() == 0 && a.net.get() == 0 && a.node.get() == 0) {
            AreaUses::AkaUse& use = uses.emptyAkas[aka];
            if (use.areas++ == 0) use.first = area;
        }
    }
}

// What the records left to tell once all are read: the findings past the listed ones,
// one finding per missing directory (not per area), and per empty AKA.
void TellAreaUses(Check& c, const std::string& file, const AreaUses& uses) {
    if (uses.sameName.more != 0)
        c.Add(Severity::kWarning, file,
              Plural(uses.sameName.more, "more area uses", "more areas use") +
                  " the message base file name of an earlier area",
              "zorva-tool dump of MAREAS.DAT lists every area's file name");
    if (uses.sameQwk.more != 0)
        c.Add(Severity::kWarning, file,
              Plural(uses.sameQwk.more, "more area has", "more areas have") + " the QWK number of an earlier area",
              "zorva-tool dump of MAREAS.DAT lists every area's QWK number");
    for (const auto& [key, use] : uses.dirs) {
        if (use.exists) continue;
        c.Add(Severity::kWarning, file,
              "the message base directory " + use.shown + " of " + Plural(use.areas, "area", "areas") + " (first " +
                  use.first + ") does not exist under the drive map",
              "create the directory, or set ZORVA_DRIVES as the DOS emulator mounts its drives");
    }
    for (const auto& [aka, use] : uses.emptyAkas)
        c.Add(Severity::kWarning, file,
              Plural(use.areas, "area uses", "areas use") + " AKA " + std::to_string(aka) + " (first " + use.first +
                  "), an address NETWORK.DAT leaves empty",
              "set AKA " + std::to_string(aka) + " in Telegard's network configuration, or give the areas another AKA");
}

}  // namespace

// At most kMaxAreas records are looked at: Telegard has no use for more, and so the
// check's memory stays small whatever the file's size.
void CheckMAreas(Check& c, BbsSettings& bbs, uint32_t bytes, uint32_t R, bool network, const AreaSource& source) {
    const std::string file = DataFileName(bbs.config, "MAREAS.DAT");
    const int64_t n = CheckAreaCount(c, file, bytes, R);
    const int32_t examined = int32_t(std::min<int64_t>(n, kMaxAreas));
    if (examined < n)
        c.Add(Severity::kNote, file,
              "records past area " + std::to_string(kMaxAreas) +
                  " are counted, not examined: no area past it can be used",
              "");

    AreaUses uses;
    ImportRun base;
    DosFile f;
    OpenFile(f, file, sizeof(marearec));
    marearec r;
    for (int32_t i = 0; i < examined; ++i) {
        ReadRecord(f, &r);
        NoteExistingArea(base, i, r);
        CheckAreaRecord(c, bbs, file, network, i, r, uses);
    }
    CloseFile(f);
    TellAreaUses(c, file, uses);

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

}  // namespace check_findings
