// zorva-tool import GROUP [--yes] [--json]: the import run without the screen, the same
// steps in the same order as zorva's, so that the files end as zorva leaves them.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "console/console.h"
#include "defaults/defaults_record.h"
#include "foreign/telegard_config.h"
#include "import/import_loop.h"
#include "import/marea.h"
#include "import/run_marker.h"
#include "import/scan_flags.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "shell/safety_steps.h"
#include "tool/plan.h"
#include "tool/commands.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

ImportOptions options;

// Step lines go to standard output, or to standard error when it carries the JSON.
void Step(const std::string& text) {
    std::FILE* out = options.json ? stderr : stdout;
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
}

// The bar on a terminal's standard error while the areas are walked, drawn again only
// when it has moved (or after a line went out over it).
int barShown = -1;  // the percentage on the terminal; -1 none

void ShowProgress(int done, int total) {
    constexpr int kWidth = 40;
    const int percent = total > 0 ? done * 100 / total : 100;
    if (percent == barShown) return;
    barShown = percent;
    int filled = total > 0 ? done * kWidth / total : kWidth;
    std::fprintf(stderr, "\r[%s%s] %d/%d areas", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kWidth - filled), ' ').c_str(), done, total);
    std::fflush(stderr);
}

void EndProgress() {
    if (barShown < 0) return;
    barShown = -1;
    std::fprintf(stderr, "\r%80s\r", "");
    std::fflush(stderr);
}

// What would be imported, before anything is copied or changed.
int AskFirst(ToolBbs& bbs, const ImportRun& chosen) {
    ImportRun preview = chosen;
    if (int code = ReadBbsAreas(bbs, preview)) return code;
    Plan plan = PlanAreas(bbs, preview);
    PlanChanges(plan, preview);
    PrintPlan(plan, options.wide);
    if (plan.imported == 0) {
        std::printf("Nothing to import.\n");
        return -1;
    }
    if (!Confirmed("Import " + std::to_string(plan.imported) + (plan.imported == 1 ? " area?" : " areas?"))) {
        std::printf("Nothing imported.\n");
        return -1;
    }
    return kExitOk;
}

}  // namespace

