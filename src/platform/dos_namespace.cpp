// The DOS namespace on the host's file system: a DOS path is resolved in stages: the
// text is taken apart and folded (dos_path), placed on a drive or the host's tree, then
// found name by name as the emulator shows the host's entries.
#include "platform/dos_namespace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "platform/build_profile.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_operation.h"
#include "platform/syscalls.h"

namespace {

std::vector<std::string> HostNamesOf(const std::string& hostPath) {
    std::vector<std::string> names;
    if (hostPath.empty() || hostPath[0] != '/') { AppendNames(names, HostNames(SysCurrentDirectory())); }
    AppendNames(names, HostNames(hostPath));
    return names;
}

// The drive map, read once for each ZORVA_DRIVES text (a unit test that changes the
// variable gets the new map). Each drive comes once as written and once more with its
// links resolved, so that the host's current directory and the executable's path
// (both link-free) are found on it too.
const std::vector<DriveMapping>& Drives() {
    static bool read = false;
    static std::optional<std::string> readText;
    static std::vector<DriveMapping> drives;
    const char* now = std::getenv("ZORVA_DRIVES");
    std::optional<std::string> text = now != nullptr ? std::optional<std::string>(now) : std::nullopt;
    if (read && text == readText) return drives;
    read = true;
    readText = text;
    drives = text ? ParseDriveMap(*text) : std::vector<DriveMapping>{{'C', {}}};
    size_t written = drives.size();
    for (size_t k = 0; k < written; ++k) {
        std::string real = SysRealPath(HostForm(drives[k].hostNames, false));
        if (real.empty()) continue;
        DriveMapping resolved{drives[k].drive, HostNamesOf(real), drives[k].entry};
        if (resolved.hostNames != drives[k].hostNames) drives.push_back(resolved);
    }
    return drives;
}

const DriveMapping* DriveNamed(const std::vector<DriveMapping>& drives, char drive) {
    for (const DriveMapping& d : drives) {
        if (d.drive == drive) return &d;
    }
    return nullptr;
}

// A place: a drive and the names below its root; drive 0 is no drive at all.
struct Place {
    char drive = 0;
    std::vector<std::string> names;
};

// The place of a host path (drive 0: under no drive), its names as DOS shows them: in
// the DOS build a host name that DOS could not open is shown by its alias, as the
// emulator's CD and DIR show it, so that a path built on it can be opened again.
Place PlaceOfHost(const std::vector<DriveMapping>& drives, const std::vector<std::string>& hostNames) {
    Place place;
    if (!DriveOfHostNames(drives, hostNames, place.drive, place.names)) return {};
    if (kOs2Build) return place;
    std::vector<std::string> dir(hostNames.begin(), hostNames.end() - std::ptrdiff_t(place.names.size()));
    for (std::string& name : place.names) {
        std::string host = name;
        std::vector<std::string> entries;
        if (!IsDosName(name) && SysListDirectory(HostForm(dir, false), entries) == 0) {
            auto at = std::find(entries.begin(), entries.end(), name);
            if (at != entries.end()) name = DosNamesOfEntries(entries)[size_t(at - entries.begin())];
        }
        dir.push_back(host);
    }
    return place;
}

Place CurrentPlace(const std::vector<DriveMapping>& drives) {
    return PlaceOfHost(drives, HostNamesOf(SysCurrentDirectory()));
}

// Where a path text leads, textually, as DOS expands it. A path with no drive, from a
// current directory under no drive, leads nowhere (drive 0).
Place PlaceOf(const DosPath& path, const std::vector<DriveMapping>& drives) {
    Place place;
    // A path with its drive and root does not depend on the current directory.
    if (path.drive != 0 && path.rooted) {
        place.drive = path.drive;
    } else {
        Place here = CurrentPlace(drives);
        place.drive = path.drive != 0 ? path.drive : here.drive;
        if (!path.rooted && place.drive == here.drive) place.names = here.names;
    }
    AppendNames(place.names, path.names);
    return place;
}

std::string Below(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// How names below a directory are found: DOS paths as the emulator shows the host's
// entries, the program's own host paths in any letter case.
enum class Names { kDosView, kHost };

// The twins that stopped the last lookup (host paths), for a failure's message.
std::vector<std::string> lastTwins;

// The directories one question about many files has listed, each listed once.
struct Listing {
    std::string dir;
    int listed = 0;
    std::vector<std::string> entries;
};
using Listings = std::vector<Listing>;

int ListDirectory(const std::string& dir, std::vector<std::string>& entries, Listings* listings) {
    if (listings == nullptr) return SysListDirectory(dir, entries);
    for (const Listing& l : *listings)
        if (l.dir == dir) {
            entries = l.entries;
            return l.listed;
        }
    const int listed = SysListDirectory(dir, entries);
    listings->push_back({dir, listed, entries});
    return listed;
}

// Notes a refusal that names something: the note keeps a pointer to its text, so each
// text is kept for the rest of the run (there are few).
void NoteNamedRefusal(const std::string& refusal) {
    static std::set<std::string> texts;
    NoteRefusal(texts.insert(refusal).first->c_str());
}

// Finds one name in a host directory: 0 and the chosen entry, kAccessDenied with the
// twins or for a DOS device name, or kFileNotFound when nothing fits. A DOS path's name
// is looked up as DOS takes it (cut to 8.3 in the DOS build); one that is missing is
// kept as DOS takes it, in its letters' case, so that a file can be created under it.
int FindName(const std::string& dir, const std::string& name, Names names, std::string& chosen,
             std::vector<std::string>& twins, Listings* listings) {
    std::vector<std::string> entries;
    int listed = ListDirectory(dir, entries, listings);
    if (listed == -ENOENT || listed == -ENOTDIR) return kPathNotFound;
    const std::string taken = names == Names::kHost ? name : DosNameAsTaken(name, kOs2Build);
    // In a directory that is there, DOS opens the device by that name, never a file.
    if (names == Names::kDosView && !taken.empty() && IsDosDeviceName(taken)) {
        NoteNamedRefusal(UpperCaseText(taken.substr(0, taken.find('.'))) +
                         " is a DOS device name: DOS opens the device, never a file or directory by that name");
        return kAccessDenied;
    }
    chosen = taken;
    if (listed != 0) {
        // A directory we may not list still lets its exact names through.
        if (listed != -EACCES) return DosErrorOfHost(-listed, HostAccess::kReading);
        HostStatus status;
        return !taken.empty() && SysPathStatus(Below(dir, taken), status, false) == 0 ? 0 : kFileNotFound;
    }
    if (names == Names::kHost) return ChooseName(entries, name, chosen) ? 0 : kFileNotFound;
    NameChoice choice = ChooseDosName(entries, name, kOs2Build);
    if (!choice.twins.empty()) {
        for (const std::string& twin : choice.twins) twins.push_back(Below(dir, twin));
        NoteRefusal("two host files for one DOS name, which DOS shows as one (zorva-tool check names them)");
        return kAccessDenied;
    }
    if (choice.found) chosen = choice.chosen;
    return choice.found ? 0 : kFileNotFound;
}

// Finds names below a host directory, name by name. A last name that is missing is
// kept as DOS takes it (if DOS takes it for a name), so that a file can be created
// under it. 0 and the host path, or the DOS error; twins found on the way are error 5
// and are kept in lastTwins.
int FindNames(std::string dir, const std::vector<std::string>& names, Names kind, std::string& hostPath,
              Listings* listings = nullptr) {
    lastTwins.clear();
    for (size_t k = 0; k < names.size(); ++k) {
        bool last = k + 1 == names.size();
        std::string chosen;
        int error = FindName(dir, names[k], kind, chosen, lastTwins, listings);
        if (error == kFileNotFound) {
            if (!last) return kPathNotFound;
            if (chosen.empty()) return kFileNotFound;
        } else if (error != 0) {
            return error;
        }
        dir = Below(dir, chosen);
    }
    hostPath = dir;
    return 0;
}

// The DOS build's measure of a path (kDosPathTextLimit, kDosFullPathLimit): empty when
// DOS opens a path that long, else what is too long.
std::string LengthProblem(const std::string& dosPath, const DosPath& path, const Place& place) {
    if (kOs2Build) return std::string();
    const std::string text = dosPath.substr(0, dosPath.find('\0'));
    const size_t drive = path.drive != 0 ? 2 : 0;
    if (text.size() - drive > kDosPathTextLimit)
        return text + " is " + std::to_string(text.size()) + " characters long, more than the " +
               std::to_string(kDosPathTextLimit + drive) + " DOS takes";
    if (place.drive == 0) return std::string();
    std::vector<std::string> cut;
    for (const std::string& name : place.names) {
        const std::string taken = DosNameAsTaken(name, false);
        cut.push_back(taken.empty() ? name : taken);
    }
    // (DOS keeps no final separator in a full name.)
    const std::string full = DosForm(place.drive, cut, false);
    if (full.size() - 3 > kDosFullPathLimit)
        return full + " is " + std::to_string(full.size()) + " characters long in full, more than the " +
               std::to_string(kDosFullPathLimit + 3) + " DOS takes";
    return std::string();
}

// The host file a DOS path names, always under its drive's directory: 0 and the host
// path, or the DOS error.
int Resolve(const std::string& dosPath, std::string& hostPath, Listings* listings) {
    const std::vector<DriveMapping>& drives = Drives();
    const DosPath path = ParseDosPath(dosPath);
    Place place = PlaceOf(path, drives);
    const DriveMapping* drive = place.drive != 0 ? DriveNamed(drives, place.drive) : nullptr;
    lastTwins.clear();
    if (const std::string tooLong = LengthProblem(dosPath, path, place); !tooLong.empty()) {
        NoteNamedRefusal(tooLong);
        return kPathNotFound;
    }
    if (drive == nullptr) return kPathNotFound;
    return FindNames(HostForm(drive->hostNames, false), place.names, Names::kDosView, hostPath, listings);
}

}  // namespace

int ResolveDosPath(const std::string& dosPath, std::string& hostPath) { return Resolve(dosPath, hostPath, nullptr); }

// The same for the host path of one of the program's own files.
int ResolveHostPath(const std::string& path, std::string& hostPath) {
    return FindNames("/", HostNamesOf(path), Names::kHost, hostPath);
}

std::string FullPath(const std::string& dosPath) {
    DosPath path = ParseDosPath(dosPath);
    Place place = PlaceOf(path, Drives());
    if (place.drive == 0) return dosPath;
    std::string text = DosForm(place.drive, place.names, path.endsInSeparator);
    return kUpperCaseFullPath ? UpperCaseText(text) : text;
}

std::string DosPathOfHost(const std::string& hostPath) {
    bool endsInSeparator = !hostPath.empty() && hostPath.back() == '/';
    Place place = PlaceOfHost(Drives(), HostNamesOf(hostPath));
    if (place.drive == 0) return std::string();
    return DosForm(place.drive, place.names, endsInSeparator);
}

std::string DosPathOfBase(const std::string& hostPath, std::string& why) {
    why.clear();
    std::string dos = DosPathOfHost(hostPath);
    if (dos.empty()) {
        why = "lies under no mapped drive";
        return dos;
    }
    // A directory DOS takes for a device, in both builds (the base's own name is the
    // import's to judge).
    for (size_t at = dos.find('\\') + 1, end; (end = dos.find('\\', at)) != std::string::npos; at = end + 1) {
        if (const std::string name = dos.substr(at, end - at); IsDosDeviceName(name)) {
            why = "names the directory " + name + ", which DOS takes for a device: give the directory another name";
            return std::string();
        }
    }
    if (kOs2Build) return dos;
    // The base is no entry of its directory: its files are, as the name with an extension,
    // and what DOS shows of them is the name Telegard must open them by.
    const size_t cut = hostPath.find_last_of('/');
    const std::string dir = cut == 0 ? std::string("/") : hostPath.substr(0, cut), base = hostPath.substr(cut + 1);
    std::vector<std::string> entries, shown, stems;
    if (SysListDirectory(dir, entries) == 0) shown = DosNamesOfEntries(entries);
    std::string files;
    for (size_t k = 0; k < shown.size(); ++k) {
        const std::string& e = entries[k];
        if (e.size() <= base.size() + 1 || e[base.size()] != '.' || e.find('.', base.size() + 1) != std::string::npos ||
            !SameNameIgnoringCase(std::string_view(e).substr(0, base.size()), base))
            continue;
        const std::string stem = shown[k].substr(0, shown[k].find('.'));
        if (std::find(stems.begin(), stems.end(), stem) == stems.end()) stems.push_back(stem);
        files += (files.empty() ? "" : ", ") + shown[k];
    }
    if (stems.size() > 1) {
        why = "has files DOS shows under different names (" + files + "), so Telegard cannot open them as one base";
        return std::string();
    }
    dos = dos.substr(0, dos.find_last_of('\\') + 1) + (stems.empty() ? base : stems[0]);
    // Every name must be one DOS opens; the base's a name without an extension, as the
    // base name ends at its first dot.
    for (size_t at = dos.find('\\') + 1; at < dos.size();) {
        const size_t end = std::min(dos.find('\\', at), dos.size());
        const std::string name = dos.substr(at, end - at);
        if (!IsDosName(name) || (end == dos.size() && name.find('.') != std::string::npos)) {
            why = "names " + name + ", which DOS cannot open: give the " +
                  (end == dos.size() ? "base a name of at most 8 characters without a dot" : "directory a DOS name");
            return std::string();
        }
        at = end + 1;
    }
    return dos;
}

std::string HostPathOf(const std::string& dosPath) {
    std::string hostPath;
    return ResolveDosPath(dosPath, hostPath) == 0 ? hostPath : std::string();
}

std::vector<std::string> TwinsOf(const std::string& dosPath) {
    std::string hostPath;
    return ResolveDosPath(dosPath, hostPath) == kAccessDenied ? lastTwins : std::vector<std::string>();
}

size_t FirstWithTwins(const std::vector<std::string>& dosPaths, std::vector<std::string>& twins) {
    Listings listings;
    for (size_t k = 0; k < dosPaths.size(); ++k) {
        std::string hostPath;
        if (Resolve(dosPaths[k], hostPath, &listings) == kAccessDenied && !lastTwins.empty()) {
            twins = lastTwins;
            return k;
        }
    }
    twins.clear();
    return dosPaths.size();
}

std::string DosPathLengthProblem(const std::string& dosPath) {
    const DosPath path = ParseDosPath(dosPath);
    return LengthProblem(dosPath, path, PlaceOf(path, Drives()));
}

std::string NotFoundDetail(const std::string& dosPath) {
    if (std::string tooLong = DosPathLengthProblem(dosPath); !tooLong.empty()) return tooLong;
    const std::vector<DriveMapping>& drives = Drives();
    const char* map = std::getenv("ZORVA_DRIVES");
    const std::string setIt = "; set it as your DOS emulator mounts its drives: eval \"$(zorva-tool drives --export)\"";
    const Place place = PlaceOf(ParseDosPath(dosPath), drives);
    if (place.drive == 0)
        return "the current directory " + SysCurrentDirectory() + " lies under no drive of ZORVA_DRIVES" +
               (map == nullptr ? std::string(" (unset: drive C: is the host's /)") : " (" + std::string(map) + ")") +
               setIt;
    const DriveMapping* drive = DriveNamed(drives, place.drive);
    if (drive == nullptr) {
        if (map == nullptr)
            return std::string("drive ") + place.drive + ": does not exist: ZORVA_DRIVES is unset, so only drive C " +
                   "is mapped, on the host's /" + setIt;
        return std::string("drive ") + place.drive + ": is not mapped by ZORVA_DRIVES (" + map + ")" + setIt;
    }
    // The host path as far as its names are found, the rest as written.
    std::string dir = HostForm(drive->hostNames, false);
    size_t k = 0;
    for (; k < place.names.size(); ++k) {
        std::string found;
        if (FindNames(dir, {place.names[k]}, Names::kDosView, found) != 0) break;
        HostStatus status;
        if (SysPathStatus(found, status) != 0) break;
        dir = found;
    }
    for (; k < place.names.size(); ++k) dir = Below(dir, place.names[k]);
    std::string detail = "host path " + dir;
    if (map == nullptr) detail += "; ZORVA_DRIVES is unset, so drive C: is the host's /" + setIt;
    return detail;
}

bool DriveMapLeavesOut(const std::string& dosPath) {
    if (std::getenv("ZORVA_DRIVES") == nullptr) return true;
    const std::vector<DriveMapping>& drives = Drives();
    const Place place = PlaceOf(ParseDosPath(dosPath), drives);
    return place.drive == 0 || DriveNamed(drives, place.drive) == nullptr;
}

std::string DriveMapProblem() {
    const char* text = std::getenv("ZORVA_DRIVES");
    if (text == nullptr) return std::string();
    if (*text == '\0') return "ZORVA_DRIVES is set but empty (unset it for drive C on \"/\")";
    std::vector<DriveMapMistake> mistakes;
    std::vector<DriveMapping> drives = ParseDriveMap(text, &mistakes);
    auto problem = [](const std::string& entry, const std::string& what) {
        return "ZORVA_DRIVES entry \"" + entry + "\" " + what;
    };
    if (!mistakes.empty()) return problem(mistakes[0].entry, mistakes[0].problem);
    if (drives.empty()) return "ZORVA_DRIVES \"" + std::string(text) + "\" maps no drive";
    for (const DriveMapping& d : drives) {
        std::string dir = HostForm(d.hostNames, false);
        HostStatus status;
        if (int r = SysPathStatus(dir, status)) {
            return problem(d.entry, r == -ENOENT ? "names " + dir + ", which does not exist"
                                                 : "names " + dir + ", which cannot be reached: " + std::strerror(-r));
        }
        if (!status.isDirectory) return problem(d.entry, "names " + dir + ", which is not a directory");
    }
    return std::string();
}
