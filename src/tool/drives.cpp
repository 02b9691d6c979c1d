// zorva-tool drives: the ZORVA_DRIVES value from a DOS emulator's configuration. The
// configuration is read by src/foreign; this file words what it found.
#include <algorithm>
#include <cstdlib>

#include "foreign/emulator_drives.h"
#include "foreign/emulator_reading.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "tool/commands.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

// The place goes in front of the text as "file:line: text". A line of 0 or less leaves the number
// out, and an empty file leaves out the whole prefix, so a line number is not shown without its
// file.
void PrintNote(const DriveNote& note) {
    std::string where = note.file;
    if (!where.empty() && note.line > 0) where += ":" + std::to_string(note.line);
    ToolMessage(where.empty() ? note.text : where + ": " + note.text);
}

// getenv gives null for a variable that is not set, and a std::string must not be built from null,
// so an unset variable becomes an empty string here. From then on unset and set to nothing look
// the same.
DrivesHost HostOfEnvironment() {
    DrivesHost host;
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    host.home = home != nullptr ? home : "";
    host.xdgConfigHome = xdg != nullptr ? xdg : "";
    host.currentDirectory = SysCurrentDirectory();
    return host;
}

// The emulator the named files configure; a plain DOSBox file goes with a DOSBox-X or
// dosbox-staging one. Returns an exit code other than kExitOk when they do not agree.
ToolExit KindOfFiles(const std::vector<std::string>& files, Emulator& kind) {
    // False until the first file has set kind. Whatever the caller put in kind is not compared
    // with a file: RunDrives passes kDosBox, and without this flag a single dosemu2 file would be
    // refused as disagreeing with it.
    bool known = false;
    for (const std::string& file : files) {
        // Asked before the file's content matters, so a missing file or a directory is named as
        // such and ends with kExitNoInput, not with the message about an unknown emulator.
        emulator_reading::PathKind pathKind = emulator_reading::KindOfPath(file);
        if (pathKind != emulator_reading::PathKind::kOther) {
            ToolMessage(
                "cannot read " + file + ": " +
                (pathKind == emulator_reading::PathKind::kMissing ? "no such file" : "a directory, not a file"));
            return kExitNoInput;
        }
        HostStatus status{};
        // The size is tested before ConfigurationKind is given the file. A status call that fails
        // refuses nothing here; such a file goes on to ConfigurationKind.
        if (SysPathStatus(file, status) == 0 && status.size > emulator_reading::kLargestConfiguration) {
            ToolMessage("cannot read " + file + ": " + std::to_string(status.size) +
                        " bytes, larger than any emulator's configuration (at most 64 MiB)");
            return kExitDataError;
        }
        Emulator k;
        if (!ConfigurationKind(file, k)) {
            ToolMessage("cannot tell which emulator " + file +
                        " configures (a DOSBox file has [autoexec], a dosemu2 file $_ settings)");
            return kExitDataError;
        }
        // A plain DOSBox kind gives way to a more specific one of its family, in either order.
        // DOSBox then DOSBox-X: kind is kDosBox, so it becomes DOSBox-X. DOSBox-X then DOSBox: the
        // first test fails, the second lets the plain file pass, and kind stays DOSBox-X. DOSBox-X
        // then dosbox-staging differ and neither is plain, so they are refused.
        bool bothDosBox = known && emulator_reading::IsDosBoxFamily(kind) && emulator_reading::IsDosBoxFamily(k);
        if (!known || (bothDosBox && kind == Emulator::kDosBox)) {
            kind = k;
        } else if (k != kind && !(bothDosBox && k == Emulator::kDosBox)) {
            ToolMessage(file + " configures " + EmulatorName(k) + ", the files before it " + EmulatorName(kind) +
                        "; name the files of one emulator");
            return kExitUsage;
        }
        known = true;
    }
    return kExitOk;
}

// What one set of configuration files gave: the map with its notes and files read, and the
// ZORVA_DRIVES value made from it. An empty value means the set maps no drive; RunDrives sorts the
// sets by that.
struct Found {
    Emulator emulator;
    DriveMap map;
    std::string value;
};

