// zorva-tool plan GROUP [--json]: what an import would do, with nothing written.
#include "tool/plan.h"

#include <cstdio>

#include "foreign/telegard_config.h"
#include "import/import_loop.h"
#include "import/scan_flags.h"
#include "import/run_marker.h"
#include "platform/run_lock.h"
#include "shell/safety_steps.h"
#include "platform/terminal.h"
#include "tool/commands.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

const char* OutcomeName(AreaOutcome outcome) {
    switch (outcome) {
        case AreaOutcome::kImport: return "import";
        case AreaOutcome::kDuplicate: return "duplicate";
        case AreaOutcome::kPathTooLong: return "pathTooLong";
        case AreaOutcome::kLimit: return "limit";
        case AreaOutcome::kNotTaken: break;
    }
    return "notTaken";
}

// FastEcho's message base format codes, as its configuration names them.
std::string FormatText(int format) {
    const char* name = format == 0 ? "Hudson" : format == 1 ? "*.MSG" : format == 2 ? "Squish"
                     : format == 3 ? "JAM" : format == 7 ? "passthrough" : nullptr;
    return "format " + std::to_string(format) + (name != nullptr ? std::string(" (") + name + ")" : "");
}

// The columns of a row: at most kRowWidth, the rest cut with a mark, unless --wide.
constexpr size_t kRowWidth = 80;

size_t Columns(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The text cut to `width` columns, its last one the mark "…" when anything is cut.
std::string CutTo(const std::string& utf8, size_t width) {
    if (Columns(utf8) <= width) return utf8;
    std::string cut;
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80 && ++n == width) break;
        cut += char(c);
    }
    return cut + "\u2026";
}

std::string Reason(const AreaDecision& d) {
    switch (d.outcome) {
        case AreaOutcome::kDuplicate:
            if (!d.duplicateOf.tag.empty()) return "duplicate of " + d.duplicateOf.tag + " earlier in this import";
            return "duplicate of area " + std::to_string(d.duplicateOf.index + 1) + " " + d.duplicateOf.fileName;
        case AreaOutcome::kPathTooLong:
            return "message base path too long (" + std::to_string(d.directoryLength) + " characters)";
        case AreaOutcome::kLimit: return "area limit reached";
        case AreaOutcome::kNotTaken:
            if (d.notTaken == "format") return FormatText(d.format) + " is not imported";
            if (d.notTaken == "area type")
                return "area type " + std::to_string(d.areaType) + " is not imported";
            return "group " + std::string(1, GroupLabel(d.group)) + " is not the one chosen";
        case AreaOutcome::kImport: break;
    }
    return "";
}

// Areas of other groups are not part of the selection; every other area is shown.
bool InSelection(const AreaDecision& d) {
    return d.outcome != AreaOutcome::kNotTaken || d.notTaken != "group";
}

}  // namespace

Plan BeginPlan(ImportRun& run) {
    Plan plan;
    plan.selection = SelectionText(run);
    plan.existingAreas = run.existingAreas;
    plan.areaLimit = AreaSlotsLeft(run.mscanRecordSize, 0);
    plan.highQwkIndex = run.highQwkIndex;
    BeginImport(run);
    return plan;
}

Plan PlanAreas(ToolBbs& bbs, ImportRun& run) {
    Plan plan = BeginPlan(run);
    const AkaTables akas{bbs.network, bbs.fastEcho};
    SeekAreaRecords(bbs.fastEcho);
    AreaDecision d;
    // The walk goes on after the limit, so that every area it stops is named.
    while (DecideNextArea(run, bbs.fastEcho, akas, d)) {
        if (InSelection(d)) plan.areas.push_back(d);
        if (d.outcome == AreaOutcome::kImport) plan.imported += 1;
    }
    return plan;
}

void PlanChanges(Plan& plan, const ImportRun& run) {
    plan.activeNode = FirstActiveNode();
    plan.otherRun = RunLockHeld(config.datapath.str());
    // A run at work has its own marker; only one with no run behind it was cut off.
    plan.cutOff = !plan.otherRun && CheckEarlierRun().found == EarlierRun::kCutOff;
    if (plan.imported == 0 || run.mscanRecordSize == 0) return;
    DosFile mscan;
    OpenFile(mscan, DataFileName("MSCAN.DAT"), run.mscanRecordSize);
    const uint32_t users = FileSize(mscan);
    const std::vector<uint8_t> mask = NewAreaMask(run);
    std::vector<uint8_t> user(run.mscanRecordSize);
    for (uint32_t u = 0; u < users; ++u) {
        ReadRecord(mscan, user.data());
        if (MergeNewAreaBits(user.data(), run, mask)) plan.usersChanged += 1;
    }
    CloseFile(mscan);
}

