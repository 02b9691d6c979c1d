/*
 * Walks the area list one record at a time: the import core decides each area, the screen shows
 * the outcome, and an imported area's record goes straight to MAREAS.DAT. The run carries state
 * from one decision to the next, so BeginImport comes before the first of them.
 */
#include "import/import_loop.h"

#include <string>

#include "console/console.h"
#include "console/frame.h"
#include "import/area_construction.h"
#include "import/marea.h"
#include "platform/system.h"

namespace {

// The cursor still stands behind the search text on row 6, so the leading NewLine puts this
// message on row 7.
void ReportSkip(const std::string& tag, const char* reason) {
    NewLine();
    WriteText("Skipping ");
    WriteWhite(tag);
    WriteText(reason);
    NewLine();
}

// Rows 6 and 7 tell what became of the area.
void ShowDecision(const AreaDecision& d) {
    // Blanking both rows first keeps a shorter message from leaving the previous area's tail
    // visible.
    const std::string blankRow(80, ' ');
    MoveCursor(1, 6);
    WriteText(blankRow);
    MoveCursor(1, 7);
    WriteText(blankRow);
    MoveCursor(1, 6);
    WriteText("Searching for duplicate filenames...");
    if (d.outcome == AreaOutcome::kDuplicate) {
        ReportSkip(d.tag, " - Duplicate filename detected!");
    } else if (d.outcome == AreaOutcome::kPathTooLong) {
        ReportSkip(d.tag, " - Message base path too long!");
    } else {
        // Only kImport gets here, because ImportAreas handles kNotTaken and kLimit before calling
        // ShowDecision.
        WriteText(" none found.");
        NewLine();
        WriteText("Importing area ");
        WriteWhite(d.tag);
        WriteText("...");
        NewLine();
    }
}

}  // namespace

bool DecideNextArea(ImportRun& run, FastEchoFile& fastEcho, const AkaTables& akas, AreaDecision& d) {
    FastEchoArea area;
    // Testing the count first means an AreaCount of 0 ends the walk without a read.
    if (fastEcho.areasRead >= fastEcho.header.AreaCount.gets() || !ReadArea(fastEcho, area)) return false;
    // The clock is read only for an area that may become a record.
    d = NotTakenReason(run, area) != nullptr ? DecideArea(run, area, akas, 0)
                                             : DecideArea(run, area, akas, SecondsSince1970(ReadClock()));
    return true;
}

bool ImportAreas(ImportRun& run, FastEchoFile& fastEcho, DosFile& networkFile, networkrec& network) {
    ClearScreen();
    DrawHeader();
    run.startTime = TimeOfDaySeconds();
    BeginImport(run);

    DosFile mareas;
    OpenMAreas(mareas);
    ReadNetworkRecord(networkFile, network);
    const AkaTables akas{network, fastEcho};

    SeekAreaRecords(fastEcho);
    AreaDecision d;
    while (DecideNextArea(run, fastEcho, akas, d)) {
        if (d.outcome == AreaOutcome::kNotTaken) continue;
        // Records written for earlier areas stay in the file.
        if (d.outcome == AreaOutcome::kLimit) {
            CloseFile(mareas);
            return false;
        }
        ShowDecision(d);
        if (d.outcome == AreaOutcome::kImport) WriteMArea(mareas, d.index, d.record);
    }
    CloseFile(mareas);
    return true;
}