// The map as JSON: the value, each drive with where it was mounted, the notes and the
// files read.
Json DrivesJson(const Found& chosen, const std::vector<Found>& found) {
    // The drives and the value come from the chosen set alone, while the notes and files below are
    // gathered from every set that was read. A set that mapped nothing therefore still shows its
    // notes here.
    Json drives = Json::array(), notes = Json::array(), files = Json::array();
    for (const MappedDrive& d : chosen.map.drives)
        drives.push_back({{"letter", std::string(1, d.letter)},
                          {"hostDirectory", d.hostDirectory},
                          {"file", d.file},
                          {"line", d.line}});
    for (const Found& f : found) {
        // A note without a file or a line gets null for it, so a reader of the JSON need not know
        // that an empty name or a 0 stands for none.
        for (const DriveNote& n : f.map.notes)
            notes.push_back({{"file", n.file.empty() ? Json(nullptr) : Json(n.file)},
                             {"line", n.line > 0 ? Json(n.line) : Json(nullptr)},
                             {"text", n.text}});
        for (const std::string& file : f.map.filesRead) files.push_back(file);
    }
    return {{"zorvaDrives", chosen.value}, {"drives", drives}, {"notes", notes}, {"filesRead", files}};
}

}  // namespace

// Reads each set on its own, keeps those that map a drive and goes on only if they all give the
// same value. The result is printed after every check has passed, so a refused run prints no value
// that an eval could take up.
ToolExit RunDrives(const DrivesArguments& args) {
    SetFileAccess(FileAccess::kReadOnly);  // changes nothing, so it works where the user may only read
    DrivesHost host = HostOfEnvironment();
    std::vector<ConfigurationSet> sets;
    if (!args.files.empty()) {
        Emulator kind = Emulator::kDosBox;
        // Named files become one set of one emulator, so the disagreement tested further down can
        // arise only between default configurations.
        if (ToolExit code = KindOfFiles(args.files, kind); code != kExitOk) return code;
        sets.push_back({kind, args.files});
    } else {
        std::vector<DriveNote> notes;
        sets = DefaultConfigurations(host, notes);
        for (const DriveNote& note : notes) PrintNote(note);
        if (sets.empty()) {
            ToolMessage(
                "no configuration of DOSBox, DOSBox-X, dosbox-staging or dosemu2 found where they look "
                "for one; name it: zorva-tool drives FILE");
            return kExitNoInput;
        }
    }

    std::vector<Found> found;
    for (const ConfigurationSet& set : sets) {
        Found f{set.emulator, ReadDriveMap(set.emulator, set.files, host), ""};
        // The notes are passed along with the drives, so none of this map's notes are printed
        // before this call is done.
        f.value = ZorvaDrivesValue(f.map.drives, f.map.notes);
        for (const std::string& file : f.map.filesRead) {
            ToolMessage("read " + file + " (" + EmulatorName(set.emulator) + ")");
        }
        found.push_back(f);
    }
    // These pointers lead into found, so found must not grow from here on: a push_back could move
    // its elements and leave them dangling.
    std::vector<const Found*> mapping;
    for (const Found& f : found) {
        if (!f.value.empty()) mapping.push_back(&f);
    }
    // With an empty mapping, all_of is true without calling the lambda, so front() is not reached.
    // The empty case returns next, before front() is used again.
    bool agree =
        std::all_of(mapping.begin(), mapping.end(), [&](const Found* f) { return f->value == mapping.front()->value; });
    // No set mapped a drive, so the notes of all of them are printed: they can tell why nothing
    // was mapped.
    if (mapping.empty()) {
        for (const Found& f : found) {
            for (const DriveNote& note : f.map.notes) PrintNote(note);
        }
        ToolMessage("no drive is mapped by these files");
        return kExitDataError;
    }
    // Each differing value is shown with its emulator, so the user can see which one to name. The
    // notes are not printed in this case.
    if (!agree) {
        for (const Found* f : mapping) { ToolMessage(std::string(EmulatorName(f->emulator)) + " maps " + f->value); }
        ToolMessage(
            "the configurations of more than one emulator map drives; name the one you use: "
            "zorva-tool drives FILE...");
        return kExitUsage;
    }
    // Notes of sets that mapped nothing stay off standard error here; of those sets the user sees
    // just the "read" lines.
    for (const Found* f : mapping) {
        for (const DriveNote& note : f->map.notes) PrintNote(note);
    }
    // All values in mapping are equal by now, so the first stands for the others. The drives'
    // files and lines in the JSON are those of this first set.
    const std::string& value = mapping.front()->value;
    if (args.json) {
        PrintJson(DrivesJson(*mapping.front(), found));
        return kExitOk;
    }
    // Reached without --json only: when both flags are given, --json wins and --export has no
    // effect.
    Print((args.exportForm ? ExportLine(value) : value) + "\n");
    return kExitOk;
}