int RunImport(const ImportOptions& given) {
    options = given;
    ToolBbs bbs;
    ImportRun run;
    if (!options.yes && !CanAsk()) {
        ToolMessage("not on a terminal: give --yes to import without being asked");
        return kExitUsage;
    }
    if (int code = ReadBbsConfiguration(bbs)) return code;
    if (int code = RefuseTwins(RunFileNames())) return code;
    if (!ChooseGroupArgument(options.group, bbs.fastEcho, run)) return kExitUsage;
    if (!options.yes) {
        int code = AskFirst(bbs, run);
        if (code != kExitOk) return code < 0 ? kExitOk : code;
    }
    Step("Read defaults from " + defaultsFileName);
    Step("Read CONFIG.TG and FASTECHO.CFG");

    switch (TakeRunLock(config.datapath.str())) {
        case 0: break;
        case kRunLockBusy:
            ToolMessage("another run is working on these files (" + NamedFile(config.datapath.str()) +
                        "); try again when it has finished");
            return kExitTempFail;
        default:
            ToolMessage("cannot lock the data directory " + NamedFile(config.datapath.str()));
            return kExitIoError;
    }

    // The backups of a run that was cut off are the only copy of the files before it.
    EarlierRunCheck earlier = CheckEarlierRun();
    if (earlier.found == EarlierRun::kCutOff) {
        ToolMessage("an earlier run did not finish: it was stopped after it began changing MAREAS.DAT and "
                    "MSCAN.DAT; MAREAS.BAK and MSCAN.BAK hold them as they were and are kept. Run "
                    "zorva-tool undo to restore them, or zorva-tool check to look first");
        return kExitDataError;
    }
    if (earlier.found == EarlierRun::kChangedNothing) EraseRunMarker();

    // The copies go to the disk together; a source not found keeps the backups made before it.
    const std::pair<const char*, const char*> backups[] = {{"MAREAS.DAT", "MAREAS.BAK"}, {"MSCAN.DAT", "MSCAN.BAK"}};
    std::vector<BackupCopy> copies;
    const char* missing = nullptr;
    for (auto [source, backup] : backups) {
        if (!CopyToBackup(source, backup, copies)) {
            missing = source;
            break;
        }
    }
    const size_t made = copies.size();
    InstallBackups(copies);
    for (size_t k = 0; k < made; ++k) Step(std::string("Copied ") + backups[k].first + " to " + backups[k].second);
    if (missing != nullptr) {
        RequireFile(missing, DataFileName(missing));  // says what was tried
        return kExitNoInput;
    }
    if (int32_t node = FirstActiveNode()) {
        ToolMessage("node " + std::to_string(node) + " is active; run the import when all nodes are clear");
        return kExitTempFail;
    }
    Step("No node is active");
    run.lockFile = CreateLockFile();
    Step("Created " + NamedFile(run.lockFile));
    if (int code = ReadBbsAreas(bbs, run)) return code;
    Step("Highest QWK index: " + std::to_string(run.highQwkIndex));

    run.startTime = TimeOfDaySeconds();
    Plan done = BeginPlan(run);
    CreateRunMarker(MarkerOfThisRun("zorva-tool", run.mscanRecordSize));
    DosFile mareas;
    OpenMAreas(mareas);
    const AkaTables akas{bbs.network, bbs.fastEcho};
    const bool bar = isatty(2) != 0;
    const int total = bbs.fastEcho.header.AreaCount.gets();
    bool limit = false;
    SeekAreaRecords(bbs.fastEcho);
    AreaDecision d;
    while (DecideNextArea(run, bbs.fastEcho, akas, d)) {
        if (bar) ShowProgress(bbs.fastEcho.areasRead, total);
        if (d.outcome == AreaOutcome::kNotTaken && d.notTaken == "group") continue;
        if (d.outcome == AreaOutcome::kLimit) limit = true;
        if (d.outcome == AreaOutcome::kImport) {
            WriteMArea(mareas, d.index, d.record);
            done.imported += 1;
        }
        done.areas.push_back(d);
        if (!options.json) {
            if (bar) EndProgress();
            std::printf("%s\n", PlanRow(d, options.wide).c_str());
        }
        if (limit) break;
    }
    if (bar) EndProgress();
    CloseFile(mareas);

    Step("Updating the scan records of MSCAN.DAT");
    UpdateScanFlags(run);
    run.endTime = TimeOfDaySeconds();
    EraseRunMarker();
    EraseFile(run.lockFile);
    if (limit) ToolMessage("the area limit of the scan records is reached; resize it with INDEX LIMITS and run again");

    const double elapsed = ElapsedSeconds(run.startTime, run.endTime);
    Step("Imported " + std::to_string(done.imported) + " areas in " + FixedTwo(elapsed) +
         " seconds; MAREAS.DAT now holds " + std::to_string(run.lastNewArea + 1) + " areas.");
    if (done.imported > 0) Step("Remember to run INDEX BUILD AREAS!");
    if (options.json) PrintJson(PlanJson(done));
    return limit ? kExitAreaLimit : kExitOk;
}

void AddImportCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App* cmd = app.add_subcommand("import", "Import the areas of GROUP, as zorva does, without the screen");
    cmd->add_option("GROUP", options->group, kGroupHelp)->required();
    AddYesFlag(*cmd, options->yes, "import without asking (needed without a terminal, e.g. from cron)");
    AddJsonFlag(*cmd, options->json, "print what was done as one JSON object (steps go to standard error)");
    cmd->add_flag("--wide", options->wide, "rows of any width: tags and names not cut to 80 columns");
    cmd->footer("Makes MAREAS.BAK and MSCAN.BAK, refuses while a node is active, holds TGLOCK.1, appends the new\n"
                "areas to MAREAS.DAT and gives every user's scan record their bits. Run again, it imports nothing.\n"
                "Without --yes it shows the plan and asks first, on the terminal.\n" +
                ExitCodesHelp({{kExitOk, "done, or nothing to import, or the question answered no"},
                               {kExitAreaLimit}, {kExitUsage}, {kExitDataError}, {kExitNoInput}, {kExitIoError},
                               {kExitTempFail}, {kExitInterrupted}}));
    cmd->callback([&run, options] { run = [options] { return RunImport(*options); }; });
}
