// zorva-tool import GROUP [--yes] [--json]: the import engine as zorva runs it, with every
// check made before the first change, so that the files end as zorva leaves them.
#include <string>

#include "bbs/defaults_record.h"
#include "common/number_text.h"
#include "import/import_engine.h"
#include "platform/system.h"
#include "tool/area_source.h"
#include "tool/bbs.h"
#include "tool/commands.h"
#include "tool/import_lines.h"
#include "tool/plan.h"
#include "tool/run_refusal.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

// What would be imported, before anything is copied or changed; true to go on. A run
// that would be refused is not asked about: the import says why. With --json standard
// output carries the document alone, as undo's does: the rows are not shown, the words of
// an import that does not go on go to standard error, and the document is the plan's.
bool AskFirst(BbsSettings& bbs, const ImportRun& chosen, const ImportOptions& options, ToolExit& code) {
    ImportRun preview = chosen;
    Plan plan;
    code = MakePlan(bbs, preview, plan);
    if (code != kExitOk) return false;
    if (!options.json) PrintPlan(plan, options.wide);
    if (plan.findings.RefuseImport()) return true;
    auto stop = [&](const std::string& words) {
        if (!options.json) return Print(words + "\n");
        PrintError(words + "\n");
        PrintJson(PlanJson(plan));
    };
    if (plan.imported == 0) {
        stop("Nothing to import.");
        return false;
    }
    if (!Confirmed("Import " + std::to_string(plan.imported) + (plan.imported == 1 ? " area?" : " areas?"))) {
        stop("Nothing imported.");
        return false;
    }
    return true;
}

}  // namespace

ToolExit RunImport(const ImportOptions& options) {
    if (!options.yes && !CanAsk()) {
        ToolMessage("not on a terminal: give --yes to import without being asked");
        return kExitUsage;
    }
    BbsSettings bbs;
    ImportRun run;
    AreaSource source;
    if (ToolExit code = TakeRunSource(options.group, options.source, bbs, source, run)) return code;
    // A line the list could not read may be an area: nothing is imported until it reads.
    if (ListProblemCount(source.list) > 0) {
        const size_t n = ListProblemCount(source.list);
        ToolMessage(source.name + " has " + Plural(int64_t(n), "line", "lines") +
                    " it cannot read (above): nothing imported");
        return kExitDataError;
    }
    if (ToolExit code = RefuseDataFiles(bbs.config)) return code;
    if (!options.yes) {
        ToolExit code = kExitOk;
        if (!AskFirst(bbs, run, options, code)) return code;
    }

    // From the first step on, a reader that goes away does not stop the run half-way.
    HoldOutputFailures(true);
    ImportLines lines(options.json, options.wide);
    lines.Step("Read defaults from " + bbs.zorvaDat.name);
    lines.Step("Read CONFIG.TG and " + (source.IsList() ? source.name : std::string("FASTECHO.CFG")));
    EngineMode mode;
    mode.checkFirst = true;
    mode.program = "zorva-tool";
    DryRunFindings done;
    // From here a hang-up, SIGTERM or Ctrl-C stops the run where it can, not at once.
    CatchCommandStopSignals();
    RealChanges changes;
    const RunResult result = RunImportEngine(bbs, run, lines, changes, mode, &done);
    if (ToolExit code = RefusedRun(bbs.config, result)) return code;
    NoteFindings(lines.plan, run, done);
    return lines.Finish(result, run);
}

void AddImportCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App* cmd = app.add_subcommand("import", "Import the areas of GROUP, as zorva does, without the screen");
    cmd->add_option("GROUP", options->group, kGroupHelp)->type_name(kGroupValues);
    AddAreaSourceOptions(*cmd, options->source, true);
    AddYesFlag(*cmd, options->yes, "import without asking (needed without a terminal, e.g. from cron)");
    AddJsonFlag(*cmd, options->json, "print what was done as one JSON object (steps go to standard error)");
    cmd->add_flag("--wide", options->wide, "rows of any width: tags and names not cut to 80 columns");
    cmd->footer(
        "Makes MAREAS.BAK and MSCAN.BAK, refuses while a node is active, holds TGLOCK.1, appends the new\n"
        "areas to MAREAS.DAT and gives every user's scan record their bits. Run again, it imports nothing.\n"
        "Without --yes it shows the plan and asks first, on the terminal.\n" +
        ExitCodesHelp({{kExitOk, "done, or nothing to import, or the question answered no"},
                       {kExitAreaLimit},
                       {kExitUsage, kUsageWhenAsking},
                       {kExitDataError},
                       {kExitNoInput},
                       {kExitIoError},
                       {kExitTempFail},
                       {kExitInterrupted}}));
    cmd->callback([&run, options] { run = [options] { return RunImport(*options); }; });
}