const char* const kDrivesHelp =
    "Prints the ZORVA_DRIVES value that maps drive letters the way your DOS emulator\n"
    "does, read from its configuration:\n"
    "  DOSBox, DOSBox-X, dosbox-staging: the mount lines of [autoexec], in order, up\n"
    "    to an exit (a second mount of a letter fails, as in the emulator, until\n"
    "    mount -u; DOSBox 0.74 mounts nothing from a line whose words a tab\n"
    "    separates); relative\n"
    "    paths from the current directory (run this where you start the emulator), with\n"
    "    -pr from the configuration file's directory; dosbox-staging's drives/<letter>.\n"
    "  dosemu2: the $_hdimage entries from C: (+0 is ~/.dosemu/drive_c, -N skips N\n"
    "    letters, relative names are under ~/.dosemu), then the lredir lines of\n"
    "    CONFIG.SYS, USERHOOK.SYS, AUTOEXEC.BAT and USERHOOK.BAT on that C: drive.\n"
    "Name the files in the order the emulator reads them. Without FILE it reads what\n"
    "each emulator reads by default (./dosbox.conf, ~/.dosbox/, ~/.config/dosbox/,\n"
    "~/.config/dosbox-x/, /etc/dosemu/dosemu.conf, ~/.dosemu/.dosemurc, ~/.dosemurc)\n"
    "and says on standard error which files it read.\n"
    "What cannot be mapped is named on standard error with its file and line and left\n"
    "out: images (imgmount, image files, /dev entries), overlays, mount -nl, lredir -n,\n"
    "%VAR% and ${...}, $_hostfs_drives, directories that do not exist, paths with \";\".\n"
    "Drives given on the emulator's command line (dosbox -c, dosemu -d) are not seen.\n"
    "Directories are printed with symbolic links resolved.\n"
    "  eval \"$(zorva-tool drives --export)\"";

void AddDrivesCommand(CLI::App& app, CommandRun& run) {
    // CLI11 keeps references to these fields and fills them while it parses, after this function
    // has returned. The shared pointer, copied into the callback and then into run, keeps them
    // alive until RunDrives has read them.
    auto args = std::make_shared<DrivesArguments>();
    CLI::App* cmd = app.add_subcommand(
        "drives", "Print the ZORVA_DRIVES value that maps the drives as your DOS emulator's configuration does");
    cmd->add_option("FILE", args->files, "the emulator's configuration files, in the order it reads them");
    cmd->add_flag("--export", args->exportForm, "print export ZORVA_DRIVES='...' for eval");
    AddJsonFlag(*cmd, args->json, "print the map, each drive's source and the notes as one JSON object");
    cmd->footer(std::string(kDrivesHelp) + "\n" +
                ExitCodesHelp({{kExitOk, "the map is printed"},
                               {kExitUsage, "usage, or the files of several emulators map drives differently"},
                               {kExitDataError, "the files map no drive, or a file is no emulator configuration"},
                               {kExitNoInput, "no configuration file found"},
                               {kExitIoError}}));
    // The callback only stores the work; nothing is read or printed during parsing. It holds run
    // by reference, so the caller's CommandRun must outlive the parsing.
    cmd->callback([&run, args] { run = [args] { return RunDrives(*args); }; });
}
