// The plan of an import: what the import core decides for every area of the selection,
// and what the import would change. Shared by plan and import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbs/write_access.h"
#include "import/import_core.h"
#include "import/import_engine.h"
#include "tool/bbs.h"
#include "tool/field_json.h"
#include "tool/tool.h"

struct Plan {
    std::string selection;  // "A" or "all"
    int32_t existingAreas = 0;
    int32_t areaLimit = 0;  // areas the scan records can hold, at most 32768
    int32_t highQwkIndex = 0;
    std::vector<AreaDecision> areas;
    int32_t imported = 0;
    int64_t mareasGrowth = 0;               // bytes MAREAS.DAT grows by
    DryRunFindings findings;                // what a run now would be refused for; usersChanged
    std::vector<WriteRefusal> notWritable;  // what this user may not write that the import would
};

// Gathers the plan as the engine runs: its head when the walk begins, then every area
// of the selection (areas of other groups are not part of it), unless keepAreas is off:
// then only their count.
class PlanGathering : public RunObserver {
public:
    Plan plan;
    bool keepAreas = true;
    void AreasBegin(const ImportRun& run) override;
    void AreaDecided(const AreaDecision& d, int read, int total) override;
};

// The plan of an import of the run's choice: the engine's dry run, and what of the
// files the import would write this user may not. Returns kExitOk, or the exit code
// after its message (a file missing).
ToolExit MakePlan(BbsSettings& bbs, ImportRun& run, Plan& plan);
// The findings of a run over the plan, and MAREAS.DAT's growth from them.
void NoteFindings(Plan& plan, const ImportRun& run, const DryRunFindings& findings);
// The selection's areas as they come, over MAREAS.DAT's areas already noted in run and
// NETWORK.DAT already read; nothing else is looked at.
Plan PlanAreas(BbsSettings& bbs, ImportRun& run);

// One row per area for people: tag, outcome, area number, QWK index, name, file, AKA or
// the reason of a skip; within 80 columns (a long value cut with "…") unless wide.
std::string PlanRow(const AreaDecision& d, bool wide);
// Whether the plan shows the area: every area but those of other groups and tags.
bool InSelection(const AreaDecision& d);
void PrintPlan(const Plan& plan, bool wide);
Json PlanJson(const Plan& plan);
// "An import now would be refused: cannot write ... (and 3 more).", of the first refusal.
std::string NotWritableLine(const std::vector<WriteRefusal>& refusals);
// [{"file", "hostPath", "reason"}, ...]
Json NotWritableJson(const std::vector<WriteRefusal>& refusals);
// Every field of a message area record but `created`, named as in marearec.
Json MAreaJson(const marearec& record);
