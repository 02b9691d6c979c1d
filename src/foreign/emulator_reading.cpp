// What the emulators' configuration readers share: the text of a line, the host's
// files, and the table of drive letters a run of the configuration fills.
#include "foreign/emulator_reading.h"

#include <algorithm>
#include <cctype>

#include "platform/dos_path.h"
#include "platform/host_text.h"
#include "platform/syscalls.h"

namespace emulator_reading {

// ---- text --------------------------------------------------------------------------

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A variable the emulator's shell would put in: its value is not ours to know.
bool HoldsVariable(std::string_view text) { return Contains(text, "%") || Contains(text, "${"); }

// "Z:\MOUNT.COM" -> "mount": the command a word runs.
std::string CommandName(std::string_view word) {
    std::string name = LowerCaseText(std::string(word));
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    for (const char* extension : {".com", ".exe", ".bat"}) {
        if (name.ends_with(extension)) name.resize(name.size() - 4);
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

bool ReadConfiguration(const std::string& path, std::string& text, std::string& error) {
    if (!ReadHostText(path, kLargestConfiguration, text, error)) return false;
    // Editors on other systems may begin a UTF-8 file with its byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return true;
}

PathKind KindOfPath(const std::string& path) {
    HostStatus status{};
    if (path.empty() || SysPathStatus(path, status) != 0) return PathKind::kMissing;
    return status.isDirectory ? PathKind::kDirectory : PathKind::kOther;
}

bool IsFile(const std::string& path) { return KindOfPath(path) == PathKind::kOther; }

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (name.starts_with("/") || directory.empty()) return name;
    return directory + (directory.back() == '/' ? "" : "/") + name;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsHomeForm(const std::string& path) { return path == "~" || path.starts_with("~/"); }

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

// The lines of one configuration file, noted as read (and as the file of what follows);
// false, with a note, when it cannot be read.
bool ReadConfigLines(Run& run, const std::string& file, std::vector<std::string>& lines) {
    std::string text, error;
    if (!ReadConfiguration(file, text, error)) {
        run.map.notes.push_back({file, 0, "cannot be read: " + error});
        return false;
    }
    run.map.filesRead.push_back(file);
    run.file = file;
    lines.clear();
    for (const ListLine& line : ListLines(text)) lines.emplace_back(line.text);
    return true;
}

// "$_name = "value"  # comment" -> name "_name", value "value".
bool ParseDosemuSetting(const std::string& raw, std::string& name, std::string& value) {
    std::string t(TrimBlanks(raw));
    if (t.size() < 3 || t[0] != '$') return false;
    size_t k = 1;
    while (k < t.size() && (std::isalnum(static_cast<unsigned char>(t[k])) || t[k] == '_')) ++k;
    name = t.substr(1, k - 1);
    while (k < t.size() && IsBlank(t[k])) ++k;
    if (name.empty() || k == t.size() || t[k] != '=') return false;
    std::string rest(TrimBlanks(std::string_view(t).substr(k + 1)));
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
        size_t close = rest.find(rest[0], 1);
        value = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        size_t hash = rest.find('#');
        value = std::string(TrimBlanks(std::string_view(rest).substr(0, hash)));
    }
    return true;
}

}  // namespace emulator_reading
