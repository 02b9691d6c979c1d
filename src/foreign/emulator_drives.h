// The drive map of a DOS emulator, read from its configuration files the way the
// emulator builds it, and written as a ZORVA_DRIVES value. Nothing is guessed: a mount
// that cannot be expressed as "letter = host directory" comes back as a note naming
// the file and the line, and the letter is left out.
#pragma once

#include <string>
#include <vector>

#include "foreign/drive_map.h"

// "DOSBox", "DOSBox-X", "dosbox-staging", "dosemu2".
const char* EmulatorName(Emulator emulator);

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
