// zorva-tool drives: the ZORVA_DRIVES value from a DOS emulator's configuration.
//
// Each emulator is followed as its own source does it:
// - DOSBox, DOSBox-X, dosbox-staging run the [autoexec] lines in order. A mount of a
//   letter that is already mounted fails (the first one stays) until "mount -u" frees
//   it; an overlay makes a drive of two directories, which a map cannot say.
// - dosemu2 gives the $_hdimage entries letters from C:, then runs lredir lines of the
//   DOS side's start-up files on the C: drive.
#include "tool/drives.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/dos_path.h"
#include "platform/syscalls.h"
#include "tool/tool.h"

namespace {

// ---- text --------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Lower(std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return text;
}

std::string Trim(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    size_t end = text.size();
    while (end > start && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A variable the emulator's shell would put in: its value is not ours to know.
bool HoldsVariable(std::string_view text) { return Contains(text, "%") || Contains(text, "${"); }

// "Z:\MOUNT.COM" -> "mount": the command a word runs.
std::string CommandName(std::string_view word) {
    std::string name = Lower(std::string(word));
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    for (const char* extension : {".com", ".exe", ".bat"}) {
        if (EndsWith(name, extension)) name.resize(name.size() - 4);
    }
    return name;
}

// "c" or "C:" -> 'C'.
bool ParseLetter(std::string_view word, bool colonRequired, char& letter) {
    if (word.empty() || word.size() > 2 || (word.size() == 2 && word[1] != ':')) return false;
    if (colonRequired && word.size() != 2) return false;
    char c = word[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return false;
    letter = c;
    return true;
}

// ---- host files ----------------------------------------------------------------------

constexpr size_t kLargestConfiguration = 1 << 20;

bool ReadText(const std::string& path, std::string& text) {
    text.clear();
    HostStatus status{};
    if (SysPathStatus(path, status) != 0 || !status.isRegular) return false;
    int fd = SysOpen(path, O_RDONLY);
    if (fd < 0) return false;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        int64_t got = SysRead(fd, buffer, sizeof buffer);
        if (got < 0 || text.size() > kLargestConfiguration) {
            ok = false;
            break;
        }
        text.append(buffer, size_t(got));
        if (size_t(got) < sizeof buffer) break;
    }
    SysClose(fd);
    return ok;
}

enum class PathKind { kMissing, kDirectory, kOther };

PathKind KindOfPath(const std::string& path) {
    HostStatus status{};
    if (path.empty() || SysPathStatus(path, status) != 0) return PathKind::kMissing;
    return status.isDirectory ? PathKind::kDirectory : PathKind::kOther;
}

bool IsFile(const std::string& path) { return KindOfPath(path) == PathKind::kOther; }

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (StartsWith(name, "/") || directory.empty()) return name;
    return directory + (directory.back() == '/' ? "" : "/") + name;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsHomeForm(const std::string& path) { return path == "~" || StartsWith(path, "~/"); }

// The directory's host path with every link resolved, so that it matches the current
// directory as the host reports it.
std::string RealDirectory(const std::string& path) {
    std::string real = SysRealPath(path);
    return real.empty() ? path : real;
}

// The entry of `directory` that `wanted` names without regard to letter case.
bool FindEntry(const std::string& directory, const std::string& wanted, std::string& path) {
    std::vector<std::string> entries;
    std::string chosen;
    if (SysListDirectory(directory, entries) != 0 || !ChooseName(entries, wanted, chosen)) return false;
    path = JoinPath(directory, chosen);
    return true;
}

// An absolute path found name by name without regard to letter case; empty when a name
// is missing.
std::string FindIgnoringCase(const std::string& path) {
    std::vector<std::string> names;
    AppendNames(names, HostNames(path));
    std::string found = "/";
    for (const std::string& name : names) {
        std::string next;
        if (!FindEntry(found, name, next)) return std::string();
        found = next;
    }
    return found;
}

// ---- the drive table -----------------------------------------------------------------

struct Letter {
    enum State { kFree, kMapped, kTaken } state = kFree;
    std::string directory;  // kMapped
    std::string what;       // kTaken: what holds the letter, for later notes
    std::string file;
    int line = 0;
};

struct Run {
    Emulator emulator;
    const DrivesHost& host;
    DriveMap& map;
    std::array<Letter, 26> letters{};
    std::string file;  // the line being run
    int line = 0;

    Letter& At(char letter) { return letters[size_t(letter - 'A')]; }

    void Note(const std::string& text) { map.notes.push_back({file, line, text}); }

    std::string Where(const Letter& l) const {
        return l.line > 0 ? l.file + ":" + std::to_string(l.line) : l.file;
    }

    void Map(char letter, const std::string& directory) {
        At(letter) = {Letter::kMapped, RealDirectory(directory), "", file, line};
    }
    void Take(char letter, const std::string& what) { At(letter) = {Letter::kTaken, "", what, file, line}; }
    void Free(char letter) { At(letter) = {}; }

    // Says why a letter cannot be mounted again, or returns true when it is free.
    bool IsFree(char letter) {
        const Letter& l = At(letter);
        if (l.state == Letter::kFree) return true;
        std::string drive = std::string(1, letter) + ":";
        if (l.state == Letter::kMapped) {
            Note(drive + " is already mounted (" + Where(l) + "); the emulator keeps that mount");
        } else {
            Note(drive + " is already taken by " + l.what + " (" + Where(l) + "); not mapped");
        }
        return false;
    }

    // A host path as written, with "~" for $HOME; false (and a note) when $HOME is unknown.
    bool ExpandHome(std::string& path) {
        if (!IsHomeForm(path)) return true;
        if (host.home.empty()) {
            Note("\"" + path + "\" needs $HOME, which is not set; not mapped");
            return false;
        }
        path = host.home + path.substr(1);
        return true;
    }

    // Maps the letter to a directory that must exist; notes what the path is otherwise.
    // A file is an image (or, for DOSBox-X, an archive) that takes the letter when
    // `fileTakes` is set.
    void MapDirectory(char letter, const std::string& written, const std::string& path, bool fileTakes) {
        std::string drive = std::string(1, letter) + ":";
        switch (KindOfPath(path)) {
            case PathKind::kDirectory:
                Map(letter, path);
                return;
            case PathKind::kOther:
                Note(drive + " \"" + written + "\" is a file (an image), not a directory; not mapped");
                if (fileTakes) Take(letter, "an image");
                return;
            case PathKind::kMissing:
                Note(drive + " \"" + written + "\" does not exist; not mapped");
                return;
        }
    }
};

// ---- DOSBox, DOSBox-X, dosbox-staging --------------------------------------------------

struct AutoexecLine {
    std::string file;
    int line;
    std::string text;
};

// Words as DOSBox's command line splits them: blanks apart, "..." at the start of a
// word groups up to the next quote (the quotes removed).
std::vector<std::string> DosBoxWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, inQuote = false;
    for (char c : text) {
        if (inQuote) {
            if (c == '"') {
                inQuote = false;
                words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        } else if (inWord) {
            if (IsBlank(c)) {
                inWord = false;
                words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        } else if (c == '"') {
            inQuote = true;
        } else if (!IsBlank(c)) {
            word += c;
            inWord = true;
        }
    }
    if (inWord || inQuote) words.push_back(word);
    return words;
}

// The line without the shell's redirections: "> file", ">> file", "< file" go, and a
// pipe ends the command.
std::string WithoutRedirection(std::string_view text) {
    std::string kept;
    bool inQuote = false;
    for (size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c == '"') inQuote = !inQuote;
        if (!inQuote && c == '|') break;
        if (!inQuote && (c == '>' || c == '<')) {
            while (k < text.size() && (text[k] == '>' || text[k] == '<')) ++k;
            while (k < text.size() && IsBlank(text[k])) ++k;
            while (k < text.size() && !IsBlank(text[k])) ++k;
            kept += ' ';
            continue;
        }
        kept += c;
    }
    return kept;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* w) { return word == w; });
}