std::string PlanRow(const AreaDecision& d, bool wide) {
    // The tag in its column of 24, cut there unless wide; the whole row within 80.
    std::string tag = Utf8OfCp437(d.tag);
    if (!wide) tag = CutTo(tag, 24);
    std::string row = tag + std::string(Columns(tag) < 24 ? 24 - Columns(tag) : 0, ' ');
    char outcome[32];
    std::snprintf(outcome, sizeof outcome, " %-11s ", OutcomeName(d.outcome));
    row += outcome;
    if (d.outcome == AreaOutcome::kImport) {
        const marearec& r = d.record;
        row += "area " + std::to_string(d.index + 1) + " qwk " + std::to_string(r.qwkindex.gets()) + " " +
               Utf8OfCp437(r.filename.str()) + " AKA " + std::to_string(r.akanum) + " \"" +
               Utf8OfCp437(r.name.str()) + "\"";
    } else {
        row += Utf8OfCp437(Reason(d));
    }
    return wide ? row : CutTo(row, kRowWidth);
}

void PrintPlan(const Plan& plan, bool wide) {
    for (const AreaDecision& d : plan.areas) std::printf("%s\n", PlanRow(d, wide).c_str());
    std::printf("%d area%s to import into %d existing (limit %d);\n"
                "MAREAS.DAT grows by %d bytes; %lld user%s' scan records change.\n",
                plan.imported, plan.imported == 1 ? "" : "s", plan.existingAreas, plan.areaLimit,
                plan.imported * int32_t(sizeof(marearec)), (long long)plan.usersChanged,
                plan.usersChanged == 1 ? "" : "s");
    if (plan.activeNode != 0) std::printf("An import now would be refused: node %d is active.\n", plan.activeNode);
    if (plan.otherRun) std::printf("An import now would be refused: another run works on these files.\n");
    if (plan.cutOff)
        std::printf("An import now would be refused: an earlier run did not finish\n"
                    "(zorva-tool check tells more).\n");
}

Json MAreaJson(const marearec& r) {
    Json record = FieldsJson(kMAreaRecFields, &r);
    record.erase("created");
    return record;
}

Json PlanJson(const Plan& plan) {
    Json areas = Json::array();
    for (const AreaDecision& d : plan.areas) {
        Json a = {{"tag", Utf8OfCp437(d.tag)},
                            {"group", std::string(1, GroupLabel(d.group))},
                            {"outcome", OutcomeName(d.outcome)},
                            {"reason", d.outcome == AreaOutcome::kImport ? Json(nullptr) : Json(Utf8OfCp437(Reason(d)))},
                            {"areaNumber", nullptr},
                            {"duplicateOf", nullptr},
                            {"record", nullptr}};
        if (d.group >= 32) a["group"] = d.group;
        if (d.outcome == AreaOutcome::kImport) {
            a["areaNumber"] = d.index + 1;
            a["record"] = MAreaJson(d.record);
        }
        if (d.outcome == AreaOutcome::kDuplicate) {
            a["duplicateOf"] = {{"area", d.duplicateOf.index + 1},
                                {"tag", d.duplicateOf.tag.empty() ? Json(nullptr)
                                                                  : Json(Utf8OfCp437(d.duplicateOf.tag))}};
        }
        areas.push_back(a);
    }
    return {{"selection", plan.selection},
            {"existingAreas", plan.existingAreas},
            {"areaLimit", plan.areaLimit},
            {"highQwkIndex", plan.highQwkIndex},
            {"activeNode", plan.activeNode == 0 ? Json(nullptr) : Json(plan.activeNode)},
            {"otherRun", plan.otherRun},
            {"cutOffRun", plan.cutOff},
            {"imported", plan.imported},
            {"mareasGrowth", plan.imported * int32_t(sizeof(marearec))},
            {"usersChanged", plan.usersChanged},
            {"areas", areas}};
}

int RunPlan(const PlanOptions& options) {
    ToolBbs bbs;
    ImportRun importRun;
    if (int code = ReadBbsConfiguration(bbs)) return code;
    if (int code = RefuseTwins(RunFileNames())) return code;
    if (!ChooseGroupArgument(options.group, bbs.fastEcho, importRun)) return kExitUsage;
    if (int code = ReadBbsAreas(bbs, importRun)) return code;
    Plan plan = PlanAreas(bbs, importRun);
    PlanChanges(plan, importRun);
    if (options.json) {
        PrintJson(PlanJson(plan));
    } else {
        PrintPlan(plan, options.wide);
    }
    return kExitOk;
}

void AddPlanCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<PlanOptions>();
    CLI::App* cmd = app.add_subcommand("plan", "Show what an import of GROUP would do; writes nothing");
    cmd->add_option("GROUP", options->group, kGroupHelp)->required();
    AddJsonFlag(*cmd, options->json, "print one JSON object instead of lines");
    cmd->add_flag("--wide", options->wide, "rows of any width: tags and names not cut to 80 columns");
    cmd->footer("Reads ZORVA.DAT, CONFIG.TG, FASTECHO.CFG, NETWORK.DAT, NODES.DAT, MAREAS.DAT and MSCAN.DAT;\n"
                "makes no backup, takes no lock and changes no file.\n" +
                ExitCodesHelp({{kExitOk, "the plan is shown"}, {kExitUsage}, {kExitDataError}, {kExitNoInput},
                               {kExitIoError}}));
    cmd->callback([&run, options] { run = [options] { return RunPlan(*options); }; });
}
