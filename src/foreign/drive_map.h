// A DOS emulator's drive map as its configuration readers build it: the emulator, where
// its relative names start, the drives mapped and the notes on what could not be.
#pragma once

#include <string>
#include <vector>

enum class Emulator { kDosBox, kDosBoxX, kDosBoxStaging, kDosemu };

// Where a configuration's relative names start.
struct DrivesHost {
    std::string home;                            // $HOME: "~", and dosemu2's ~/.dosemu
    std::string currentDirectory;                // where the emulator starts: its relative paths
    std::string xdgConfigHome;                   // $XDG_CONFIG_HOME; empty when unset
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
    std::vector<MappedDrive> drives;     // in letter order
    std::vector<DriveNote> notes;        // in the order met
    std::vector<std::string> filesRead;  // the configuration files, then dosemu2's DOS-side files
};
