#include "shell/run_sequence.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "bbs/defaults_record.h"
#include "common/version.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/defaults_editor.h"
#include "defaults/first_run.h"
#include "foreign/fastecho.h"
#include "foreign/telegard_config.h"
#include "import/import_engine.h"
#include "platform/files.h"
#include "platform/report.h"
#include "platform/system.h"
#include "shell/import_screen.h"
#include "shell/summary.h"

namespace {

constexpr int kExitOtherRun = 75;       // another run holds the run lock
constexpr int kExitUnfinishedRun = 65;  // an earlier run was cut off while it changed files, or
                                        // a file of the runs' own is unusable

[[noreturn]] void ShowCredits() {
    // The screen is cleared in the attribute the program found, not reset.
    ClearScreen();
    SetForeground(7);
    WriteText(std::string("Zorva v") + kZorvaVersion + " - written by the Zorva developers");
    NewLine();
    WriteText("Free to use and to pass on, as it is, with no warranty of any kind.");
    NewLine();
    NewLine();
    WriteText(std::string("Compiled Under: ") + ZORVA_COMPILER);
    NewLine();
    WriteText("Compilation Date: " + CreditsDate(ZORVA_BUILD_STAMP));
    NewLine();
    EndProgram(0);
}

[[noreturn]] void RefuseOtherRun() {
    WriteText("   Another run of ZORVA or zorva-tool is working on these files.");
    NewLine();
    WriteText("   Please run ZORVA again when it has finished.");
    NewLine();
    NewLine();
    EndProgram(kExitOtherRun);
}

// Changes no file itself: it only tells the operator how to restore, and its exit code sets this
// end apart from that of RefuseOtherRun.
[[noreturn]] void RefuseAfterUnfinishedRun() {
    WriteText("   An earlier run did not finish: it was stopped after it began changing");
    NewLine();
    WriteText("   ");
    WriteWhite("MAREAS.DAT");
    WriteText(" and ");
    WriteWhite("MSCAN.DAT");
    WriteText(". Their backups ");
    WriteWhite("MAREAS.BAK");
    WriteText(" and ");
    WriteWhite("MSCAN.BAK");
    WriteText(" still hold");
    NewLine();
    WriteText("   them as they were before that run, and are kept as they are.");
    NewLine();
    WriteText("   To restore, copy ");
    WriteWhite("MAREAS.BAK");
    WriteText(" to ");
    WriteWhite("MAREAS.DAT");
    WriteText(" and ");
    WriteWhite("MSCAN.BAK");
    WriteText(" to ");
    WriteWhite("MSCAN.DAT");
    NewLine();
    WriteText("   (or run zorva-tool undo); to look first, run zorva-tool check.");
    NewLine();
    NewLine();
    EndProgram(kExitUnfinishedRun);
}

// The backups are not the way back after a cut-off undo: the point it put back may be
// another, and the undo finishes from the file its journal names.
[[noreturn]] void RefuseAfterUnfinishedUndo() {
    WriteText("   An earlier zorva-tool undo did not finish: it was stopped while it put");
    NewLine();
    WriteText("   ");
    WriteWhite("MAREAS.DAT");
    WriteText(" and ");
    WriteWhite("MSCAN.DAT");
    WriteText(" back as a restore point holds them; its journal");
    NewLine();
    WriteText("   ");
    WriteWhite("ZORVA.UND");
    WriteText(" names that point. To finish it, run zorva-tool undo; to look");
    NewLine();
    WriteText("   first, run zorva-tool check.");
    NewLine();
    NewLine();
    EndProgram(kExitUnfinishedRun);
}

// A journal, note or generation no run can use: refused before anything changes.
[[noreturn]] void RefuseRunFile(const std::string& file, const std::string& why) {
    WriteText("   ");
    WriteWhite(file);
    NewLine();
    WriteText("   " + why + ".");
    NewLine();
    WriteText("   Nothing was changed. Move it out of the way; to look first, run");
    NewLine();
    WriteText("   zorva-tool check.");
    NewLine();
    NewLine();
    EndProgram(kExitUnfinishedRun);
}

// Opens ZORVA.DAT (or creates it on a first start), goes to the editor for "/C", and
// otherwise reads the settings of the import run. Each "..." is written before its work,
// so a report or a refusal lands right after it.
void StartUp(const std::string& argument, BbsSettings& settings) {
    DefaultsFile& zorvaDat = settings.zorvaDat;
    LocateDefaults(zorvaDat);
    if (!OpenDefaults(zorvaDat)) RunFirstRunSetup(settings);

    // Tested only once the defaults have been opened, so "/C" on a first start goes through the
    // first-run setup before the editor.
    if (argument == "/C" || argument == "/c") {
        DrawHeader();
        DrawEditorBox();
        RunDefaultsEditor(settings);
    }

    DrawHeader();
    MoveCursor(4, 5);
    SetForeground(7);
    WriteText("Reading defaults from ");
    WriteWhite("ZORVA.DAT");
    WriteText("...");
    // Must come before the two phases below, which take their file paths from this record.
    ReadDefaults(zorvaDat);
    Done();

    WriteText("   Gathering information from ");
    WriteWhite("CONFIG.TG");
    WriteText("...");
    ReadTelegardConfig(settings.configFile, zorvaDat.record.configTgFile.str(), settings.config);
    Done();

    WriteText("   Gathering information from ");
    WriteWhite("FASTECHO.CFG");
    WriteText("...");
    OpenFastEchoConfig(settings.fastEcho, zorvaDat.record.fastEchoCfgFile.str());
    ReadHeader(settings.fastEcho);
    // The record size comes from the header just read, so this test stands between ReadHeader and
    // the reading of the extension tables; records that are too short end the run with code 1.
    if (AreaRecordsTooShort(settings.fastEcho.header)) {
        // Kept short enough to end on the phase line it completes.
        WriteText(" area records too short: " + std::to_string(settings.fastEcho.header.AreaRecSize.get()) + " bytes");
        NewLine();
        EndProgram(1);
    }
    ReadExtensionTables(settings.fastEcho);
    Done();
}

}  // namespace

