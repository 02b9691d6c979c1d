// The message and exit code of each way an import run ends, for plan and import alike.
#pragma once

#include "foreign/telegard_config.h"
#include "import/import_engine.h"
#include "tool/tool.h"

// The message and exit code of a run that ended before its walk; kExitOk for one that
// walked the areas, over the settings the run was given.
ToolExit RefusedRun(const configrec& config, const RunResult& result);
