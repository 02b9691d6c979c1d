// zorva-tool plan GROUP [--json]: what an import would do, with nothing written.
#include "tool/plan.h"
#include "platform/files.h"

#include <charconv>
#include <string_view>

#include "bbs/marea.h"
#include "common/cp437.h"
#include "common/number_text.h"
#include "foreign/list_text.h"
#include "import/area_construction.h"
#include "tool/area_source.h"
#include "tool/commands.h"
#include "tool/run_refusal.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

// The words of the JSON output's "outcome". kNotTaken leaves the switch for the return below it,
// so a value outside the enumerators reads "notTaken" as well.
const char* OutcomeName(AreaOutcome outcome) {
    switch (outcome) {
    case AreaOutcome::kImport: return "import";
    case AreaOutcome::kDuplicate: return "duplicate";
    case AreaOutcome::kPathTooLong: return "pathTooLong";
    case AreaOutcome::kLimit: return "limit";
    case AreaOutcome::kDeviceName: return "deviceName";
    case AreaOutcome::kNotTaken: break;
    }
    return "notTaken";
}

// The same outcome in words, for the rows a person reads.
const char* OutcomeWords(AreaOutcome outcome) {
    switch (outcome) {
    case AreaOutcome::kImport: return "import";
    case AreaOutcome::kDuplicate: return "duplicate";
    case AreaOutcome::kPathTooLong: return "path too long";
    case AreaOutcome::kLimit: return "limit";
    case AreaOutcome::kDeviceName: return "DOS device";
    case AreaOutcome::kNotTaken: break;
    }
    return "not taken";
}

// FastEcho's message base format codes, as its configuration names them.
std::string FormatText(int format) {
    // A code without a name here is shown by its number alone: 2 gives "format 2 (Squish)", 5
    // gives "format 5".
    const char* name = format == 0   ? "Hudson"
                       : format == 1 ? "*.MSG"
                       : format == 2 ? "Squish"
                       : format == 3 ? "JAM"
                       : format == 7 ? "passthrough"
                                     : nullptr;
    return "format " + std::to_string(format) + (name != nullptr ? std::string(" (") + name + ")" : "");
}

// The columns of a row: at most kRowWidth, the rest cut with a mark, unless --wide.
constexpr size_t kRowWidth = 80;

size_t Columns(const std::string& utf8) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so each character
    // counts as one column whatever its bytes: "…" is three bytes and one column.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// Plan rows are many (one per area of a list of thousands): their numbers are put in
