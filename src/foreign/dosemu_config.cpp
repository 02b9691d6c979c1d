// dosemu2 gives the $_hdimage entries letters from C:, then runs the lredir lines of
// the DOS side's start-up files on the C: drive.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "foreign/emulator_reading.h"
#include "platform/syscalls.h"

namespace emulator_reading {

namespace {

// A setting's value and the place it was read from; while set is false the value is the default
// and has no place in a file.
struct Setting {
    bool set = false;
    std::string value, file;
    int line = 0;
};

std::string DosemuDirectory(const DrivesHost& host) { return JoinPath(host.home, ".dosemu"); }

// One $_hdimage entry at `letter`; returns the letters it takes.
void HdimageEntry(Run& run, std::string entry, char& letter) {
    // letter is the next letter to give out and is moved on by each entry that uses one up; 'Z' +
    // 1 means that none is left.
    if (letter > 'Z') {
        run.Note("\"" + entry + "\" has no drive letter left after Z:; not mapped");
        return;
    }
    std::string drive = std::string(1, letter) + ":";
    // "-2" at C: moves on to E: and leaves C: and D: free for a later lredir. The size check
    // matters because all_of is true for an empty range, so a lone "-" would pass. With the limit
    // of 26 the sum is at most 'Z' + 26 = 116, which still fits a char.
    if (entry.size() > 1 && entry[0] == '-' &&
        std::all_of(entry.begin() + 1, entry.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        letter = char(letter + std::min(26, std::atoi(entry.c_str() + 1)));
        return;
    }
    if (entry.size() > 1 && entry[0] == '+' &&
        std::all_of(entry.begin() + 1, entry.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (entry == "+0") {
            std::string driveC = JoinPath(DosemuDirectory(run.host), "drive_c");
            if (run.host.home.empty()) {
                run.Note(drive + " +0 is ~/.dosemu/drive_c, but $HOME is not set; not mapped");
            } else {
                run.MapDirectory(letter, "+0 (" + driveC + ")", driveC, false);
            }
        } else {
            run.Note(drive + " " + entry + " is one of dosemu2's own drives; not mapped");
            run.Take(letter, "dosemu2's own drive");
        }
        ++letter;
        return;
    }
    // An entry that cannot be mapped still uses up its letter, so that the entries after it keep
    // the letters the emulator gives them.
    if (HoldsVariable(entry)) {
        run.Note(drive + " \"" + entry + "\" holds a variable; not mapped");
        run.Take(letter++, "a drive with a variable");
        return;
    }
    // A ":ro" or ":hdtype1" after the name is an option of the entry.
    size_t colon = entry.rfind(':');
    // Only the last option is cut: "dos:ro" becomes "dos". In "a:b/c" the "/" after the colon is
    // no letter or digit, so the name stays whole. The cast is needed because isalnum is undefined
    // for a negative char.
    if (colon != std::string::npos && colon > 0 &&
        std::all_of(entry.begin() + std::ptrdiff_t(colon) + 1, entry.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
        entry.resize(colon);
    }
    if (entry.starts_with("/dev/")) {
        run.Note(drive + " \"" + entry + "\" is a disk partition, not a directory; not mapped");
        run.Take(letter++, "a partition");
        return;
    }
    std::string path = entry;
    if (!run.ExpandHome(path)) {
        run.Take(letter++, "a drive under $HOME");
        return;
    }
    if (!path.starts_with("/")) path = JoinPath(DosemuDirectory(run.host), path);
    if (path.ends_with("/*") && path.find_first_of("*?[") == path.size() - 1) {
        // Every entry of the directory, in sorted order, as the glob gives them.
        std::string directory = path.substr(0, path.size() - 2);
        std::vector<std::string> names;
        if (SysListDirectory(directory, names) != 0) {
            run.Note(drive + " \"" + entry + "\": the directory cannot be read; not mapped");
            return;
        }
        // The order decides the letters: with D: next, the names "b" and "a" make "a" D: and "b"
        // E:. Names with a leading dot are passed over, as "*" does not match them in a glob; that
        // also drops "." and "..".
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (name[0] == '.') continue;
            if (letter > 'Z') break;
            run.MapDirectory(letter, JoinPath(directory, name), JoinPath(directory, name), true);
            ++letter;
        }
        return;
    }
    if (path.find_first_of("*?[") != std::string::npos) {
        run.Note(drive + " \"" + entry + "\" is a pattern whose drive count is not known here; this and the " +
                 "letters after it are not mapped");
        // One unknown count makes every later letter unknown, so the check at the top must turn
        // away all entries that follow.
        letter = 'Z' + 1;
        return;
    }
    run.MapDirectory(letter, entry, path, true);
    ++letter;
}

// A host path as lredir takes it: "/path", "~/path", "linux\fs\path", "\\linux\fs\path".
bool LredirHostPath(std::string written, std::string& path) {
    // The lower-case copy serves only to find the prefix; the rest is cut from the text as
    // written, because host names depend on letter case. "LINUX\FS\srv\Fido" gives "/srv/Fido",
    // "linux\fs" alone gives "/", and "linux\fsx" is refused.
    std::string lower = LowerCaseText(written);
    for (const char* prefix : {"\\\\linux\\fs", "linux\\fs"}) {
        if (lower.starts_with(prefix)) {
            std::string rest = written.substr(std::string_view(prefix).size());
            if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') return false;
            std::replace(rest.begin(), rest.end(), '\\', '/');
            path = rest.empty() ? "/" : rest;
            return true;
        }
    }
    if (!written.starts_with("/") && !IsHomeForm(written)) return false;
    path = written;
    return true;
}

// Reads all the options first and changes the map only afterwards, so an option that is not
// understood leaves the letters as they were. Removing is handled before -n and before the
// positional words, which are then ignored.
void Lredir(Run& run, const std::vector<std::string>& words) {
    std::vector<std::string> positional;
    std::string removed;
    bool removing = false, nextFree = false;
    for (size_t k = 1; k < words.size(); ++k) {
        const std::string& w = words[k];
        if (w.size() < 2 || w[0] != '-') {
            positional.push_back(w);
            continue;
        }
        // One word may hold several option letters. "C" takes the digits right after it, and "d"
        // takes the rest of the word or, if nothing is left, the next word: "-dE:" and "-d E:"
        // both remove E:.
        for (size_t j = 1; j < w.size(); ++j) {
            char c = w[j];
            if (c == 'f' || c == 'R') continue;
            if (c == 'C') {
                while (j + 1 < w.size() && w[j + 1] >= '0' && w[j + 1] <= '9') ++j;
            } else if (c == 'n') {
                nextFree = true;
            } else if (c == 'd') {
                removing = true;
                if (j + 1 < w.size()) {
                    removed = w.substr(j + 1);
                } else if (k + 1 < words.size()) {
                    removed = words[++k];
                }
                break;
            } else {
                run.Note("lredir option " + w + " is not understood; not mapped");
                return;
            }
        }
    }
    char letter = 0;
    if (removing) {
        if (ParseLetter(removed, false, letter)) {
            run.Free(letter);
        } else {
            run.Note("lredir -d " + removed + ": not a drive letter; not understood");
        }
        return;
    }
    if (nextFree) {
        run.Note("lredir -n takes the next free letter, which is not known here; not mapped");
        return;
    }
    if (positional.empty()) return;  // lists the redirections
    std::string path;
    if (positional.size() != 2 || !ParseLetter(positional[0], true, letter) || !LredirHostPath(positional[1], path)) {
        run.Note("this lredir form is not understood; not mapped");
        return;
    }
    std::string drive = std::string(1, letter) + ":";
    if (run.At(letter).state != Letter::kFree) {
        // The note has to be made before Take, while the letter still tells where its first drive
        // came from.
        run.Note(drive + " is already a drive (" + run.Where(run.At(letter)) +
                 "); which one the emulator keeps is not known here; " + drive + " left out");
        run.Take(letter, "two redirections");
        return;
    }
    if (!run.ExpandHome(path)) return;
    run.MapDirectory(letter, positional[1], path, false);
}

// The lredir lines of one DOS-side start-up file; `configSys` for CONFIG.SYS forms
// (only "INSTALL=" lines run programs).
void RunDosFile(Run& run, const std::string& file, bool configSys) {
    std::vector<std::string> lines;
    if (!ReadConfigLines(run, file, lines)) return;
    for (size_t n = 0; n < lines.size(); ++n) {
        run.line = int(n + 1);
        std::string t(TrimBlanks(lines[n]));
        // What follows the "=" is then read like a batch line: "INSTALL=lredir D: /srv" goes on as
        // "lredir D: /srv".
        if (configSys) {
            size_t equals = t.find('=');
            if (equals == std::string::npos) continue;
            std::string key = LowerCaseText(std::string(TrimBlanks(std::string_view(t).substr(0, equals))));
            if (key != "install" && key != "installhigh") continue;
            t = std::string(TrimBlanks(std::string_view(t).substr(equals + 1)));
        }
        while (!t.empty() && (t[0] == '@' || IsBlank(t[0]))) t.erase(0, 1);
        if (t.empty() || t[0] == ':') continue;
        std::vector<std::string> words = DosBoxWords(WithoutRedirection(t));
        if (words.empty()) continue;
        std::string command = CommandName(words[0]);
        // The loader's name is removed because Lredir reads its arguments from word 1 on. The size
        // check keeps words[0] valid after the erase.
        if ((command == "lh" || command == "loadhigh") && words.size() > 1) {
            words.erase(words.begin());
            command = CommandName(words[0]);
        }
        if (command == "lredir") {
            if (HoldsVariable(t)) {
                run.Note("lredir with a variable (\"" + t + "\"): its value is not known here; not mapped");
            } else {
                Lredir(run, words);
            }
        } else if (command == "if" || command == "for") {
            // Stops at the first match, so a line gets one note however many lredir words it
            // holds.
            for (const std::string& word : words) {
                if (CommandName(word) == "lredir") {
                    run.Note("an lredir inside \"" + command + "\" is not followed; not mapped");
                    break;
                }
            }
        }
    }
}

}  // namespace

// Works in three steps that must keep their order: find the setting, give its entries letters,
// then run the start-up files. An lredir can only see that a letter is in use, or free it, once
// the entries have theirs. Without a mapped C: the last step is left out.
void ReadDosemu(Run& run, const std::vector<std::string>& files) {
    // Used when no file sets $_hdimage: "+0" puts drive_c at C:, and "+1" takes D: without a
    // directory.
    Setting hdimage{false, "+0 +1", "", 0};
    for (const std::string& file : files) {
        std::vector<std::string> lines;
        if (!ReadConfigLines(run, file, lines)) continue;
        for (size_t n = 0; n < lines.size(); ++n) {
            run.line = int(n + 1);
            std::string name, value;
            if (!ParseDosemuSetting(lines[n], name, value)) continue;
            // A later line or file replaces the value together with its place, so the last setting
            // read wins.
            if (name == "_hdimage") hdimage = {true, value, file, int(n + 1)};
            if (name == "_hostfs_drives" && !TrimBlanks(value).empty()) {
                run.Note("$_hostfs_drives adds drives whose letters are not known here; not mapped");
            }
            if (name == "_lredir_paths") {
                run.Note("$_lredir_paths lists the host paths lredir may use; it maps no drive");
            }
        }
    }
    // Notes on the entries then point to the line that set the value, not to the last line read
    // above.
    run.file = hdimage.set ? hdimage.file : std::string("$_hdimage default \"+0 +1\"");
    run.line = hdimage.line;
    char letter = 'C';
    std::string entry;
    // Runs one step past the end, where a made-up blank closes the last entry. Empty entries are
    // skipped, so the ", " in "+0, /srv" separates only once.
    for (size_t k = 0; k <= hdimage.value.size(); ++k) {
        char c = k < hdimage.value.size() ? hdimage.value[k] : ' ';
        if (IsBlank(c) || c == ',') {
            if (!entry.empty()) HdimageEntry(run, entry, letter);
            entry.clear();
        } else {
            entry += c;
        }
    }

    // The DOS side runs its start-up files from C:.
    if (run.At('C').state != Letter::kMapped) return;
    // A copy, because an lredir line may free or take C: while the remaining start-up files must
    // still be looked up in the same directory.
    const std::string driveC = run.At('C').directory;
    // The order counts, since each file works on the letters the one before it left. The flag is
    // passed on as configSys, so only INSTALL lines of the two .SYS files are run.
    const std::pair<const char*, bool> startup[] = {
        {"CONFIG.SYS", true}, {"USERHOOK.SYS", true}, {"AUTOEXEC.BAT", false}, {"USERHOOK.BAT", false}};
    for (const auto& [name, configSys] : startup) {
        std::string path;
        // A start-up file that is not there is passed over without a note.
        if (FindEntry(driveC, name, path) && IsFile(path)) RunDosFile(run, path, configSys);
    }
}

}  // namespace emulator_reading
