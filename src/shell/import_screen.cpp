#include "shell/import_screen.h"

#include <string>

#include "console/console.h"
#include "console/frame.h"
#include "shell/group_choice.h"

namespace {

void CopyLine(const char* source, const char* backup) {
    WriteText("   Copying");
    WriteWhite(std::string(" ") + source);
    WriteText(" to ");
    WriteWhite(backup);
    WriteText("...");
}

// The first NewLine ends the "Searching for duplicate filenames..." line, which AreaDecided leaves
// open on row 6, so the message lands on row 7.
void ReportSkip(const std::string& tag, const char* reason) {
    NewLine();
    WriteText("Skipping ");
    WriteWhite(tag);
    WriteText(reason);
    NewLine();
}

}  // namespace

void Done() {
    WriteText(" done.");
    NewLine();
}

// Each "..." is written before its work, so a report or a refusal lands right after it.
void ImportScreen::StepBegins(RunStep step, const ImportRun&) {
    switch (step) {
    case RunStep::kBackupMAreas: CopyLine("MAREAS.DAT", "MAREAS.BAK"); break;
    case RunStep::kBackupMScan: CopyLine("MSCAN.DAT", "MSCAN.BAK"); break;
    case RunStep::kNodeCheck: WriteText("   Checking for active nodes..."); break;
    case RunStep::kHighQwk: WriteText("   Determining High QWK Index Number..."); break;
    case RunStep::kScanUpdate: HoldScreen(false); break;  // the walk is over
    case RunStep::kLockFile: break;
    }
}

void ImportScreen::StepDone(RunStep step, const ImportRun&) {
    switch (step) {
    case RunStep::kBackupMAreas:
    case RunStep::kNodeCheck: Done(); break;
    case RunStep::kBackupMScan:
        Done();
        NewLine();
        break;
    case RunStep::kHighQwk:
        Done();
        Pause(300);
        break;
    case RunStep::kLockFile:
    case RunStep::kScanUpdate: break;
    }
}

bool ImportScreen::ChooseAreas(ImportRun& run) {
    // A closed terminal at the group screen, or at its "Press Enter", leaves as Enter.
    EnterOnStop(true);
    GroupChoice choice = ChooseGroup(fastEcho_);
    EnterOnStop(false);
    if (choice.answer == GroupAnswer::kLeave) {
        ClearScreen();
        return false;
    }
    run.importAll = choice.answer == GroupAnswer::kImportAll;
    run.chosenGroup = choice.group;
    return true;
}

// While the areas are walked the screen goes out only when the engine has written
// what it shows.
void ImportScreen::AreasBegin(const ImportRun&) {
    ClearScreen();
    DrawHeader();
    HoldScreen(true);
}

bool ImportScreen::ShowDue() { return ScreenDue(); }

void ImportScreen::ShowAreas() { ShowScreen(); }

// Rows 6 and 7 tell what became of a taken area.
void ImportScreen::AreaDecided(const AreaDecision& d, int, int) {
    if (d.outcome == AreaOutcome::kNotTaken || d.outcome == AreaOutcome::kLimit) return;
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
    } else if (d.outcome == AreaOutcome::kDeviceName) {
        ReportSkip(d.tag, d.inDirectory ? " - Message base path names a DOS device!"
                                        : " - Message base name is a DOS device!");
    } else {
        WriteText(" none found.");
        NewLine();
        WriteText("Importing area ");
        WriteWhite(d.tag);
        WriteText("...");
        NewLine();
    }
}

// The areas appended so far get their scan bits after this, and the lock goes.
void ImportScreen::AreaLimitReached() {
    // Lifted before the first line is written, so that the error text does not wait for a
    // ShowAreas call.
    HoldScreen(false);
    DrawErrorHeading();
    WriteText("     You have reached the maximum number of messages bases specified in");
    NewLine();
    WriteText("     your system configuration's Message Area limits. Please resize your");
    NewLine();
    WriteText("     limits with the INDEX utility (run INDEX LIMITS for the help screen)");
    NewLine();
    WriteText("     and then rerun ZORVA.");
    NewLine();
}