// place without a format string.
void AppendNumber(std::string& text, int64_t number) {
    // The longest int64_t takes 20 characters with its sign, so std::to_chars cannot run out of
    // room and its error code is not looked at. It writes no terminating zero, hence the append by
    // range.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// The text cut to `width` columns (at least 1), its last one the mark "…" when
// anything is cut.
void CutTo(std::string& utf8, size_t width) {
    // No wider in bytes than in columns: nothing to cut (most rows).
    if (utf8.size() <= width) return;
    // The byte where column `width` begins: everything before it is kept, then the mark,
    // once a column past it shows that the text is wider.
    size_t n = 0, cut = 0;
    for (size_t at = 0; at < utf8.size(); ++at) {
        // Continuation bytes are passed over, so `cut` lies at the first byte of a character and
        // the resize cannot split one.
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;
        // With width 4 and "abcdef", `cut` becomes 3 at the "d"; the "e" makes n 5, so "abc" is
        // kept and the mark takes the fourth column. A text of exactly four columns never gets
        // past the width and stays whole, even when it has more bytes.
        if (++n == width) cut = at;
        if (n > width) {
            utf8.resize(cut);
            utf8 += "\u2026";
            return;
        }
    }
}

// FASTECHO.CFG's format code with its name, as ever; another list's format by name,
// with the list's own word for one Zorva does not know ("format other (Hudson)").
std::string FormatText(const SourceArea& area) {
    const std::string& text = area.formatText;
    // Digits alone are a code: "2" gives "format 2 (Squish)". Other characters are ruled out first
    // because std::stoi throws on a word and would read "2x" as 2.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return FormatText(std::stoi(text));
    if (area.format == SourceFormat::kOther && !text.empty()) return "format other (" + text + ")";
    return std::string("format ") + SourceFormatName(area.format);
}

// A duplicate's base lies in another directory than the area it has the name of: the
// file name alone makes it one, as Telegard's areas are told apart by it.
bool InOtherDirectory(const AreaDecision& d) {
    return !SameWord(SplitAreaPath(d.area.dosPath).directory, d.duplicateOf.msgpath.view());
}

// The text is in CP437, as tags and paths come from DOS files: PlanRow and PlanJson convert the
// whole of it to UTF-8, so wording added here must not be UTF-8 beyond ASCII.
std::string Reason(const AreaDecision& d) {
    switch (d.outcome) {
    case AreaOutcome::kDuplicate: {
        const std::string other = InOtherDirectory(d) ? " (its base in " + SplitAreaPath(d.area.dosPath).directory +
                                                            ", that one in " + d.duplicateOf.msgpath.str() + ")"
                                                      : "";
        // A tag in duplicateOf marks an area taken earlier in the same import. Without one the
        // area is in MAREAS.DAT already and is told by number and file name; index counts from 0,
        // so index 11 reads "area 12".
        if (!d.duplicateOf.tag.empty()) return "duplicate of " + d.duplicateOf.tag + " earlier in this import" + other;
        return "duplicate of area " + std::to_string(d.duplicateOf.index + 1) + " " + d.duplicateOf.fileName.str() +
               other;
    }
    case AreaOutcome::kPathTooLong:
        return "message base path too long (" + std::to_string(d.directoryLength) + " characters)";
    case AreaOutcome::kLimit: return "area limit reached";
    case AreaOutcome::kDeviceName:
        // The device name may be a directory on the path or the base's own file name; inDirectory
        // chooses the sentence that fits.
        if (d.inDirectory)
            return "message base directory names " + d.baseName + ", a DOS device: DOS reaches no file below it";
        return "message base name " + d.baseName + " is a DOS device: DOS would open the device for its files";
    case AreaOutcome::kNotTaken:
        if (d.notTaken == NotTaken::kFormat) return FormatText(d.area) + " is not imported";
        if (d.notTaken == NotTaken::kAreaType)
            return "area type " + (d.area.typeText.empty() ? SourceAreaTypeName(d.area.type) : d.area.typeText) +
                   " is not imported";
        if (d.notTaken == NotTaken::kUnusable) return d.area.unusable;
        if (d.notTaken == NotTaken::kTag) return "tag not chosen";
        // What is left after the tests above is taken for the group, so a new NotTaken value needs
        // its own test before this line or it would be reported as a wrong group.
        return "group " + d.area.group + " is not the one chosen";
    case AreaOutcome::kImport: break;
    }
    // An imported area has no reason: PlanRow shows its record instead, and PlanJson writes null.
    return "";
}

}  // namespace

bool InSelection(const AreaDecision& d) {
    // notTaken is looked at only when the outcome is kNotTaken. Areas skipped for their format,
    // their type or as unusable stay in the plan, so that their reason is shown.
    return d.outcome != AreaOutcome::kNotTaken || (d.notTaken != NotTaken::kGroup && d.notTaken != NotTaken::kTag);
}

void PlanGathering::AreasBegin(const ImportRun& run) {
    plan.selection = SourceSelectionText(run);
    plan.existingAreas = run.existingAreas;
    // Asked for 0 areas, this gives the whole limit the scan record size allows, not the room left
    // beside the existing areas.
    plan.areaLimit = AreaSlotsLeft(run.mscanRecordSize, 0);
    plan.highQwkIndex = run.highQwkIndex;
}