void DosBoxMount(Run& run, const std::vector<std::string>& words, const std::string& lastConfig) {
    std::vector<std::string> positional;
    std::string type = "dir", unmount;
    bool unmounting = false, relativeToConfig = false, nextFree = false;
    for (size_t k = 1; k < words.size(); ++k) {
        const std::string option = Lower(words[k]);
        if (option.empty() || option[0] != '-') {
            positional.push_back(words[k]);
        } else if (IsOneOf(option, {"-t", "-size", "-freesize", "-label", "-usecd", "-o", "-u"})) {
            if (k + 1 == words.size()) {
                run.Note("mount option " + words[k] + " has no value; not understood, not mapped");
                return;
            }
            const std::string& value = words[++k];
            if (option == "-t") type = Lower(value);
            if (option == "-u") {
                unmounting = true;
                unmount = value;
            }
        } else if (option == "-pr") {
            relativeToConfig = true;
        } else if (option == "-nl") {
            nextFree = true;
        } else if (IsOneOf(option, {"-ro", "-rw", "-q", "-nocachedir", "-aspi", "-ioctl", "-noioctl", "-ioctl_dx",
                                    "-ioctl_dio", "-ioctl_mci"})) {
        } else if (IsOneOf(option, {"-cd", "-examples"})) {
            return;  // lists, mounts nothing
        } else {
            run.Note("mount option " + words[k] + " is not understood; not mapped");
            return;
        }
    }
    char letter = 0;
    if (unmounting) {
        if (!ParseLetter(unmount, false, letter)) {
            run.Note("mount -u " + unmount + ": not a drive letter; not understood");
        } else if (letter == 'Z') {
            run.Note("Z: is the emulator's own drive and cannot be unmounted");
        } else {
            run.Free(letter);
        }
        return;
    }
    if (positional.size() < 2) return;  // lists the drives, or one drive
    if (!ParseLetter(positional[0], false, letter)) {
        run.Note("mount " + positional[0] + ": not a drive letter; not understood");
        return;
    }
    const std::string drive = std::string(1, letter) + ":";
    if (positional.size() > 2) {
        run.Note(drive + " the emulator uses \"" + positional[1] + "\" and ignores the words after it");
    }
    if (!IsOneOf(type, {"dir", "floppy", "cdrom", "overlay"})) {
        run.Note(drive + " mount -t " + type + " is not a directory mount; not mapped");
        return;
    }
    if (type == "overlay") {
        Letter& base = run.At(letter);
        if (base.state == Letter::kFree) {
            run.Note(drive + " overlay without a mounted base drive; the emulator refuses it");
        } else {
            run.Note(drive + " gets an overlay (\"" + positional[1] +
                     "\"): a drive of two directories cannot be mapped; " + drive + " left out");
            run.Take(letter, "an overlay");
        }
        return;
    }
    if (letter == 'Z') {
        run.Note("Z: is the emulator's own drive; the mount fails");
        return;
    }
    if (!run.IsFree(letter)) return;
    if (nextFree) {
        run.Note(drive + " mount -nl takes the next free letter when " + drive +
                 " is taken: which one is not known here; not mapped");
        return;
    }

    std::string path = positional[1];
    if (run.emulator == Emulator::kDosBoxX) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (Contains(path, ":")) {
            run.Note(drive + " \"" + path + "\" is an archive path (PhysFS); not mapped");
            run.Take(letter, "an archive");
            return;
        }
    }
    if (relativeToConfig && !StartsWith(path, "/")) path = JoinPath(DirectoryOf(lastConfig), path);
    std::string hostPath = JoinPath(run.host.currentDirectory, path);
    if (IsHomeForm(path)) {
        // DOSBox and DOSBox-X take "~" as $HOME only when no such name exists as written.
        bool expand = run.emulator == Emulator::kDosBoxStaging || KindOfPath(hostPath) == PathKind::kMissing;
        if (expand) {
            if (!run.ExpandHome(path)) return;
            hostPath = path;
        }
    }
    if (!StartsWith(path, "/")) {
        run.Note(drive + " \"" + positional[1] + "\" is relative: taken from the current directory " +
                 run.host.currentDirectory);
    }
    if (run.emulator == Emulator::kDosBoxStaging && KindOfPath(hostPath) == PathKind::kMissing) {
        std::string found = FindIgnoringCase(hostPath);
        if (!found.empty()) hostPath = found;
    }
    run.MapDirectory(letter, positional[1], hostPath, run.emulator == Emulator::kDosBoxX);
}

