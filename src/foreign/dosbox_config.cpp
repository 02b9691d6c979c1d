// DOSBox, DOSBox-X and dosbox-staging run the [autoexec] lines in order. A mount of a
// letter that is already mounted fails (the first one stays) until "mount -u" frees
// it; an overlay makes a drive of two directories, which a map cannot say.
#include <algorithm>

#include "foreign/emulator_reading.h"

namespace emulator_reading {

namespace {

// Each line carries its own file and number because the sections of several files are joined into
// one list, and a note must still name the place it speaks of.
struct AutoexecLine {
    std::string file;
    int line;
    std::string text;
};

// What a mount line says: its words that are no options, and the options that matter here.
struct MountLine {
    std::vector<std::string> positional;
    std::string type = "dir", unmount;
    bool unmounting = false, relativeToConfig = false, nextFree = false;
};

// The options of a mount line; false when the line mounts nothing here (a note says why
// when it is not understood).
bool ReadMountLine(Run& run, const std::vector<std::string>& words, MountLine& m) {
    for (size_t k = 1; k < words.size(); ++k) {
        const std::string option = LowerCaseText(words[k]);
        if (option.empty() || option[0] != '-') {
            m.positional.push_back(words[k]);
        } else if (IsOneOf(option, {"-t", "-size", "-freesize", "-label", "-usecd", "-o", "-u"})) {
            if (k + 1 == words.size()) {
                run.Note("mount option " + words[k] + " has no value; not understood, not mapped");
                return false;
            }
            const std::string& value = words[++k];
            if (option == "-t") m.type = LowerCaseText(value);
            if (option == "-u") {
                m.unmounting = true;
                m.unmount = value;
            }
        } else if (option == "-pr") {
            m.relativeToConfig = true;
        } else if (option == "-nl") {
            m.nextFree = true;
        } else if (IsOneOf(option, {"-ro", "-rw", "-q", "-nocachedir", "-aspi", "-ioctl", "-noioctl", "-ioctl_dx",
                                    "-ioctl_dio", "-ioctl_mci"})) {
        } else if (IsOneOf(option, {"-cd", "-examples"})) {
            return false;  // lists, mounts nothing
        } else {
            run.Note("mount option " + words[k] + " is not understood; not mapped");
            return false;
        }
    }
    return true;
}

// mount -u LETTER
void DosBoxUnmount(Run& run, const std::string& unmount) {
    char letter = 0;
    if (!ParseLetter(unmount, false, letter)) {
        run.Note("mount -u " + unmount + ": not a drive letter; not understood");
    } else if (letter == 'Z') {
        run.Note("Z: is the emulator's own drive and cannot be unmounted");
    } else {
        run.Free(letter);
    }
}

// Whether the mount of letter gives it a directory that a map can say; a note says why
// not. An overlay takes the letter.
bool MountsDirectory(Run& run, const MountLine& m, char letter, const std::string& drive) {
    if (m.positional.size() > 2) {
        run.Note(drive + " the emulator uses \"" + m.positional[1] + "\" and ignores the words after it");
    }
    if (!IsOneOf(m.type, {"dir", "floppy", "cdrom", "overlay"})) {
        run.Note(drive + " mount -t " + m.type + " is not a directory mount; not mapped");
        return false;
    }
    if (m.type == "overlay") {
        Letter& base = run.At(letter);
        if (base.state == Letter::kFree) {
            run.Note(drive + " overlay without a mounted base drive; the emulator refuses it");
        } else {
            run.Note(drive + " gets an overlay (\"" + m.positional[1] +
                     "\"): a drive of two directories cannot be mapped; " + drive + " left out");
            run.Take(letter, "an overlay");
        }
        return false;
    }
    if (letter == 'Z') {
        run.Note("Z: is the emulator's own drive; the mount fails");
        return false;
    }
    if (!run.IsFree(letter)) return false;
    if (m.nextFree) {
        run.Note(drive + " mount -nl takes the next free letter when " + drive +
                 " is taken: which one is not known here; not mapped");
        return false;
    }
    return true;
}

// The host directory that the mount of letter names, as the emulator finds it; false
// when it is none a map can say (an archive takes the letter) or "~" cannot be expanded.
bool MountedDirectory(Run& run, const MountLine& m, char letter, const std::string& drive,
                      const std::string& lastConfig, std::string& hostPath) {
    std::string path = m.positional[1];
    if (run.emulator == Emulator::kDosBoxX) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (Contains(path, ":")) {
            run.Note(drive + " \"" + path + "\" is an archive path (PhysFS); not mapped");
            run.Take(letter, "an archive");
            return false;
        }
    }
    if (m.relativeToConfig && !path.starts_with("/")) path = JoinPath(DirectoryOf(lastConfig), path);
    hostPath = JoinPath(run.host.currentDirectory, path);
    if (IsHomeForm(path)) {
        // DOSBox and DOSBox-X take "~" as $HOME only when no such name exists as written.
        bool expand = run.emulator == Emulator::kDosBoxStaging || KindOfPath(hostPath) == PathKind::kMissing;
        if (expand) {
            if (!run.ExpandHome(path)) return false;
            hostPath = path;
        }
    }
    if (!path.starts_with("/")) {
        run.Note(drive + " \"" + m.positional[1] + "\" is relative: taken from the current directory " +
                 run.host.currentDirectory);
    }
    if (run.emulator == Emulator::kDosBoxStaging && KindOfPath(hostPath) == PathKind::kMissing) {
        std::string found = FindIgnoringCase(hostPath);
        if (!found.empty()) hostPath = found;
    }
    return true;
}

void DosBoxMount(Run& run, const std::vector<std::string>& words, const std::string& lastConfig) {
    MountLine m;
    if (!ReadMountLine(run, words, m)) return;
    if (m.unmounting) return DosBoxUnmount(run, m.unmount);
    if (m.positional.size() < 2) return;  // lists the drives, or one drive
    char letter = 0;
    if (!ParseLetter(m.positional[0], false, letter)) {
        run.Note("mount " + m.positional[0] + ": not a drive letter; not understood");
        return;
    }
    const std::string drive = std::string(1, letter) + ":";
    std::string hostPath;
    if (!MountsDirectory(run, m, letter, drive) || !MountedDirectory(run, m, letter, drive, lastConfig, hostPath))
        return;
    run.MapDirectory(letter, m.positional[1], hostPath, run.emulator == Emulator::kDosBoxX);
}

// An image has no host directory, so nothing is mapped here; the function only keeps the letters
// right for the mounts that follow. The first word that is no option decides, and the words after
// it are not looked at.
void DosBoxImageMount(Run& run, const std::vector<std::string>& words) {
    for (size_t k = 1; k < words.size(); ++k) {
        const std::string option = LowerCaseText(words[k]);
        if (!option.empty() && option[0] == '-') {
            // In "imgmount -t iso d cd.iso" the word "iso" must be skipped with its option;
            // otherwise it would be read as the target and the letter D would never be taken.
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
            // A letter already in use keeps what it has, and Z stays with the emulator.
            if (letter != 'Z' && run.At(letter).state == Letter::kFree) run.Take(letter, "an image");
        }
        return;  // a number: a BIOS disk, no drive letter
    }
}

// Runs one line; false when it ends the shell ("exit"), and with it the emulator.
// `exitLine` is the line that did, once one has: a mount after it never runs.
bool RunDosBoxLine(Run& run, const AutoexecLine& line, const std::string& lastConfig, const AutoexecLine* exitLine) {
    run.file = line.file;
    run.line = line.line;
    std::string text = line.text;
    size_t start = 0;
    while (start < text.size() && (text[start] == '@' || IsBlank(text[start]))) ++start;
    std::vector<std::string> words = DosBoxWords(WithoutRedirection(std::string_view(text).substr(start)));
    if (words.empty()) return true;
    std::string command = CommandName(words[0]);
    bool mounts = command == "mount" || command == "imgmount";
    if (exitLine != nullptr) {
        if (mounts) {
            run.Note(command + " after \"exit\" (" + exitLine->file + ":" + std::to_string(exitLine->line) +
                     "), which ends the emulator first; not mapped");
        }
        return true;
    }
    if (LowerCaseText(words[0]) == "exit") return false;
    // DOSBox 0.74 ends a command's name at a tab but splits its arguments at blanks
    // only: "mount<TAB>t<TAB>/dir" is mount with the one word "t<TAB>/dir", which shows
    // the usage and mounts nothing.
    if (mounts && run.emulator == Emulator::kDosBox) {
        std::string arguments = WithoutRedirection(std::string_view(text).substr(start));
        size_t end = std::min(arguments.find_first_of(" \t"), arguments.size());
        if (TrimBlanks(std::string_view(arguments).substr(end)).find('\t') != std::string::npos) {
            run.Note(command + " separates its words with tabs, which DOSBox takes as part of a word; not mapped");
            return true;
        }
    }
    if (!mounts) {
        if (command == "if" || command == "for") {
            for (const std::string& word : words) {
                std::string inner = CommandName(word);
                if (inner == "mount" || inner == "imgmount") {
                    run.Note("a " + inner + " inside \"" + command + "\" is not followed; not mapped");
                    return true;
                }
            }
        }
        return true;
    }
    if (HoldsVariable(text)) {
        run.Note(command + " with a variable (\"" + std::string(TrimBlanks(text)) +
                 "\"): its value is not known here; not mapped");
        char letter = 0;
        if (words.size() > 1 && ParseLetter(words[1], false, letter) && letter != 'Z' &&
            run.At(letter).state == Letter::kFree) {
            run.Take(letter, "a mount with a variable");
        }
        return true;
    }
    if (command == "mount") {
        DosBoxMount(run, words, lastConfig);
    } else {
        DosBoxImageMount(run, words);
    }
    return true;
}

bool IsFalse(const std::string& value) {
    return IsOneOf(LowerCaseText(value), {"false", "off", "0", "no", "disabled"});
}

}  // namespace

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
            std::string t(TrimBlanks(lines[n]));
            if (t.empty()) continue;
            if (run.emulator == Emulator::kDosBoxX && t.starts_with("#DOSBOX-X:")) continue;  // a setting
            if (t[0] == '#' || (t[0] == '%' && run.emulator != Emulator::kDosBoxX)) continue;
            if (t[0] == '[') {
                size_t close = t.find(']');
                if (close == std::string::npos) continue;
                section = LowerCaseText(t.substr(1, close - 1));
                if (section == "autoexec") hasAutoexec = true;
                continue;
            }
            if (section == "autoexec") {
                own.push_back({file, int(n + 1), t});
            } else if (section == "dosbox") {
                size_t equals = t.find('=');
                if (equals == std::string::npos) continue;
                std::string key = LowerCaseText(std::string(TrimBlanks(std::string_view(t).substr(0, equals))));
                std::string value(TrimBlanks(std::string_view(t).substr(equals + 1)));
                if (key == "autoexec_section") overwrite = LowerCaseText(value) == "overwrite";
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
    const AutoexecLine* exitLine = nullptr;
    for (const AutoexecLine& line : autoexec) {
        if (!RunDosBoxLine(run, line, lastConfig, exitLine)) exitLine = &line;
    }
}

}  // namespace emulator_reading