void PlanGathering::AreaDecided(const AreaDecision& d, int, int) {
    // The decision is copied, so the plan can be printed after the walk has ended.
    if (keepAreas && InSelection(d)) plan.areas.push_back(d);
    // Counted apart from the list, so `imported` is right with keepAreas off too.
    if (d.outcome == AreaOutcome::kImport) plan.imported += 1;
}

ToolExit MakePlan(BbsSettings& bbs, ImportRun& run, Plan& plan) {
    PlanGathering gathering;
    // Every check made and noted, nothing changed: the changes are only counted.
    EngineMode mode;
    mode.checkFirst = true;
    DryChanges dry;
    DryRunFindings findings;
    // The engine calls AreasBegin and AreaDecided on `gathering` while it runs; what else it notes
    // goes to `findings`, and how it ended to `result`.
    const RunResult result = RunImportEngine(bbs, run, gathering, dry, mode, &findings);
    // On a refusal the caller's plan is left as it was: it is assigned only after this test. The
    // test relies on kExitOk being zero.
    if (ToolExit code = RefusedRun(bbs.config, result)) return code;
    plan = gathering.plan;
    // This and notWritable come after the assignment above, which would otherwise overwrite them
    // with the empty values of the gathered plan.
    NoteFindings(plan, run, findings);
    plan.notWritable = ImportWriteRefusals(bbs);
    return kExitOk;
}

void NoteFindings(Plan& plan, const ImportRun& run, const DryRunFindings& findings) {
    plan.findings = findings;
    // Both sizes are made signed 64-bit before the subtraction, so a smaller size after the run
    // would give a negative number and not wrap.
    plan.mareasGrowth = int64_t(MAreasSizeAfter(run, findings.mareasBytes)) - int64_t(findings.mareasBytes);
}

Plan PlanAreas(BbsSettings& bbs, ImportRun& run) {
    PlanGathering gathering;
    WalkAreasDry(bbs, run, gathering);
    // Only what the observer collects is filled in: findings, mareasGrowth and notWritable keep
    // their defaults and say nothing about whether an import could run.
    return gathering.plan;
}

std::string PlanRow(const AreaDecision& d, bool wide) {
    // The tag in its column of 24, cut there unless wide; the whole row within 80.
    std::string row;
    // Twice the columns in bytes, since characters beyond ASCII take more than one byte each; a
    // longer row still grows as needed.
    row.reserve(2 * kRowWidth);
    AppendUtf8OfCp437(row, d.tag);
    if (!wide) CutTo(row, 24);
    // Padding goes by columns, not bytes, or a tag with accented letters would pull the next
    // column to the left. A wide row's tag of 24 columns or more gets no padding and pushes the
    // rest to the right.
    const size_t tagColumns = Columns(row);
    if (tagColumns < 24) row.append(24 - tagColumns, ' ');
    // The outcome in words, in a column of 13 between blanks.
    const std::string_view outcome = OutcomeWords(d.outcome);
    row += ' ';
    row += outcome;
    // The words are plain ASCII, so their size is their width. "duplicate" has 9 characters and
    // gets 5 blanks, "path too long" fills all 13 and gets 1; after a tag of up to 24 columns the
    // detail thus begins at column 40.
    row.append(outcome.size() < 13 ? 13 - outcome.size() + 1 : 1, ' ');
    if (d.outcome == AreaOutcome::kImport) {
        const marearec& r = d.record;
        row += "area ";
        // index counts from 0, while people and the JSON's areaNumber count from 1.
        AppendNumber(row, d.index + 1);
        row += " qwk ";
        AppendNumber(row, r.qwkindex.gets());
        row += ' ';
        AppendUtf8OfCp437(row, r.filename.view());
        row += " AKA ";
        AppendNumber(row, r.akanum);
        row += " \"";
        AppendUtf8OfCp437(row, r.name.view());
        row += '"';
    } else {
        AppendUtf8OfCp437(row, Reason(d));
    }
    // Cut last, once everything is UTF-8, so the limit counts what is shown. Behind the 39 columns
    // of tag and outcome this leaves 41 for the detail, its mark included.
    if (!wide) CutTo(row, kRowWidth);
    return row;
}

