// zorva-tool's face of the import engine: a line per step, a row per area (or, with
// --json, one object at the end), the progress bar on a terminal's standard error, and
// the message and exit code of every way a run ends.
#pragma once

#include <string>

#include "import/import_engine.h"
#include "tool/plan.h"
#include "tool/tool.h"

class ImportLines : public PlanGathering {
public:
    ImportLines(bool json, bool wide);
    void StepBegins(RunStep step, const ImportRun& run) override;
    void StepDone(RunStep step, const ImportRun& run) override;
    void AreaDecided(const AreaDecision& d, int read, int total) override;
    void ShowAreas() override;
    // The closing lines (and the JSON) of a run that walked the areas.
    ToolExit Finish(const RunResult& result, const ImportRun& run);
    // One line of what the run did.
    void Step(const std::string& text);

private:
    void ShowProgress(int done, int total);
    void EndProgress();

    bool json_;
    bool wide_;
    bool bar_;
    int barShown_ = -1;  // the percentage on the terminal; -1 none
    std::string rows_;   // the areas' rows, held until their records are on the disk
};
