// The drive map of a DOS emulator, read from its configuration as the emulator runs it.
#include "foreign/emulator_drives.h"

#include "foreign/emulator_reading.h"

using namespace emulator_reading;

// Turns configuration files into a drive map, and the map into text a shell can evaluate.
// ConfigurationKind settles which emulator a file belongs to. ReadDriveMap passes the files to the
// reader for that family, which fills a table of letters, and copies the mapped ones out.
// ZorvaDrivesValue joins those drives into one value, and ExportLine quotes it.
const char* EmulatorName(Emulator emulator) {
    switch (emulator) {
    case Emulator::kDosBox: return "DOSBox";
    case Emulator::kDosBoxX: return "DOSBox-X";
    case Emulator::kDosBoxStaging: return "dosbox-staging";
    case Emulator::kDosemu: return "dosemu2";
    }
    return "";
}

bool ConfigurationKind(const std::string& path, Emulator& kind) {
    std::string text, error;
    if (!ReadConfiguration(path, text, error)) return false;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    std::string name = LowerCaseText(path.substr(path.rfind('/') + 1));
    bool dosemu = false, dosbox = false, dosboxX = false, staging = false;
    for (const ListLine& line : ListLines(text)) {
        const std::string t(line.text);
        std::string name2, value;
        if (ParseDosemuSetting(t, name2, value) && name2.starts_with("_")) dosemu = true;
        if (t.starts_with("[") && Contains(t, "]")) dosbox = true;
        if (t.starts_with("#DOSBOX-X:") || (t.starts_with("#") && Contains(LowerCaseText(t), "dosbox-x")))
            dosboxX = true;
        if (t.starts_with("#") &&
            (Contains(LowerCaseText(t), "dosbox staging") || Contains(LowerCaseText(t), "dosbox-staging"))) {
            staging = true;
        }
    }
    if (name.starts_with("dosbox-x")) dosboxX = dosbox = true;
    if (name.starts_with("dosbox-staging")) staging = dosbox = true;
    if (Contains(name, "dosemu")) dosemu = true;
    // Signs of both families settle as little as none: a "[section]" line in dosemu.conf gives
    // false, and kind stays untouched.
    if (dosemu == dosbox) return false;
    if (dosemu) {
        kind = Emulator::kDosemu;
    } else if (dosboxX != staging) {
        // Exactly one mark decides here; a dosbox-x.conf with a comment naming dosbox-staging has
        // both and counts as plain DOSBox.
        kind = dosboxX ? Emulator::kDosBoxX : Emulator::kDosBoxStaging;
    } else {
        kind = Emulator::kDosBox;
    }
    return true;
}

DriveMap ReadDriveMap(Emulator emulator, const std::vector<std::string>& files, const DrivesHost& host) {
    DriveMap map;
    // run refers to map, so the readers' notes land there directly; the letters stay in run until
    // copied below.
    Run run{emulator, host, map, {}, "", 0};
    if (IsDosBoxFamily(emulator)) {
        ReadDosBox(run, files);
    } else {
        ReadDosemu(run, files);
    }
    for (size_t k = 0; k < run.letters.size(); ++k) {
        const Letter& l = run.letters[k];
        if (l.state == Letter::kMapped) map.drives.push_back({char('A' + k), l.directory, l.file, l.line});
    }
    return map;
}

std::string ZorvaDrivesValue(const std::vector<MappedDrive>& drives, std::vector<DriveNote>& notes) {
    std::string value;
    for (const MappedDrive& d : drives) {
        if (Contains(d.hostDirectory, ";")) {
            notes.push_back({d.file, d.line,
                             std::string(1, d.letter) + ": \"" + d.hostDirectory +
                                 "\" holds a \";\", which ZORVA_DRIVES cannot hold; left out"});
            continue;
        }
        // Tested on the value, not the position, so a first drive left out leaves no leading ";".
        if (!value.empty()) value += ';';
        value += std::string(1, d.letter) + "=" + d.hostDirectory;
    }
    return value;
}

std::string ExportLine(const std::string& value) {
    std::string line = "export ZORVA_DRIVES='";
    // Nothing can be escaped inside single quotes, so each one closes the string, adds \' and
    // reopens it.
    for (char c : value) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return line + "'";
}