void DosBoxImageMount(Run& run, const std::vector<std::string>& words) {
    for (size_t k = 1; k < words.size(); ++k) {
        const std::string option = Lower(words[k]);
        if (!option.empty() && option[0] == '-') {
            bool takesValue = IsOneOf(option, {"-t", "-fs", "-size", "-ide", "-o", "-label", "-chs", "-u"});
            if (option == "-u" && k + 1 < words.size()) {
                char letter = 0;
                if (ParseLetter(words[k + 1], false, letter) && letter != 'Z') run.Free(letter);
                return;
            }
            if (takesValue) ++k;
            continue;
        }
        char letter = 0;
        if (ParseLetter(words[k], false, letter)) {
            run.Note(std::string(1, letter) + ": imgmount of an image maps no host directory; not mapped");
            if (letter != 'Z' && run.At(letter).state == Letter::kFree) run.Take(letter, "an image");
        }
        return;  // a number: a BIOS disk, no drive letter
    }
}

void RunDosBoxLine(Run& run, const AutoexecLine& line, const std::string& lastConfig) {
    run.file = line.file;
    run.line = line.line;
    std::string text = line.text;
    size_t start = 0;
    while (start < text.size() && (text[start] == '@' || IsBlank(text[start]))) ++start;
    std::vector<std::string> words = DosBoxWords(WithoutRedirection(std::string_view(text).substr(start)));
    if (words.empty()) return;
    std::string command = CommandName(words[0]);
    bool mounts = command == "mount" || command == "imgmount";
    if (!mounts) {
        if (command == "if" || command == "for") {
            for (const std::string& word : words) {
                std::string inner = CommandName(word);
                if (inner == "mount" || inner == "imgmount") {
                    run.Note("a " + inner + " inside \"" + command + "\" is not followed; not mapped");
                    return;
                }
            }
        }
        return;
    }
    if (HoldsVariable(text)) {
        run.Note(command + " with a variable (\"" + Trim(text) + "\"): its value is not known here; not mapped");
        char letter = 0;
        if (words.size() > 1 && ParseLetter(words[1], false, letter) && letter != 'Z' &&
            run.At(letter).state == Letter::kFree) {
            run.Take(letter, "a mount with a variable");
        }
        return;
    }
    if (command == "mount") {
        DosBoxMount(run, words, lastConfig);
    } else {
        DosBoxImageMount(run, words);
    }
}

