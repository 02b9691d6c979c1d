// Where each emulator looks for its configuration when it is started without one named.
#include <algorithm>

#include "foreign/emulator_drives.h"
#include "foreign/emulator_reading.h"
#include "platform/syscalls.h"

using namespace emulator_reading;

// Builds one set of files for each emulator that has any, in the order DOSBox, dosbox-staging,
// DOSBox-X, dosemu2. The dosbox.conf in the current directory is classified once at the start, and
// that result steers the first three searches. Paths are tested on the host before they are
// listed, and the order within a set is the order in which ReadDriveMap will read them.
std::vector<ConfigurationSet> DefaultConfigurations(const DrivesHost& host, std::vector<DriveNote>& notes) {
    auto existing = [](const std::string& path) { return IsFile(path); };
    const std::string& here = host.currentDirectory;
    const std::string local = JoinPath(here, "dosbox.conf");
    Emulator localKind = Emulator::kDosBox;
    // localKind means something only when hasLocal is true, so the tests below check hasLocal
    // first.
    bool hasLocal = existing(local) && ConfigurationKind(local, localKind) && IsDosBoxFamily(localKind);

    std::vector<ConfigurationSet> sets;
    auto add = [&](Emulator e, std::vector<std::string> files) {
        if (!files.empty()) sets.push_back({e, files});
    };

    // DOSBox: ./dosbox.conf, otherwise its own file in ~/.dosbox (named after its version).
    std::vector<std::string> dosbox;
    // A local file of another kind does not count here, and the search goes on in the home
    // directory.
    if (hasLocal && localKind == Emulator::kDosBox) {
        dosbox.push_back(local);
    } else if (!host.home.empty()) {
        std::string directory = JoinPath(host.home, ".dosbox");
        std::string preferred = JoinPath(directory, "dosbox-0.74-3.conf");
        if (existing(preferred)) {
            dosbox.push_back(preferred);
        } else {
            std::vector<std::string> names, found;
            SysListDirectory(directory, names);
            std::sort(names.begin(), names.end());
            for (const std::string& n : names) {
                // The names of the other two emulators also begin with "dosbox-", so they are
                // ruled out explicitly.
                if (n.starts_with("dosbox-") && n.ends_with(".conf") && !n.starts_with("dosbox-staging") &&
                    !n.starts_with("dosbox-x") && existing(JoinPath(directory, n))) {
                    found.push_back(JoinPath(directory, n));
                }
            }
            // One match is used; with several the list stays empty and the note asks the user to
            // choose, so no version is picked for them.
            if (found.size() == 1) dosbox = found;
            if (found.size() > 1) {
                notes.push_back({directory, 0,
                                 "holds a configuration for more than one DOSBox version; name the one "
                                 "you use: zorva-tool drives FILE"});
            }
        }
    }
    add(Emulator::kDosBox, dosbox);

    // dosbox-staging: its primary file, then ./dosbox.conf.
    std::vector<std::string> staging;
    if (!host.home.empty() || !host.xdgConfigHome.empty()) {
        std::vector<std::string> primaries;
        if (!host.xdgConfigHome.empty())
            primaries.push_back(JoinPath(host.xdgConfigHome, "dosbox/dosbox-staging.conf"));
        if (!host.home.empty()) {
            primaries.push_back(JoinPath(host.home, ".config/dosbox/dosbox-staging.conf"));
            primaries.push_back(JoinPath(host.home, ".dosbox/dosbox-staging.conf"));
        }
        for (const std::string& p : primaries) {
            // Only the first hit counts. With $XDG_CONFIG_HOME set to ~/.config the first two
            // paths are the same file, and stopping keeps it from being listed twice.
            if (existing(p)) {
                staging.push_back(p);
                break;
            }
        }
    }
    // A plain local file is added only behind a primary file, since alone it does not point to
    // dosbox-staging. It may then appear in both the DOSBox set and this one.
    if (hasLocal && (localKind == Emulator::kDosBoxStaging || (localKind == Emulator::kDosBox && !staging.empty()))) {
        staging.push_back(local);
    }
    add(Emulator::kDosBoxStaging, staging);

    // DOSBox-X: the first of ./dosbox-x.conf, ./dosbox.conf and its files in ~/.config/dosbox-x.
    std::vector<std::string> candidates = {JoinPath(here, "dosbox-x.conf")};
    if (hasLocal && localKind == Emulator::kDosBoxX) candidates.push_back(local);
    // With an empty home JoinPath would return a relative name, which would be looked up in the
    // current directory.
    if (!host.home.empty()) {
        std::string directory = JoinPath(host.home, ".config/dosbox-x");
        candidates.push_back(JoinPath(directory, "dosbox-x.conf"));
        candidates.push_back(JoinPath(directory, "dosbox.conf"));
        std::vector<std::string> names;
        SysListDirectory(directory, names);
        std::sort(names.begin(), names.end());
        // Walked backwards, so the name last in text order is tried first, after the fixed names
        // above.
        for (auto n = names.rbegin(); n != names.rend(); ++n) {
            if (n->starts_with("dosbox-x-") && n->ends_with(".conf")) candidates.push_back(JoinPath(directory, *n));
        }
    }
    for (const std::string& c : candidates) {
        if (existing(c)) {
            // One file makes the whole set here, unlike dosbox-staging, where the local file can
            // follow the primary.
            add(Emulator::kDosBoxX, {c});
            break;
        }
    }

    // dosemu2: the global dosemu.conf, then the user's own.
    std::vector<std::string> dosemu;
    std::string global = JoinPath(host.systemConfigDirectory, "dosemu/dosemu.conf");
    // The global file does not depend on $HOME and does not replace the user's: both are listed
    // when both exist.
    if (existing(global)) dosemu.push_back(global);
    if (!host.home.empty()) {
        // The file inside ~/.dosemu wins; ~/.dosemurc is tried only when that one is missing.
        for (const char* name : {".dosemu/.dosemurc", ".dosemurc"}) {
            if (existing(JoinPath(host.home, name))) {
                dosemu.push_back(JoinPath(host.home, name));
                break;
            }
        }
    }
    add(Emulator::kDosemu, dosemu);
    return sets;
}
