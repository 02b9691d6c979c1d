// The report at the normal end of an import run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The lines of the report, without their line ends, for the areas first..last imported
// between the two times of day (seconds since midnight).
std::vector<std::string> SummaryLines(int32_t first, int32_t last, double start, double end);
struct ImportRun;
// Writes SummaryLines of this run at the cursor, in the colour in force.
void PrintSummary(const ImportRun& run);