bool IsFalse(const std::string& value) { return IsOneOf(Lower(value), {"false", "off", "0", "no", "disabled"}); }

// The lines of one configuration file, noted as read (and as the file of what follows);
// false, with a note, when it cannot be read.
bool ReadConfigLines(Run& run, const std::string& file, std::vector<std::string>& lines) {
    std::string text;
    if (!ReadText(file, text)) {
        run.map.notes.push_back({file, 0, "cannot be read"});
        return false;
    }
    run.map.filesRead.push_back(file);
    run.file = file;
    lines = SplitLines(text);
    return true;
}

void ReadDosBox(Run& run, const std::vector<std::string>& files) {
    std::vector<std::vector<AutoexecLine>> sections;  // one per file that has [autoexec]
    bool overwrite = false, automount = true;
    for (const std::string& file : files) {
        std::vector<std::string> lines;
        if (!ReadConfigLines(run, file, lines)) continue;
        std::string section;
        bool hasAutoexec = false;
        std::vector<AutoexecLine> own;
        for (size_t n = 0; n < lines.size(); ++n) {
            std::string t = Trim(lines[n]);
            if (t.empty()) continue;
            if (run.emulator == Emulator::kDosBoxX && StartsWith(t, "#DOSBOX-X:")) continue;  // a setting
            if (t[0] == '#' || (t[0] == '%' && run.emulator != Emulator::kDosBoxX)) continue;
            if (t[0] == '[') {
                size_t close = t.find(']');
                if (close == std::string::npos) continue;
                section = Lower(t.substr(1, close - 1));
                if (section == "autoexec") hasAutoexec = true;
                continue;
            }
            if (section == "autoexec") {
                own.push_back({file, int(n + 1), t});
            } else if (section == "dosbox") {
                size_t equals = t.find('=');
                if (equals == std::string::npos) continue;
                std::string key = Lower(Trim(std::string_view(t).substr(0, equals)));
                std::string value = Trim(std::string_view(t).substr(equals + 1));
                if (key == "autoexec_section") overwrite = Lower(value) == "overwrite";
                if (key == "automount") automount = !IsFalse(value);
            }
        }
        if (hasAutoexec) sections.push_back(own);
    }
    run.At('Z') = {Letter::kTaken, "", "the emulator's own drive", "", 0};

    if (run.emulator == Emulator::kDosBoxStaging && automount) {
        // dosbox-staging mounts drives/<letter> of its current directory before [autoexec].
        std::string drives = JoinPath(run.host.currentDirectory, "drives");
        for (char c = 'a'; c <= 'y'; ++c) {
            std::string directory = drives + "/" + std::string(1, c);
            if (KindOfPath(directory) != PathKind::kDirectory) continue;
            char letter = char(c - 'a' + 'A');
            run.file = directory;
            run.line = 0;
            if (KindOfPath(directory + ".conf") != PathKind::kMissing) {
                run.Note(std::string(1, letter) + ": automount settings in " + directory +
                         ".conf are not read; not mapped");
                run.Take(letter, "an automount");
            } else {
                run.Map(letter, directory);
            }
        }
    }

    std::vector<AutoexecLine> autoexec;
    if (run.emulator == Emulator::kDosBoxStaging && overwrite) {
        if (!sections.empty()) autoexec = sections.back();
    } else {
        for (const auto& s : sections) autoexec.insert(autoexec.end(), s.begin(), s.end());
    }
    const std::string lastConfig = run.map.filesRead.empty() ? std::string() : run.map.filesRead.back();
    for (const AutoexecLine& line : autoexec) RunDosBoxLine(run, line, lastConfig);
}