void PrintPlan(const Plan& plan, bool wide) {
    for (const AreaDecision& d : plan.areas) Print(PlanRow(d, wide) + "\n");
    const DryRunFindings& f = plan.findings;
    PrintF(
        "%s to import into %d existing (limit %d);\n"
        "MAREAS.DAT grows by %lld bytes; %s' scan records change.\n",
        Plural(plan.imported, "area", "areas").c_str(), plan.existingAreas, plan.areaLimit,
        (long long)plan.mareasGrowth, Plural(f.usersChanged, "user", "users").c_str());
    // Node 0 stands for no active node. The findings from here on are tested one by one, not as
    // alternatives, so one plan can list several refusals.
    if (f.activeNode != 0) PrintF("An import now would be refused: node %d is active.\n", f.activeNode);
    if (f.otherRun) Print("An import now would be refused: another run works on these files.\n");
    if (f.cutOff)
        PrintF(
            "An import now would be refused: an earlier run did not finish\n"
            "(zorva-tool check tells more).\n");
    if (!f.refusedFile.empty())
        PrintF("An import now would be refused: %s %s\n(zorva-tool check tells more).\n", f.refusedFile.c_str(),
               f.refusedWhy.c_str());
    if (!f.lockFileRefusal.empty()) Print("An import now would be refused: " + f.lockFileRefusal + ".\n");
    if (f.tornScanFile)
        PrintF(
            "An import now would be refused: MSCAN.DAT is not a whole number of scan records\n"
            "(zorva-tool check tells more).\n");
    // NotWritableLine reads the first refusal, so it must not be called with an empty list.
    if (!plan.notWritable.empty()) Print(NotWritableLine(plan.notWritable) + "\n");
}

std::string NotWritableLine(const std::vector<WriteRefusal>& refusals) {
    std::string line = "An import now would be refused: " + Utf8OfCp437(refusals.front().text);
    // Two refusals give "(and 1 more place)", four give "(and 3 more places)"; a single one gets
    // no addition.
    if (refusals.size() > 1)
        line += " (and " + std::to_string(refusals.size() - 1) + " more place" + (refusals.size() > 2 ? "s" : "") + ")";
    return line + ".";
}

Json MAreaJson(const marearec& r) {
    // The object is built from the table kMAreaRecFields, so a field added there appears in the
    // plan's JSON too.
    Json record = FieldsJson(kMAreaRecFields, &r);
    record.erase("created");
    return record;
}

Json NotWritableJson(const std::vector<WriteRefusal>& refusals) {
    // Made an array from the start, so that no refusals give [] and not null.
    Json list = Json::array();
    for (const WriteRefusal& r : refusals)
        list.push_back({{"file", Utf8OfCp437(r.file)}, {"hostPath", r.hostPath}, {"reason", r.reason}});
    return list;
}