// Parses the stamp, checks the date and time, then writes them with a 12-hour clock: "1999-02-09
// 20:54" becomes "Tue 9 Feb 1999  8:54p".
std::string CreditsDate(const std::string& stamp) {
    int year, month, day, hour, minute;
    char tail;
    // The closing %c catches anything after the minutes. A plain stamp converts exactly five
    // fields, while "1999-02-09 20:54:10" converts six and is returned unchanged.
    if (std::sscanf(stamp.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &tail) != 5)
        return stamp;
    std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                     std::chrono::day(unsigned(day))};
    // ok() turns away dates such as 30 February or month 13, which also keeps months[month - 1]
    // inside its table.
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59) return stamp;

    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // c_encoding counts from Sunday as 0, the order of the weekdays table.
    unsigned weekday = std::chrono::weekday(std::chrono::sys_days(date)).c_encoding();
    // Hours 0 and 12 both show as 12: 00:05 gives 12:05a, 12:05 gives 12:05p, and hour 20 gives 8.
    int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    char text[40];
    std::snprintf(text, sizeof text, "%s %d %s %d  %d:%02d%c", weekdays[weekday], day, months[month - 1], year,
                  clockHour, minute, hour < 12 ? 'a' : 'p');
    return text;
}

void RunZorva(int argc, char** argv) {
    StartProcess("zorva");
    InitConsole();
    SetProgramArguments(argc, argv);
    std::string argument = FirstArgument();
    if (argument == "/V" || argument == "/v") ShowCredits();

    BbsSettings settings;
    StartUp(argument, settings);

    ImportRun run;
    ImportScreen screen(settings.fastEcho);
    RealChanges changes;
    const RunResult result = RunImportEngine(settings, run, screen, changes, EngineMode{});
    switch (result.end) {
    case RunEnd::kDone: break;
    case RunEnd::kOtherRun: RefuseOtherRun();
    case RunEnd::kLockFailed: IoErrorReport(result.error, Site::current());
    case RunEnd::kCutOff:
        if (result.cutOff == CutOff::kUndo || result.cutOff == CutOff::kUndoJournal) RefuseAfterUnfinishedUndo();
        RefuseAfterUnfinishedRun();
    case RunEnd::kRunFileRefused: RefuseRunFile(result.file, result.why);
    case RunEnd::kSourceMissing:
        WriteWhite(" " + result.file);
        WriteText(" not found.");
        NewLine();
        EndProgram(0);
    case RunEnd::kNodeActive:
        WriteText(" Node ");
        WriteNumber(result.node);
        WriteText(" is active!");
        NewLine();
        WriteText("   Please run ZORVA only when all nodes are clear.");
        NewLine();
        NewLine();
        EndProgram(0);
    // The planned ends with nothing more to show: the screen says it all.
    case RunEnd::kLeft:
    case RunEnd::kAreaLimit:
    case RunEnd::kFileMissing:
    case RunEnd::kTornScanFile:
    case RunEnd::kLockFileRefused: EndProgram(0);
    // The screen stays as the stop found it; the shell tells the signal.
    case RunEnd::kStopped: EndByStopSignal();
    }
    PrintSummary(run);
    CloseFile(settings.zorvaDat.file);
    CloseFile(settings.configFile);
    CloseFile(settings.fastEcho.file);
    EndProgram(0);
}
