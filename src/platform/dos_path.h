// The pure part of the DOS namespace: reading a DOS path text, folding "." and "..",
// the drive map text, the DOS and host forms of a place, and the choice among names
// that differ only in letter case. Nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/letters.h"

// A path text taken apart. Both "\" and "/" separate names, everywhere, as DOS reads
// them: "/TG/DATA/" is the root of the current drive like "\TG\DATA\". Empty names
// ("\\") are dropped. The text ends at a NUL byte, as a DOS name does.
struct DosPath {
    char drive = 0;                  // 'A'..'Z' when "X:" is written, otherwise 0
    bool rooted = false;             // starts at a root ("\TG", "C:\TG", "/TG")
    bool endsInSeparator = false;    // "C:\TG\"
    std::vector<std::string> names;  // as written, "." and ".." not yet folded
};
DosPath ParseDosPath(std::string_view text);

// The names of a host path text ("/" separates them; empty names dropped).
std::vector<std::string> HostNames(std::string_view text);

// Appends names to a place, folding "." and ".."; ".." at the root stays at the root.
void AppendNames(std::vector<std::string>& place, const std::vector<std::string>& names);

// One drive of the map: its letter and its host directory as names below "/".
struct DriveMapping {
    char drive;
    std::vector<std::string> hostNames;
    std::string entry = {};  // as written in the map, for messages
};
// An entry of a drive map text that maps nothing, and why.
struct DriveMapMistake {
    std::string entry;
    std::string problem;
};
// "C=/srv/bbs/c;D=/srv/fido". Letters in either case. An entry that is not one letter,
// "=" and an absolute host directory is left out, and so is a second entry for a letter
// already mapped; each such entry is added to mistakes when it is given. Empty entries
// (";;", a final ";") are no mistake: they name nothing. The result is in letter order.
std::vector<DriveMapping> ParseDriveMap(std::string_view text, std::vector<DriveMapMistake>* mistakes = nullptr);

// Finds the drive whose host directory holds the host place (the longest match, the
// first of equals); sets drive and the names below the drive's root. False when the
// place lies under no drive.
bool DriveOfHostNames(const std::vector<DriveMapping>& drives, const std::vector<std::string>& hostNames, char& drive,
                      std::vector<std::string>& rest);

// "C:\TG\DATA" (with a final "\" when asked, and always for the root "C:\").
std::string DosForm(char drive, const std::vector<std::string>& names, bool endsInSeparator);
// "/home/sysop/zorva" (or "/"), the final "/" as asked.
std::string HostForm(const std::vector<std::string>& names, bool endsInSeparator);
// True when two names are the same but for the letter case of a to z.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// Among a directory's entries, the one that a wanted name finds: the exact name first,
// then the first in sorted order that differs only in letter case. False when none.
bool ChooseName(const std::vector<std::string>& entries, std::string_view wanted, std::string& chosen);

// ---- Names as the emulator shows them ----
//
// DOSBox shows every host entry under a DOS name. A name that is already a DOS name is
// shown in capitals; any other (too long, blanks, a long extension, a leading dot) and
// the second of two entries that capitals make one get an alias: the first letters,
// "~" and a number, and the last extension. Numbers follow the order in which the host
// lists the directory, so a listing's order decides which twin keeps the plain name.

// The DOS name of each entry, in the order given (the host's listing order).
std::vector<std::string> DosNamesOfEntries(const std::vector<std::string>& entries);

// ---- Names as DOS takes them from a path ----
//
// DOS takes each name of a path as DOSBox 0.74 does before it looks it up: the name
// is cut at 8 characters and the extension (after the first dot) at 3, and a final
// dot means nothing ("TELEGARD-DATA" is TELEGARD, "NETWORK.DATA" is NETWORK.DAT,
// "TRAIL." is TRAIL). A name with a second dot ("A.B.C", "TRAIL..") or with nothing
// before its dot is none DOS can take: the path finds nothing. The letters keep their
// case here; names are compared without it.
std::string DosCutName(std::string_view name);
// The name a path's name stands for: cut as above (empty when DOS takes it for none),
// or with longNames (the OS/2 build) as written but for a final dot.
std::string DosNameAsTaken(std::string_view name, bool longNames);

// True for a name DOS takes for a device, never for a file: CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9 and CLOCK$, in any letter case, with or without an
// extension ("con.jhr", "NUL."). DOSBox itself knows fewer (CON, PRN, AUX, NUL, COM1,
// COM2, LPT1 as it comes); the others are devices on DOS with more ports and under
// other emulators, so a file by such a name is never one to rely on.
bool IsDosDeviceName(std::string_view name);

// The longest path DOS opens, as DOSBox 0.74 measures it: the text after the drive
// ("C:") at most 79 characters, and the full path after its root ("C:\"), its names
// as DOS takes them, at most 79 as well. So a path from the root is at most 81
// characters with its drive; one relative to the current directory at most 82 in full.
inline constexpr size_t kDosPathTextLimit = 79;
inline constexpr size_t kDosFullPathLimit = 79;

// True for a name DOS can open: 1 to 8 characters, optionally "." and 1 to 3 more, of
// the characters DOS allows in a name (letters of either case, digits, $#@()!%{}`~_-'&+^
// and a few code page 437 letters). No blanks, no wildcards.
bool IsDosName(std::string_view name);

// Which entry of a directory a name finds, as the emulator shows the directory:
// - the DOS build: the entry shown under the name as DOS takes it (DosCutName: any
//   letter case of a DOS name, or an alias); a name DOS takes for none finds nothing;
// - the OS/2 build (longNames): the entry of that name in any letter case, long or
//   not, or the one shown under that alias.
// In both, a final dot on either side means nothing: a host entry "trail." is found
// as TRAIL and as TRAIL., as DOSBox shows it.
// Two or more entries that the name fits (the same name in two letter cases, or an
// alias that is also a host name) are twins: none of them is chosen.
struct NameChoice {
    bool found = false;
    std::string chosen;
    std::vector<std::string> twins;  // two or more host names, in listing order
};
NameChoice ChooseDosName(const std::vector<std::string>& entries, std::string_view wanted, bool longNames);
