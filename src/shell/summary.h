// The report at the normal end of an import run.
#pragma once

void PrintSummary();