// ---- dosemu2 -------------------------------------------------------------------------

struct Setting {
    bool set = false;
    std::string value, file;
    int line = 0;
};

// "$_name = "value"  # comment" -> name "_name", value "value".
bool ParseDosemuSetting(const std::string& raw, std::string& name, std::string& value) {
    std::string t = Trim(raw);
    if (t.size() < 3 || t[0] != '$') return false;
    size_t k = 1;
    while (k < t.size() && (std::isalnum(static_cast<unsigned char>(t[k])) || t[k] == '_')) ++k;
    name = t.substr(1, k - 1);
    while (k < t.size() && IsBlank(t[k])) ++k;
    if (name.empty() || k == t.size() || t[k] != '=') return false;
    std::string rest = Trim(std::string_view(t).substr(k + 1));
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
        size_t close = rest.find(rest[0], 1);
        value = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        size_t hash = rest.find('#');
        value = Trim(std::string_view(rest).substr(0, hash));
    }
    return true;
}

std::string DosemuDirectory(const DrivesHost& host) { return JoinPath(host.home, ".dosemu"); }

// One $_hdimage entry at `letter`; returns the letters it takes.
void HdimageEntry(Run& run, std::string entry, char& letter) {
    if (letter > 'Z') {
        run.Note("\"" + entry + "\" has no drive letter left after Z:; not mapped");
        return;
    }
    std::string drive = std::string(1, letter) + ":";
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
    if (HoldsVariable(entry)) {
        run.Note(drive + " \"" + entry + "\" holds a variable; not mapped");
        run.Take(letter++, "a drive with a variable");
        return;
    }
    // A ":ro" or ":hdtype1" after the name is an option of the entry.
    size_t colon = entry.rfind(':');
    if (colon != std::string::npos && colon > 0 &&
        std::all_of(entry.begin() + std::ptrdiff_t(colon) + 1, entry.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
        entry.resize(colon);
    }
    if (StartsWith(entry, "/dev/")) {
        run.Note(drive + " \"" + entry + "\" is a disk partition, not a directory; not mapped");
        run.Take(letter++, "a partition");
        return;
    }
    std::string path = entry;
    if (!run.ExpandHome(path)) {
        run.Take(letter++, "a drive under $HOME");
        return;
    }
    if (!StartsWith(path, "/")) path = JoinPath(DosemuDirectory(run.host), path);
    if (EndsWith(path, "/*") && path.find_first_of("*?[") == path.size() - 1) {
        // Every entry of the directory, in sorted order, as the glob gives them.
        std::string directory = path.substr(0, path.size() - 2);
        std::vector<std::string> names;
        if (SysListDirectory(directory, names) != 0) {
            run.Note(drive + " \"" + entry + "\": the directory cannot be read; not mapped");
            return;
        }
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
        letter = 'Z' + 1;
        return;
    }
    run.MapDirectory(letter, entry, path, true);
    ++letter;
}

// A host path as lredir takes it: "/path", "~/path", "linux\fs\path", "\\linux\fs\path".
bool LredirHostPath(std::string written, std::string& path) {
    std::string lower = Lower(written);
    for (const char* prefix : {"\\\\linux\\fs", "linux\\fs"}) {
        if (StartsWith(lower, prefix)) {
            std::string rest = written.substr(std::string_view(prefix).size());
            if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') return false;
            std::replace(rest.begin(), rest.end(), '\\', '/');
            path = rest.empty() ? "/" : rest;
            return true;
        }
    }
    if (!StartsWith(written, "/") && !IsHomeForm(written)) return false;
    path = written;
    return true;
}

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
        std::string t = Trim(lines[n]);
        if (configSys) {
            size_t equals = t.find('=');
            if (equals == std::string::npos) continue;
            std::string key = Lower(Trim(std::string_view(t).substr(0, equals)));
            if (key != "install" && key != "installhigh") continue;
            t = Trim(std::string_view(t).substr(equals + 1));
        }
        while (!t.empty() && (t[0] == '@' || IsBlank(t[0]))) t.erase(0, 1);
        if (t.empty() || t[0] == ':') continue;
        std::vector<std::string> words = DosBoxWords(WithoutRedirection(t));
        if (words.empty()) continue;
        std::string command = CommandName(words[0]);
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
            for (const std::string& word : words) {
                if (CommandName(word) == "lredir") {
                    run.Note("an lredir inside \"" + command + "\" is not followed; not mapped");
                    break;
                }
            }
        }
    }
}

