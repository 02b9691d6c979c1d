// The plan of an import: what the import core decides for every area of the selection,
// and what the import would change. Shared by plan and import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


#include "import/import_core.h"
#include "tool/field_json.h"
#include "tool/bbs.h"

struct Plan {
    std::string selection;   // "A" or "all"
    int32_t existingAreas = 0;
    int32_t areaLimit = 0;   // areas the scan records can hold, at most 32768
    int32_t highQwkIndex = 0;
    std::vector<AreaDecision> areas;
    int32_t imported = 0;
    int64_t usersChanged = 0;
    int32_t activeNode = 0;  // 0: none
    bool otherRun = false;   // another run works on the files
    bool cutOff = false;     // an earlier run was cut off while it changed the files
};

// The plan's head (selection, existing areas, limit, highest QWK index) as the run stands,
// and the run made ready for the walk (BeginImport).
Plan BeginPlan(ImportRun& run);
// The selection's areas as they come, through the import core; run is left as after the
// import. Reads FASTECHO.CFG's area records and NETWORK.DAT (already in bbs).
Plan PlanAreas(ToolBbs& bbs, ImportRun& run);
// Counts the users whose scan records the run's new areas would change (MSCAN.DAT read
// only), and notes an active node.
void PlanChanges(Plan& plan, const ImportRun& run);

// One row per area for people: tag, outcome, area number, QWK index, name, file, AKA or
// the reason of a skip; within 80 columns (a long value cut with "…") unless wide.
std::string PlanRow(const AreaDecision& d, bool wide);
void PrintPlan(const Plan& plan, bool wide);
Json PlanJson(const Plan& plan);
// Every field of a message area record but `created`, named as in marearec.
Json MAreaJson(const marearec& record);
