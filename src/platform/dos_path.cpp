// DOS path texts as DOS reads them, with no file system access.
#include "platform/dos_path.h"

#include <algorithm>

#include "common/text_list.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<std::string> SplitNames(std::string_view text, bool (*isSeparator)(char)) {
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t k = 0; k <= text.size(); ++k) {
        if (k == text.size() || isSeparator(text[k])) {
            if (k > start) names.emplace_back(text.substr(start, k - start));
            start = k + 1;
        }
    }
    return names;
}

bool IsHostSeparator(char c) { return c == '/'; }

bool StartsWith(const std::vector<std::string>& names, const std::vector<std::string>& prefix) {
    return prefix.size() <= names.size() && std::equal(prefix.begin(), prefix.end(), names.begin());
}

}  // namespace

DosPath ParseDosPath(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    DosPath path;
    if (text.size() >= 2 && text[1] == ':' && IsLetter(text[0])) {
        path.drive = char(UpperLetter(text[0]));
        text.remove_prefix(2);
    }
    path.rooted = !text.empty() && IsSeparator(text[0]);
    path.endsInSeparator = !text.empty() && IsSeparator(text.back());
    path.names = SplitNames(text, IsSeparator);
    return path;
}

std::vector<std::string> HostNames(std::string_view text) { return SplitNames(text, IsHostSeparator); }

void AppendNames(std::vector<std::string>& place, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name == ".") continue;
        if (name == "..") {
            if (!place.empty()) place.pop_back();
            continue;
        }
        place.push_back(name);
    }
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What is wrong with one entry, or empty when it maps a drive.
std::string EntryProblem(std::string_view entry) {
    if (IsBlank(entry.front()) || IsBlank(entry.back())) return "begins or ends with a blank";
    size_t equals = entry.find('=');
    if (equals == std::string_view::npos) return "is not of the form X=/directory";
    if (equals != 1 || !IsLetter(entry[0])) return "does not start with one drive letter A to Z and \"=\"";
    if (entry.size() == 2) return "names no directory after \"=\"";
    if (entry[2] != '/') return "names a relative directory; it must start with \"/\"";
    return std::string();
}

}  // namespace

std::vector<DriveMapping> ParseDriveMap(std::string_view text, std::vector<DriveMapMistake>* mistakes) {
    std::vector<DriveMapping> drives;
    for (std::string_view entry : SplitList(text, ';')) {
        if (entry.empty()) continue;
        std::string problem = EntryProblem(entry);
        if (!problem.empty()) {
            if (mistakes != nullptr) mistakes->push_back({std::string(entry), problem});
            continue;
        }
        char drive = char(UpperLetter(entry[0]));
        auto same = std::find_if(drives.begin(), drives.end(), [&](const DriveMapping& d) { return d.drive == drive; });
        // Read on regardless, the later entry for a letter replaces the earlier one.
        if (same != drives.end() && mistakes != nullptr)
            mistakes->push_back({std::string(entry), std::string("maps drive ") + drive +
                                                         " a second time, after \"" + same->entry + "\""});
        DriveMapping mapping{drive, {}, std::string(entry)};
        AppendNames(mapping.hostNames, HostNames(entry.substr(2)));
        if (same != drives.end()) {
            *same = mapping;
        } else {
            drives.push_back(mapping);
        }
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.drive < b.drive; });
    return drives;
}

bool DriveOfHostNames(const std::vector<DriveMapping>& drives, const std::vector<std::string>& hostNames,
                      char& drive, std::vector<std::string>& rest) {
    const DriveMapping* best = nullptr;
    for (const DriveMapping& d : drives) {
        if (!StartsWith(hostNames, d.hostNames)) continue;
        if (best == nullptr || d.hostNames.size() > best->hostNames.size()) best = &d;
    }
    if (best == nullptr) return false;
    drive = best->drive;
    rest.assign(hostNames.begin() + std::ptrdiff_t(best->hostNames.size()), hostNames.end());
    return true;
}

std::string DosForm(char drive, const std::vector<std::string>& names, bool endsInSeparator) {
    std::string text{drive, ':', '\\'};
    for (size_t k = 0; k < names.size(); ++k) {
        if (k > 0) text += '\\';
        text += names[k];
    }
    if (endsInSeparator && !names.empty()) text += '\\';
    return text;
}

std::string HostForm(const std::vector<std::string>& names, bool endsInSeparator) {
    std::string text;
    for (const std::string& name : names) text += "/" + name;
    if (text.empty() || endsInSeparator) text += '/';
    return text;
}


bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (UpperLetter(a[k]) != UpperLetter(b[k])) return false;
    }
    return true;
}

bool ChooseName(const std::vector<std::string>& entries, std::string_view wanted, std::string& chosen) {
    bool found = false;
    for (const std::string& entry : entries) {
        if (entry == wanted) {
            chosen = entry;
            return true;
        }
        if (SameNameIgnoringCase(entry, wanted) && (!found || entry < chosen)) {
            chosen = entry;
            found = true;
        }
    }
    return found;
}