void ReadDosemu(Run& run, const std::vector<std::string>& files) {
    Setting hdimage{false, "+0 +1", "", 0};
    for (const std::string& file : files) {
        std::vector<std::string> lines;
        if (!ReadConfigLines(run, file, lines)) continue;
        for (size_t n = 0; n < lines.size(); ++n) {
            run.line = int(n + 1);
            std::string name, value;
            if (!ParseDosemuSetting(lines[n], name, value)) continue;
            if (name == "_hdimage") hdimage = {true, value, file, int(n + 1)};
            if (name == "_hostfs_drives" && !Trim(value).empty()) {
                run.Note("$_hostfs_drives adds drives whose letters are not known here; not mapped");
            }
            if (name == "_lredir_paths") {
                run.Note("$_lredir_paths lists the host paths lredir may use; it maps no drive");
            }
        }
    }
    run.file = hdimage.set ? hdimage.file : std::string("$_hdimage default \"+0 +1\"");
    run.line = hdimage.line;
    char letter = 'C';
    std::string entry;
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
    const std::string driveC = run.At('C').directory;
    const std::pair<const char*, bool> startup[] = {
        {"CONFIG.SYS", true}, {"USERHOOK.SYS", true}, {"AUTOEXEC.BAT", false}, {"USERHOOK.BAT", false}};
    for (const auto& [name, configSys] : startup) {
        std::string path;
        if (FindEntry(driveC, name, path) && IsFile(path)) RunDosFile(run, path, configSys);
    }
}

bool IsDosBoxFamily(Emulator e) { return e != Emulator::kDosemu; }

}  // namespace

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
    std::string text;
    if (!ReadText(path, text)) return false;
    std::string name = Lower(path.substr(path.rfind('/') + 1));
    bool dosemu = false, dosbox = false, dosboxX = false, staging = false;
    for (const std::string& raw : SplitLines(text)) {
        std::string t = Trim(raw);
        std::string name2, value;
        if (ParseDosemuSetting(t, name2, value) && StartsWith(name2, "_")) dosemu = true;
        if (StartsWith(t, "[") && Contains(t, "]")) dosbox = true;
        if (StartsWith(t, "#DOSBOX-X:") || (StartsWith(t, "#") && Contains(Lower(t), "dosbox-x"))) dosboxX = true;
        if (StartsWith(t, "#") && (Contains(Lower(t), "dosbox staging") || Contains(Lower(t), "dosbox-staging"))) {
            staging = true;
        }
    }
    if (StartsWith(name, "dosbox-x")) dosboxX = dosbox = true;
    if (StartsWith(name, "dosbox-staging")) staging = dosbox = true;
    if (Contains(name, "dosemu")) dosemu = true;
    if (dosemu == dosbox) return false;
    if (dosemu) {
        kind = Emulator::kDosemu;
    } else if (dosboxX != staging) {
        kind = dosboxX ? Emulator::kDosBoxX : Emulator::kDosBoxStaging;
    } else {
        kind = Emulator::kDosBox;
    }
    return true;
}

