#include "tool/import_lines.h"

#include <csignal>
#include <string>

#include <unistd.h>

#include "common/number_text.h"
#include "foreign/telegard_config.h"
#include "platform/system.h"
#include "tool/bbs.h"

// The areas are kept for the JSON only; the rows go out as their records reach the disk.
ImportLines::ImportLines(bool json, bool wide) : json_(json), wide_(wide), bar_(isatty(2) != 0) { keepAreas = json; }

// Step lines go to standard output, or to standard error when it carries the JSON; a
// bar on the terminal is taken away first, so that the line does not run on from it.
void ImportLines::Step(const std::string& text) {
    EndProgress();
    if (json_) return PrintError(text + "\n");
    Print(text + "\n");
    FlushOutput();
}

// Only the scan update is announced beforehand; the other steps are told by StepDone once they
// have happened.
void ImportLines::StepBegins(RunStep step, const ImportRun&) {
    if (step == RunStep::kScanUpdate) Step("Updating the scan records of MSCAN.DAT");
}

void ImportLines::StepDone(RunStep step, const ImportRun& run) {
    switch (step) {
    case RunStep::kBackupMAreas: Step("Copied MAREAS.DAT to MAREAS.BAK"); break;
    case RunStep::kBackupMScan: Step("Copied MSCAN.DAT to MSCAN.BAK"); break;
    case RunStep::kNodeCheck: Step("No node is active"); break;
    case RunStep::kLockFile: Step("Created " + NamedFile(run.lockFile)); break;
    case RunStep::kHighQwk: Step("Highest QWK index: " + std::to_string(run.highQwkIndex)); break;
    case RunStep::kScanUpdate: break;
    }
}

// The bar on a terminal's standard error while the areas are walked, drawn again only
// when it has moved (or after a line went out over it).
void ImportLines::ShowProgress(int done, int total) {
    constexpr int kWidth = 40;
    const int percent = total > 0 ? done * 100 / total : 100;
    if (percent == barShown_) return;
    barShown_ = percent;
    int filled = total > 0 ? done * kWidth / total : kWidth;
    PrintError("\r[" + std::string(size_t(filled), '#') + std::string(size_t(kWidth - filled), ' ') + "] " +
               std::to_string(done) + "/" + std::to_string(total) + " areas");
}

void ImportLines::EndProgress() {
    if (barShown_ < 0) return;
    barShown_ = -1;
    PrintError("\r" + std::string(80, ' ') + "\r");
}

void ImportLines::AreaDecided(const AreaDecision& d, int read, int total) {
    if (bar_) ShowProgress(read, total);
    // Runs before the filter below, so the plan also takes in decisions made in JSON mode or
    // outside the selection.
    PlanGathering::AreaDecided(d, read, total);
    if (json_ || !InSelection(d)) return;
    rows_ += PlanRow(d, wide_);
    rows_ += '\n';
}

void ImportLines::ShowAreas() {
    if (rows_.empty()) return;
    EndProgress();
    Print(rows_);
    rows_.clear();
}

ToolExit ImportLines::Finish(const RunResult& result, const ImportRun& run) {
    EndProgress();
    // Reaching the limit is not a refusal: the summary and the JSON still go out, and only the
    // exit code differs.
    const bool limit = result.end == RunEnd::kAreaLimit;
    if (limit) ToolMessage("the area limit of the scan records is reached; resize it with INDEX LIMITS and run again");
    const double elapsed = ElapsedSeconds(run.startTime, run.endTime);
    // lastNewArea counts from 0, so 41 is reported as 42 areas.
    Step("Imported " + std::to_string(plan.imported) + " areas in " + FixedTwo(elapsed) +
         " seconds; MAREAS.DAT now holds " + std::to_string(run.lastNewArea + 1) + " areas.");
    if (plan.imported > 0) Step("Remember to run INDEX BUILD AREAS!");
    if (json_) PrintJson(PlanJson(plan));
    return limit ? kExitAreaLimit : kExitOk;
}
