#include "shell/run_sequence.h"

#include <chrono>
#include <cstdio>

#include "common/import_state.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/defaults_editor.h"
#include "defaults/defaults_record.h"
#include "defaults/first_run.h"
#include "foreign/fastecho.h"
#include "foreign/telegard_config.h"
#include "import/group_choice.h"
#include "import/import_loop.h"
#include "import/qwk_index.h"
#include "import/scan_flags.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/safety_steps.h"
#include "shell/summary.h"

namespace {

DosFile configFile;  // CONFIG.TG, open from phase 2 to the end of the run

void Done() {
    WriteText(" done.");
    NewLine();
}

[[noreturn]] void ShowCredits() {
    // The screen is cleared in the attribute the program found, not reset.
    ClearScreen();
    SetForeground(7);
    WriteText("Zorva v1.02 - written by the Zorva developers");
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

// Opens ZORVA.DAT (or creates it on a first start), goes to the editor for "/C", and
// otherwise runs the start-up phases of the import run. Each "..." is written before
// its work, so a report or a refusal lands right after it.
void StartUp(const std::string& argument) {
    LocateDefaults();
    if (!OpenDefaults()) RunFirstRunSetup();

    if (argument == "/C" || argument == "/c") {
        DrawHeader();
        DrawEditorBox();
        RunDefaultsEditor();
    }

    DrawHeader();
    MoveCursor(4, 5);
    SetForeground(7);
    WriteText("Reading defaults from ");
    WriteWhite("ZORVA.DAT");
    WriteText("...");
    ReadDefaults();
    Done();

    WriteText("   Gathering information from ");
    WriteWhite("CONFIG.TG");
    WriteText("...");
    ReadTelegardConfig(configFile, defaults.configTgFile.str());
    Done();

    WriteText("   Gathering information from ");
    WriteWhite("FASTECHO.CFG");
    WriteText("...");
    OpenFastEchoConfig(defaults.fastEchoCfgFile.str());
    ReadHeader();
    ReadExtensionTables();
    Done();

    WriteText("   Copying");
    WriteWhite(" MAREAS.DAT");
    WriteText(" to ");
    WriteWhite("MAREAS.BAK");
    WriteText("...");
    CopyToBackup("MAREAS.DAT", "MAREAS.BAK");
    Done();

    WriteText("   Copying");
    WriteWhite(" MSCAN.DAT");
    WriteText(" to ");
    WriteWhite("MSCAN.BAK");
    WriteText("...");
    CopyToBackup("MSCAN.DAT", "MSCAN.BAK");
    Done();

    NewLine();

    WriteText("   Checking for active nodes...");
    CheckActiveNodes();
    Done();

    CreateLockFile();

    WriteText("   Determining High QWK Index Number...");
    FindHighQwkIndex();
    Done();

    Pause(300);
}

}  // namespace

std::string CreditsDate(const std::string& stamp) {
    int year, month, day, hour, minute;
    char tail;
    if (std::sscanf(stamp.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &tail) != 5)
        return stamp;
    std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                     std::chrono::day(unsigned(day))};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59) return stamp;

    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    unsigned weekday = std::chrono::weekday(std::chrono::sys_days(date)).c_encoding();
    int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    char text[40];
    std::snprintf(text, sizeof text, "%s %d %s %d  %d:%02d%c", weekdays[weekday], day, months[month - 1], year,
                  clockHour, minute, hour < 12 ? 'a' : 'p');
    return text;
}

void RunZorva(int argc, char** argv) {
    StartProcess("zorva");
    InitConsole();
    importAll = false;
    SetProgramArguments(argc, argv);
    std::string argument = FirstArgument();
    if (argument == "/V" || argument == "/v") ShowCredits();

    StartUp(argument);
    ChooseGroup();
    ImportAreas();
    UpdateScanFlags();
    endTime = TimeOfDaySeconds();
    EraseFile(lockFile);
    PrintSummary();
    CloseFile(defaultsFile);
    CloseFile(configFile);
    CloseFile(fastEchoFile);
    CloseFile(networkFile);
    EndProgram(0);
}