DriveMap ReadDriveMap(Emulator emulator, const std::vector<std::string>& files, const DrivesHost& host) {
    DriveMap map;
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

std::vector<ConfigurationSet> DefaultConfigurations(const DrivesHost& host, std::vector<DriveNote>& notes) {
    auto existing = [](const std::string& path) { return IsFile(path); };
    const std::string& here = host.currentDirectory;
    const std::string local = JoinPath(here, "dosbox.conf");
    Emulator localKind = Emulator::kDosBox;
    bool hasLocal = existing(local) && ConfigurationKind(local, localKind) && IsDosBoxFamily(localKind);

    std::vector<ConfigurationSet> sets;
    auto add = [&](Emulator e, std::vector<std::string> files) {
        if (!files.empty()) sets.push_back({e, files});
    };

    // DOSBox: ./dosbox.conf, otherwise its own file in ~/.dosbox (named after its version).
    std::vector<std::string> dosbox;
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
                if (StartsWith(n, "dosbox-") && EndsWith(n, ".conf") && !StartsWith(n, "dosbox-staging") &&
                    !StartsWith(n, "dosbox-x") && existing(JoinPath(directory, n))) {
                    found.push_back(JoinPath(directory, n));
                }
            }
            if (found.size() == 1) dosbox = found;
            if (found.size() > 1) {
                notes.push_back({directory, 0, "holds a configuration for more than one DOSBox version; name the one "
                                               "you use: zorva-tool drives FILE"});
            }
        }
    }
    add(Emulator::kDosBox, dosbox);

    // dosbox-staging: its primary file, then ./dosbox.conf.
    std::vector<std::string> staging;
    if (!host.home.empty() || !host.xdgConfigHome.empty()) {
        std::vector<std::string> primaries;
        if (!host.xdgConfigHome.empty()) primaries.push_back(JoinPath(host.xdgConfigHome, "dosbox/dosbox-staging.conf"));
        if (!host.home.empty()) {
            primaries.push_back(JoinPath(host.home, ".config/dosbox/dosbox-staging.conf"));
            primaries.push_back(JoinPath(host.home, ".dosbox/dosbox-staging.conf"));
        }
        for (const std::string& p : primaries) {
            if (existing(p)) {
                staging.push_back(p);
                break;
            }
        }
    }
    if (hasLocal && (localKind == Emulator::kDosBoxStaging || (localKind == Emulator::kDosBox && !staging.empty()))) {
        staging.push_back(local);
    }
    add(Emulator::kDosBoxStaging, staging);

    // DOSBox-X: the first of ./dosbox-x.conf, ./dosbox.conf and its files in ~/.config/dosbox-x.
    std::vector<std::string> candidates = {JoinPath(here, "dosbox-x.conf")};
    if (hasLocal && localKind == Emulator::kDosBoxX) candidates.push_back(local);
    if (!host.home.empty()) {
        std::string directory = JoinPath(host.home, ".config/dosbox-x");
        candidates.push_back(JoinPath(directory, "dosbox-x.conf"));
        candidates.push_back(JoinPath(directory, "dosbox.conf"));
        std::vector<std::string> names;
        SysListDirectory(directory, names);
        std::sort(names.begin(), names.end());
        for (auto n = names.rbegin(); n != names.rend(); ++n) {
            if (StartsWith(*n, "dosbox-x-") && EndsWith(*n, ".conf")) candidates.push_back(JoinPath(directory, *n));
        }
    }
    for (const std::string& c : candidates) {
        if (existing(c)) {
            add(Emulator::kDosBoxX, {c});
            break;
        }
    }

    // dosemu2: the global dosemu.conf, then the user's own.
    std::vector<std::string> dosemu;
    std::string global = JoinPath(host.systemConfigDirectory, "dosemu/dosemu.conf");
    if (existing(global)) dosemu.push_back(global);
    if (!host.home.empty()) {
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

std::string ZorvaDrivesValue(const std::vector<MappedDrive>& drives, std::vector<DriveNote>& notes) {
    std::string value;
    for (const MappedDrive& d : drives) {
        if (Contains(d.hostDirectory, ";")) {
            notes.push_back({d.file, d.line,
                             std::string(1, d.letter) + ": \"" + d.hostDirectory +
                                 "\" holds a \";\", which ZORVA_DRIVES cannot hold; left out"});
            continue;
        }
        if (!value.empty()) value += ';';
        value += std::string(1, d.letter) + "=" + d.hostDirectory;
    }
    return value;
}

std::string ExportLine(const std::string& value) {
    std::string line = "export ZORVA_DRIVES='";
    for (char c : value) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return line + "'";
}

// ---- the command ----------------------------------------------------------------------

namespace {

void PrintNote(const DriveNote& note) {
    std::string where = note.file;
    if (!where.empty() && note.line > 0) where += ":" + std::to_string(note.line);
    ToolMessage(where.empty() ? note.text : where + ": " + note.text);
}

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
int KindOfFiles(const std::vector<std::string>& files, Emulator& kind) {
    bool known = false;
    for (const std::string& file : files) {
        PathKind pathKind = KindOfPath(file);
        if (pathKind != PathKind::kOther) {
            ToolMessage("cannot read " + file + ": " +
                        (pathKind == PathKind::kMissing ? "no such file" : "a directory, not a file"));
            return kExitNoInput;
        }
        Emulator k;
        if (!ConfigurationKind(file, k)) {
            ToolMessage("cannot tell which emulator " + file +
                        " configures (a DOSBox file has [autoexec], a dosemu2 file $_ settings)");
            return kExitDataError;
        }
        bool bothDosBox = known && IsDosBoxFamily(kind) && IsDosBoxFamily(k);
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

}  // namespace

int RunDrives(const DrivesArguments& args) {
    DrivesHost host = HostOfEnvironment();
    std::vector<ConfigurationSet> sets;
    if (!args.files.empty()) {
        Emulator kind = Emulator::kDosBox;
        if (int code = KindOfFiles(args.files, kind); code != kExitOk) return code;
        sets.push_back({kind, args.files});
    } else {
        std::vector<DriveNote> notes;
        sets = DefaultConfigurations(host, notes);
        for (const DriveNote& note : notes) PrintNote(note);
        if (sets.empty()) {
            ToolMessage("no configuration of DOSBox, DOSBox-X, dosbox-staging or dosemu2 found where they look "
                        "for one; name it: zorva-tool drives FILE");
            return kExitNoInput;
        }
    }

    struct Found {
        Emulator emulator;
        DriveMap map;
        std::string value;
    };
    std::vector<Found> found;
    for (const ConfigurationSet& set : sets) {
        Found f{set.emulator, ReadDriveMap(set.emulator, set.files, host), ""};
        f.value = ZorvaDrivesValue(f.map.drives, f.map.notes);
        for (const std::string& file : f.map.filesRead) {
            ToolMessage("read " + file + " (" + EmulatorName(set.emulator) + ")");
        }
        found.push_back(f);
    }
    std::vector<const Found*> mapping;
    for (const Found& f : found) {
        if (!f.value.empty()) mapping.push_back(&f);
    }
    bool agree = std::all_of(mapping.begin(), mapping.end(),
                             [&](const Found* f) { return f->value == mapping.front()->value; });
    if (mapping.empty()) {
        for (const Found& f : found) {
            for (const DriveNote& note : f.map.notes) PrintNote(note);
        }
        ToolMessage("no drive is mapped by these files");
        return kExitDataError;
    }
    if (!agree) {
        for (const Found* f : mapping) {
            ToolMessage(std::string(EmulatorName(f->emulator)) + " maps " + f->value);
        }
        ToolMessage("the configurations of more than one emulator map drives; name the one you use: "
                    "zorva-tool drives FILE...");
        return kExitUsage;
    }
    for (const Found* f : mapping) {
        for (const DriveNote& note : f->map.notes) PrintNote(note);
    }
    const std::string& value = mapping.front()->value;
    SysWriteStandardOutput((args.exportForm ? ExportLine(value) : value) + "\n");
    return kExitOk;
}


const char* const kDrivesHelp =
    "Prints the ZORVA_DRIVES value that maps drive letters the way your DOS emulator\n"
    "does, read from its configuration:\n"
    "  DOSBox, DOSBox-X, dosbox-staging: the mount lines of [autoexec], in order (a\n"
    "    second mount of a letter fails, as in the emulator, until mount -u); relative\n"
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
    "  eval \"$(zorva-tool drives --export)\"\n"
    "Exit codes: 0 a map printed; 64 usage, or the files of several emulators map\n"
    "drives differently; 65 the files map no drive; 66 no configuration file found.";
