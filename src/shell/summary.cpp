/*
 * Turns the area range and the two clock readings of a run into the lines of the closing report,
 * then writes them to the console one by one.
 */
#include "shell/summary.h"

#include "common/number_text.h"
#include "console/console.h"
#include "import/import_core.h"
#include "platform/system.h"

namespace {
// The clock counts hundredths; a run measured as 0 took less than one tick.
constexpr double kClockTick = 0.01;
}  // namespace

std::vector<std::string> SummaryLines(int32_t first, int32_t last, double start, double end) {
    // Unsigned arithmetic cannot overflow: areas 11 to 15 give 5, and a last area one below the
    // first gives 0.
    int32_t count = int32_t(uint32_t(last) - uint32_t(first) + 1u);
    const double elapsed = ElapsedSeconds(start, end);

    std::string rate = "  Average Thruput = 0 mb's/sec";
    if (count > 0) {
        // An elapsed time of 0 would divide by zero, so one tick takes its place: 3 areas then
        // give 3 / 0.01 = 300.
        double measured = elapsed > 0 ? elapsed : kClockTick;
        rate = "  Average Thruput = " + FixedTwo(count / measured) + " mb's/sec";
    }
    return {
        "",
        "  Total # of message bases imported = " + std::to_string(count),
        "  Time Elapsed = " + FixedTwo(elapsed) + " seconds",
        rate,
        "",
        "  Remember to run INDEX BUILD AREAS!",
        "",
        "  Viva la Morvane!",
    };
}

void PrintSummary(const ImportRun& run) {
    for (const std::string& line : SummaryLines(run.firstNewArea, run.lastNewArea, run.startTime, run.endTime)) {
        WriteText(line);
        NewLine();
    }
}
