// What the emulators' configuration readers share (internal to src/foreign): line
// text helpers beyond those of the area lists (list_text.h), host file helpers, and the
// table of drive letters that running a configuration fills, as the emulator fills its
// own.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/letters.h"
#include "foreign/drive_map.h"
#include "foreign/list_text.h"

namespace emulator_reading {

bool Contains(std::string_view text, std::string_view part);
// A variable the emulator's shell would put in: its value is not ours to know.
bool HoldsVariable(std::string_view text);
// "Z:\MOUNT.COM" -> "mount": the command a word runs.
std::string CommandName(std::string_view word);
// "c" or "C:" -> 'C'.
bool ParseLetter(std::string_view word, bool colonRequired, char& letter);
bool IsOneOf(const std::string& word, std::initializer_list<const char*> list);
// Words as DOSBox's command line splits them: blanks apart, "..." at the start of a
// word groups up to the next quote (the quotes removed).
std::vector<std::string> DosBoxWords(std::string_view text);
// The line without the shell's redirections: "> file", ">> file", "< file" go, and a
// pipe ends the command.
std::string WithoutRedirection(std::string_view text);
// "$_name = "value"  # comment" -> name "_name", value "value".
bool ParseDosemuSetting(const std::string& raw, std::string& name, std::string& value);

// The largest configuration file read: a long [autoexec] is far smaller, and a file past
// this is not one.
inline constexpr size_t kLargestConfiguration = size_t(64) << 20;
// A configuration file's text, at most kLargestConfiguration bytes, a leading UTF-8 byte
// order mark left out; false with the reason in error when it is not a readable file or
// is larger.
bool ReadConfiguration(const std::string& path, std::string& text, std::string& error);
enum class PathKind { kMissing, kDirectory, kOther };
PathKind KindOfPath(const std::string& path);
bool IsFile(const std::string& path);
std::string JoinPath(const std::string& directory, const std::string& name);
std::string DirectoryOf(const std::string& path);
bool IsHomeForm(const std::string& path);
// The directory's host path with every link resolved, so that it matches the current
// directory as the host reports it.
std::string RealDirectory(const std::string& path);
// The entry of `directory` that `wanted` names without regard to letter case.
bool FindEntry(const std::string& directory, const std::string& wanted, std::string& path);
// An absolute path found name by name without regard to letter case; empty when a name
// is missing.
std::string FindIgnoringCase(const std::string& path);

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

    std::string Where(const Letter& l) const { return l.line > 0 ? l.file + ":" + std::to_string(l.line) : l.file; }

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
        case PathKind::kDirectory: Map(letter, path); return;
        case PathKind::kOther:
            Note(drive + " \"" + written + "\" is a file (an image), not a directory; not mapped");
            if (fileTakes) Take(letter, "an image");
            return;
        case PathKind::kMissing: Note(drive + " \"" + written + "\" does not exist; not mapped"); return;
        }
    }
};

// The lines of one configuration file, noted as read (and as the file of what follows);
// false, with a note, when it cannot be read.
bool ReadConfigLines(Run& run, const std::string& file, std::vector<std::string>& lines);

// The two families of readers.
void ReadDosBox(Run& run, const std::vector<std::string>& files);
void ReadDosemu(Run& run, const std::vector<std::string>& files);
inline bool IsDosBoxFamily(Emulator e) { return e != Emulator::kDosemu; }

}  // namespace emulator_reading
