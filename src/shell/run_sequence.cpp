#include "shell/run_sequence.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "common/version.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/defaults_editor.h"
#include "defaults/defaults_record.h"
#include "defaults/first_run.h"
#include "foreign/fastecho.h"
#include "foreign/telegard_config.h"
#include "import/group_choice.h"
#include "import/import_core.h"
#include "import/import_loop.h"
#include "import/marea.h"
#include "import/run_marker.h"
#include "import/scan_flags.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "platform/system.h"
#include "shell/safety_steps.h"
#include "shell/summary.h"

namespace {

constexpr int kExitOtherRun = 75;        // another run holds the run lock
constexpr int kExitUnfinishedRun = 65;   // an earlier run was cut off while it changed files

// The files an import run keeps open to its end, and NETWORK.DAT's record.
struct RunFiles {
    DosFile configFile;
    FastEchoFile fastEcho;
    DosFile networkFile;
    networkrec network{};
};

void Done() {
    WriteText(" done.");
    NewLine();
}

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

// Opens ZORVA.DAT (or creates it on a first start), goes to the editor for "/C", and
// otherwise runs the start-up phases of the import run. Each "..." is written before
// its work, so a report or a refusal lands right after it.
// The last phase puts every copy made so far in place of its backup; so does a source
// not found, after which the backups made before it stay made.
void CopyPhase(const char* source, const char* backup, std::vector<BackupCopy>& copies, bool last) {
    WriteText("   Copying");
    WriteWhite(std::string(" ") + source);
    WriteText(" to ");
    WriteWhite(backup);
    WriteText("...");
    if (!CopyToBackup(source, backup, copies)) {
        InstallBackups(copies);
        WriteWhite(std::string(" ") + source);
        WriteText(" not found.");
        NewLine();
        EndProgram(0);
    }
    if (last) InstallBackups(copies);
    Done();
}

// Two runs on the same files would number their areas from the same highest QWK index
// and overwrite each other's backups; the lock keeps a second one out until this ends.
void TakeRunLockOrStop() {
    int taken = TakeRunLock(config.datapath.str());
    if (taken == kRunLockBusy) {
        WriteText("   Another run of ZORVA or zorva-tool is working on these files.");
        NewLine();
        WriteText("   Please run ZORVA again when it has finished.");
        NewLine();
        NewLine();
        EndProgram(kExitOtherRun);
    }
    // A missing data directory is told by the first backup, as it always was.
    if (taken != 0 && taken != kFileNotFound && taken != kPathNotFound) IoErrorReport(taken, Site::current());
}

// Two host files that DOS takes for one of the run's files: the emulator shows one of
// them, perhaps not the one we would change. Refused as a file that may not be opened,
// before the first backup.
void StopAtTwins() {
    for (const std::string& file : RunFileNames()) {
        if (!TwinsOf(file).empty()) IoErrorReport(kAccessDenied, Site::current());
    }
}

// After a run cut off while it changed MAREAS.DAT or MSCAN.DAT, the backups are the
// only copy of the files as they were: new ones must not be made over them.
void StopAfterUnfinishedRun() {
    EarlierRunCheck earlier = CheckEarlierRun();
    if (earlier.found == EarlierRun::kNone) return;
    if (earlier.found == EarlierRun::kChangedNothing) {
        EraseRunMarker();
        return;
    }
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

void StartUp(const std::string& argument, ImportRun& run, RunFiles& files) {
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
    ReadTelegardConfig(files.configFile, defaults.configTgFile.str());
    Done();

    WriteText("   Gathering information from ");
    WriteWhite("FASTECHO.CFG");
    WriteText("...");
    OpenFastEchoConfig(files.fastEcho, defaults.fastEchoCfgFile.str());
    ReadHeader(files.fastEcho);
    if (AreaRecordsTooShort(files.fastEcho.header)) {
        // Kept short enough to end on the phase line it completes.
        WriteText(" area records too short: " + std::to_string(files.fastEcho.header.AreaRecSize.get()) + " bytes");
        NewLine();
        EndProgram(1);
    }
    ReadExtensionTables(files.fastEcho);
    Done();

    TakeRunLockOrStop();
    StopAfterUnfinishedRun();
    StopAtTwins();
    std::vector<BackupCopy> copies;
    CopyPhase("MAREAS.DAT", "MAREAS.BAK", copies, false);
    CopyPhase("MSCAN.DAT", "MSCAN.BAK", copies, true);

    NewLine();

    WriteText("   Checking for active nodes...");
    if (int32_t node = FirstActiveNode()) {
        WriteText(" Node ");
        WriteNumber(node);
        WriteText(" is active!");
        NewLine();
        WriteText("   Please run ZORVA only when all nodes are clear.");
        NewLine();
        NewLine();
        EndProgram(0);
    }
    Done();

    run.lockFile = CreateLockFile();

    WriteText("   Determining High QWK Index Number...");
    ReadMAreas(run);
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

namespace {

// The area limit: the areas appended so far get their scan bits, the lock goes.
[[noreturn]] void EndAtAreaLimit(const ImportRun& run) {
    DrawErrorHeading();
    WriteText("     You have reached the maximum number of messages bases specified in");
    NewLine();
    WriteText("     your system configuration's Message Area limits. Please resize your");
    NewLine();
    WriteText("     limits with the INDEX utility (run INDEX LIMITS for the help screen)");
    NewLine();
    WriteText("     and then rerun ZORVA.");
    NewLine();
    UpdateScanFlags(run);
    EraseRunMarker();
    EraseFile(run.lockFile);
    EndProgram(0);
}

}  // namespace

void RunZorva(int argc, char** argv) {
    StartProcess("zorva");
    InitConsole();
    SetProgramArguments(argc, argv);
    std::string argument = FirstArgument();
    if (argument == "/V" || argument == "/v") ShowCredits();

    ImportRun run;
    RunFiles files;
    StartUp(argument, run, files);

    GroupChoice choice = ChooseGroup(files.fastEcho);
    if (choice.answer == GroupAnswer::kLeave) {
        ClearScreen();
        EraseFile(run.lockFile);
        EndProgram(0);
    }
    run.importAll = choice.answer == GroupAnswer::kImportAll;
    run.chosenGroup = choice.group;
    run.defaults = defaults;
    run.mscanRecordSize = config.mscanrecsize.get();
    CreateRunMarker(MarkerOfThisRun("zorva", run.mscanRecordSize));

    if (!ImportAreas(run, files.fastEcho, files.networkFile, files.network)) EndAtAreaLimit(run);
    UpdateScanFlags(run);
    EraseRunMarker();
    run.endTime = TimeOfDaySeconds();
    EraseFile(run.lockFile);
    PrintSummary(run);
    CloseFile(defaultsFile);
    CloseFile(files.configFile);
    CloseFile(files.fastEcho.file);
    CloseFile(files.networkFile);
    EndProgram(0);
}
