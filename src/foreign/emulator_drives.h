// The drive map of a DOS emulator, read from its configuration files the way the
// emulator builds it, and written as a ZORVA_DRIVES value. Nothing is guessed: a mount
// that cannot be expressed as "letter = host directory" comes back as a note naming
// the file and the line, and the letter is left out.
#pragma once

#include <string>
#include <vector>

enum class Emulator { kDosBox, kDosBoxX, kDosBoxStaging, kDosemu };

// "DOSBox", "DOSBox-X", "dosbox-staging", "dosemu2".
const char* EmulatorName(Emulator emulator);

// Where a configuration's relative names start.
struct DrivesHost {
    std::string home;                        // $HOME: "~", and dosemu2's ~/.dosemu
    std::string currentDirectory;            // where the emulator starts: its relative paths
    std::string xdgConfigHome;               // $XDG_CONFIG_HOME; empty when unset
    std::string systemConfigDirectory = "/etc";  // dosemu2's global dosemu/dosemu.conf
};

// A finding: about a line of a file, about a file as a whole (line 0), or general (no file).
struct DriveNote {
    std::string file;
    int line = 0;
    std::string text;
};

struct MappedDrive {
    char letter = 0;
    std::string hostDirectory;  // absolute, symbolic links resolved (as the current directory is)
    std::string file;           // where it was mounted
    int line = 0;
};

struct DriveMap {
    std::vector<MappedDrive> drives;      // in letter order
    std::vector<DriveNote> notes;         // in the order met
    std::vector<std::string> filesRead;   // the configuration files, then dosemu2's DOS-side files
};

// The emulator a configuration file belongs to, from its name and its content: a
// dosemu2 file has "$_name = value" lines, a DOSBox file "[section]" lines; the DOSBox
// kind comes from the name (dosbox-x*.conf, dosbox-staging*.conf) or the header the
// emulator writes, plain DOSBox otherwise. False when neither tells or it cannot be read.
bool ConfigurationKind(const std::string& path, Emulator& kind);

// The drive map the emulator builds from these files, read in this order. A file that
// cannot be read is a note.
DriveMap ReadDriveMap(Emulator emulator, const std::vector<std::string>& files, const DrivesHost& host);

// The files an emulator reads when started without naming one: those that exist, in
// the emulator's order. Only emulators with at least one file are listed.
struct ConfigurationSet {
    Emulator emulator;
    std::vector<std::string> files;
};
std::vector<ConfigurationSet> DefaultConfigurations(const DrivesHost& host, std::vector<DriveNote>& notes);

// "C=/srv/bbs/c;D=/srv/fido". A directory the value cannot hold (a name with ";",
// which separates drives) is left out with a note.
std::string ZorvaDrivesValue(const std::vector<MappedDrive>& drives, std::vector<DriveNote>& notes);

// "export ZORVA_DRIVES='<value>'" for a POSIX shell's eval; a "'" is written '\''.
std::string ExportLine(const std::string& value);