Json PlanJson(const Plan& plan) {
    Json areas = Json::array();
    for (const AreaDecision& d : plan.areas) {
        // Every area gets the same keys, with null where they do not apply; the outcome decides
        // below which of them are filled. A reader of the JSON need not test whether a key is
        // there.
        Json a = {{"tag", Utf8OfCp437(d.tag)},
                  {"group", d.area.group.empty() ? Json(nullptr) : Json(Utf8OfCp437(d.area.group))},
                  {"outcome", OutcomeName(d.outcome)},
                  {"reason", d.outcome == AreaOutcome::kImport ? Json(nullptr) : Json(Utf8OfCp437(Reason(d)))},
                  {"areaNumber", nullptr},
                  {"duplicateOf", nullptr},
                  {"record", nullptr}};
        // From 32 up the number takes the place of the text, so "group" can be a string, a number
        // or null.
        if (d.area.groupNumber >= 32) a["group"] = d.area.groupNumber;
        if (d.outcome == AreaOutcome::kImport) {
            a["areaNumber"] = d.index + 1;
            a["record"] = MAreaJson(d.record);
        }
        if (d.outcome == AreaOutcome::kDuplicate) {
            // "tag" is null when the other area was in MAREAS.DAT before, and set when it comes
            // earlier in this import, the same distinction that Reason makes in words.
            a["duplicateOf"] = {
                {"area", d.duplicateOf.index + 1},
                {"tag", d.duplicateOf.tag.empty() ? Json(nullptr) : Json(Utf8OfCp437(d.duplicateOf.tag))},
                {"directory", Utf8OfCp437(d.duplicateOf.msgpath.str())},
                {"otherDirectory", InOtherDirectory(d)}};
        }
        areas.push_back(a);
    }
    return {{"selection", plan.selection},
            {"existingAreas", plan.existingAreas},
            {"areaLimit", plan.areaLimit},
            {"highQwkIndex", plan.highQwkIndex},
            {"activeNode", plan.findings.activeNode == 0 ? Json(nullptr) : Json(plan.findings.activeNode)},
            {"otherRun", plan.findings.otherRun},
            {"cutOffRun", plan.findings.cutOff},
            {"tornScanFile", plan.findings.tornScanFile},
            {"lockFileRefused",
             plan.findings.lockFileRefusal.empty() ? Json(nullptr) : Json(Utf8OfCp437(plan.findings.lockFileRefusal))},
            {"notWritable", NotWritableJson(plan.notWritable)},
            {"imported", plan.imported},
            {"mareasGrowth", plan.mareasGrowth},
            {"usersChanged", plan.findings.usersChanged},
            {"areas", areas}};
}

ToolExit RunPlan(const PlanOptions& options) {
    SetFileAccess(FileAccess::kReadOnly);  // changes nothing, so it works where the user may only read
    BbsSettings bbs;
    ImportRun run;
    AreaSource source;
    // TakeRunSource comes first because it fills `bbs`, whose config the check of the data files
    // and the dry run both need. Each step that refuses ends the command with its code and prints
    // no plan.
    if (ToolExit code = TakeRunSource(options.group, options.source, bbs, source, run)) return code;
    if (ToolExit code = RefuseDataFiles(bbs.config)) return code;
    Plan plan;
    if (ToolExit code = MakePlan(bbs, run, plan)) return code;
    if (options.json) {
        PrintJson(PlanJson(plan));
    } else {
        PrintPlan(plan, options.wide);
    }
    return kExitOk;
}

void AddPlanCommand(CLI::App& app, CommandRun& run) {
    // CLI11 keeps references to these fields and writes to them during the parse, after this
    // function has returned. The callback's copies of the shared pointer keep them alive until the
    // command has run.
    auto options = std::make_shared<PlanOptions>();
    CLI::App* cmd = app.add_subcommand("plan", "Show what an import of GROUP would do; writes nothing");
    cmd->add_option("GROUP", options->group, kGroupHelp)->type_name(kGroupValues);
    AddJsonFlag(*cmd, options->json, "print one JSON object instead of lines");
    cmd->add_flag("--wide", options->wide, "rows of any width: tags and names not cut to 80 columns");
    AddAreaSourceOptions(*cmd, options->source, true);
    cmd->footer(
        "Reads ZORVA.DAT, CONFIG.TG, FASTECHO.CFG (or the --from list), NETWORK.DAT, NODES.DAT,\n"
        "MAREAS.DAT and MSCAN.DAT; makes no backup, takes no lock and changes no file.\n" +
        ExitCodesHelp(
            {{kExitOk, "the plan is shown"}, {kExitUsage}, {kExitDataError}, {kExitNoInput}, {kExitIoError}}));
    // The callback does no work itself: it stores the command in `run`, and RunZorvaTool calls it
    // once the whole command line has been accepted.
    cmd->callback([&run, options] { run = [options] { return RunPlan(*options); }; });
}
