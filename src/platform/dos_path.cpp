// DOS path texts as DOS reads them, with no file system access.
#include "platform/dos_path.h"

#include <algorithm>
#include <cstddef>

#include "common/text_list.h"

namespace {

// Turns DOS and host path texts into lists of names and back, and decides which entry of a
// directory listing a name finds. A drive map text becomes a list sorted by letter; a host place
// is matched against that list to get a drive and the names below its root, which can then be
// written out in DOS form. For lookups, the wanted name is first cut to what DOS takes, then
// compared with the entries, and with their aliases when it holds a "~". Aliases come from
// replaying the listing entry by entry into a view built afresh for each call, so the order of the
// listing is part of the input.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The loop runs one step past the last character so that a name ending at the end of the text is
// flushed too. The k > start test drops empty names: "/TG//DATA/" gives TG and DATA.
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

// The size test must come first, since std::equal reads as many names from the second list as the
// prefix has. An empty prefix matches any place, which is how a drive mapped to "/" holds the
// whole tree. Letter case counts here.
bool StartsWith(const std::vector<std::string>& names, const std::vector<std::string>& prefix) {
    return prefix.size() <= names.size() && std::equal(prefix.begin(), prefix.end(), names.begin());
}

}  // namespace

DosPath ParseDosPath(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    DosPath path;
    // The drive is taken off before the root test, so "C:TG" has a drive but is not rooted, while
    // "C:\" is rooted, ends in a separator and has no names.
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

// Works on a place that may already hold names: {srv, bbs} with {"..", "c"} becomes {srv, c}. Only
// the exact texts "." and ".." fold; "..." is kept as a name. The two lists must be different
// objects, because place changes while names is being read.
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
    // Needs a non-empty entry; ParseDriveMap skips empty ones before asking. The tests below build
    // on each other: once "=" is known to be at index 1 and the size is not 2, entry[2] exists.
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
            mistakes->push_back({std::string(entry),
                                 std::string("maps drive ") + drive + " a second time, after \"" + same->entry + "\""});
        DriveMapping mapping{drive, {}, std::string(entry)};
        // substr(2) drops the "X=". Folding happens here, so "C=/srv/../bbs" is stored as {bbs},
        // and "C=/" as no names at all, which matches every host place.
        AppendNames(mapping.hostNames, HostNames(entry.substr(2)));
        if (same != drives.end()) {
            *same = mapping;
        } else {
            drives.push_back(mapping);
        }
    }
    // Letter order also settles ties in DriveOfHostNames: of two drives mapped to the same
    // directory, the lower letter wins.
    std::sort(drives.begin(), drives.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.drive < b.drive; });
    return drives;
}

// With C=/srv/bbs and D=/srv/bbs/d, the place /srv/bbs/d/x matches both; D has three names against
// two, so the result is D and {x}. When nothing matches, drive and rest are left untouched. rest
// must not be the same list as hostNames, which is still being read when it is assigned.
bool DriveOfHostNames(const std::vector<DriveMapping>& drives, const std::vector<std::string>& hostNames, char& drive,
                      std::vector<std::string>& rest) {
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
    // The root already ends in its backslash, so another is added only when names follow it: no
    // names give "C:\" whatever was asked.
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

// An exact match ends the search at once, even after a match in another case was noted. Otherwise
// the smallest in byte order wins, whatever the listing order: "MAREAS.DAT" finds "Mareas.dat"
// before "mareas.dat", as capitals sort first. chosen keeps its old value when nothing fits, and
// must not be the text that wanted views, since it is overwritten while the search goes on.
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

// ---- Names as the emulator shows them ----

namespace {

// strncmp on texts that end where NUL would.
int CompareUpTo(std::string_view a, std::string_view b, size_t n) {
    a = a.substr(0, std::min(n, a.size()));
    b = b.substr(0, std::min(n, b.size()));
    int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// A final dot means nothing ("README." is README), except in "." and "..".
std::string WithoutTrailingDot(std::string name) {
    if (name.size() > 1 && name.back() == '.' && !(name.size() == 2 && name[0] == '.')) name.pop_back();
    return name;
}

// How an alias is told from the name it is made for: the letters before "~", or more
// when the number is short and the name long.
int CompareAlias(std::string_view name, std::string_view shown) {
    // For TELEGARD-DATA against TELEGA~1, the six letters before "~" are compared and fit. For
    // ABCDEF against AB~1, the name fills 6 places and "~1" takes 2, so count rises from 2 to 4
    // and "ABCD" differs from "AB~1": that alias belongs to a shorter name. numberSize includes
    // the "~".
    size_t tilde = shown.find('~');
    if (tilde == std::string_view::npos) return CompareUpTo(name, shown, std::string_view::npos);
    size_t count = tilde;
    size_t numberSize = std::min(shown.find('.', tilde), shown.size()) - tilde;
    size_t nameSize = std::min<size_t>(std::min(name.find('.'), name.size()), 8);
    if (nameSize > count + numberSize) count = nameSize - numberSize;
    return CompareUpTo(name, shown, count);
}

// A directory as the emulator builds its picture of it, one entry at a time.
struct DirectoryView {
    std::vector<std::string> shown;  // per entry, its DOS name
    std::vector<int> numbers;        // per entry, its alias number (0: none)
    std::vector<size_t> byName;      // entries by DOS name
    std::vector<size_t> aliases;     // entries with an alias, by DOS name

    // Keeps a list sorted: after the equal ones.
    void Insert(std::vector<size_t>& list, size_t entry) {
        // shown[entry] must be set before this call, as the position is found by that text.
        auto at =
            std::upper_bound(list.begin(), list.end(), entry, [&](size_t a, size_t b) { return shown[a] < shown[b]; });
        list.insert(at, entry);
    }

    bool Shows(const std::string& name) const {
        auto at = std::lower_bound(byName.begin(), byName.end(), name,
                                   [&](size_t a, const std::string& n) { return shown[a] < n; });
        return at != byName.end() && shown[*at] == name;
    }

    // The next number for an alias of the name: one past that of the last alias the
    // search meets among those made from the same letters. The search is a plain
    // halving over the sorted aliases and must stay one: where it lands decides which
    // number is taken when numbers of different widths share a prefix.
    int NextNumber(const std::string& name) const {
        // Signed on purpose: high starts at -1 for an empty list and can drop to -1 during the
        // search, which ends the loop and gives number 1.
        std::ptrdiff_t low = 0, high = std::ptrdiff_t(aliases.size()) - 1;
        while (low <= high) {
            std::ptrdiff_t mid = (low + high) / 2;
            int r = CompareAlias(name, shown[aliases[size_t(mid)]]);
            if (r > 0) {
                low = mid + 1;
            } else if (r < 0) {
                high = mid - 1;
            } else {
                // Walks forward from wherever the halving landed, through the neighbours that
                // still fit, and keeps the last number met. With TELEGA~1 and TELEGA~2 present, it
                // lands on the first, moves to the second and returns 3.
                int found = 0;
                do {
                    found = numbers[aliases[size_t(mid)]];
                    ++mid;
                } while (size_t(mid) < aliases.size() && CompareAlias(name, shown[aliases[size_t(mid)]]) == 0);
                return found + 1;
            }
        }
        return 1;
    }

    // Entries must be added in listing order, because each one is judged against those added
    // before it. The entry's index is the same in shown and numbers, so both grow by one on each
    // call.
    void Add(const std::string& hostName) {
        size_t entry = shown.size();
        std::string name = UpperCaseText(hostName);
        size_t blanks = size_t(std::count(name.begin(), name.end(), ' '));
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        bool alias = blanks > 0;
        size_t dot = name.find('.');
        size_t length = name.size();
        if (dot != std::string::npos) {
            // Measured from the first dot, so ARCHIVE.TAR.GZ counts as having a long extension.
            // For ".bashrc" the leading dot is removed, leaving BASHRC with no dot, and the alias
            // becomes BASHRC~1.
            if (name.size() - dot > 4) {  // a long extension: leading dots do not count
                name.erase(
                    0, name.find_first_not_of('.') == std::string::npos ? name.size() : name.find_first_not_of('.'));
                alias = true;
            }
            dot = name.find('.');
            length = dot != std::string::npos ? dot : name.size();
        }
        // Asked before this entry joins byName, so only an earlier entry can take the plain name:
        // after MAREAS.DAT, mareas.dat becomes MAREAS~1.DAT.
        alias = alias || length > 8 || Shows(WithoutTrailingDot(name));
        shown.push_back(name);
        numbers.push_back(0);
        if (alias) {
            int number = NextNumber(name);
            std::string digits = std::to_string(number);
            // The letters, "~" and the digits share 8 places. TELEGARD-DATA keeps 6 letters with
            // number 1 (TELEGA~1) but 5 with number 10 (TELEG~10).
            size_t kept = length + digits.size() + 1 > 8 ? 8 - digits.size() - 1 : length;
            std::string made = name.substr(0, kept) + "~" + digits;
            // The first dot only tells that there is an extension; the text comes from the last
            // one, so ARCHIVE.TAR.GZ ends as ARCHIV~1.GZ.
            if (dot != std::string::npos) made += name.substr(name.rfind('.'), 4);
            shown[entry] = made.substr(0, 12);
            numbers[entry] = number;
            Insert(aliases, entry);
        }
        shown[entry] = WithoutTrailingDot(shown[entry]);
        Insert(byName, entry);
    }
};

// Takes an unsigned char because the codes above 0x7F compared below would never equal a negative
// plain char.
bool IsDosNameCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    static const std::string_view others = "$#@()!%{}`~_-'&+^";
    if (others.find(char(c)) != std::string_view::npos) return true;
    return c == 0xF6 || c == 0xFF || c == 0xA0 || c == 0xE5 || c == 0xBD || c == 0x9D;
}

}  // namespace

std::string DosCutName(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == 0 || (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos)) return {};
    // Without a dot, find gives npos and the minimum is 8, so one expression cuts both kinds of
    // name: TELEGARD-DATA.BACKUP becomes TELEGARD.BAC.
    std::string base(name.substr(0, std::min<size_t>(dot, 8)));
    if (dot == std::string_view::npos || dot + 1 == name.size()) return base;
    return base + "." + std::string(name.substr(dot + 1, 3));
}

std::string DosNameAsTaken(std::string_view name, bool longNames) {
    if (longNames) return WithoutTrailingDot(std::string(name));
    std::string cut = DosCutName(name);
    // Cutting does not look at the characters, so the result is checked here: "MY FILE" survives
    // the cut but holds a blank and comes back empty.
    return IsDosName(cut) ? cut : std::string();
}

bool IsDosDeviceName(std::string_view name) {
    // Asked of every area an import decides: no text is made for it.
    const std::string_view base = name.substr(0, name.find('.'));
    // Tests only a prefix, with the device spelled in capitals. The callers below must check the
    // length of base as well, or CONFIG would pass for CON.
    auto is = [base](std::string_view device) {
        return base.size() >= device.size() &&
               std::equal(device.begin(), device.end(), base.begin(),
                          [](char d, char c) { return UpperLetter(static_cast<unsigned char>(c)) == d; });
    };
    if (base.size() == 3 && (is("CON") || is("PRN") || is("AUX") || is("NUL"))) return true;
    if (base.size() == 6 && is("CLOCK$")) return true;
    return base.size() == 4 && (is("COM") || is("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// Result k belongs to entry k, which ChooseDosName relies on. The two names added first are cut
// off again at the end, so the given entries should not hold "." or ".." themselves.
std::vector<std::string> DosNamesOfEntries(const std::vector<std::string>& entries) {
    DirectoryView view;
    // The emulator's listing holds "." and ".." before the rest.
    view.Add(".");
    view.Add("..");
    for (const std::string& entry : entries) view.Add(entry);
    return std::vector<std::string>(view.shown.begin() + 2, view.shown.end());
}

bool IsDosName(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    // Everything after the first dot counts as extension, so a second dot is caught by the
    // character test: A.B.C has the extension "B.C", short enough, but "." is not an allowed
    // character.
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string_view::npos && extension.empty()) return false;
    for (std::string_view part : {base, extension}) {
        for (char c : part) {
            if (!IsDosNameCharacter(static_cast<unsigned char>(c))) return false;
        }
    }
    return true;
}

NameChoice ChooseDosName(const std::vector<std::string>& entries, std::string_view wanted, bool longNames) {
    NameChoice choice;
    const std::string name = UpperCaseText(DosNameAsTaken(wanted, longNames));
    if (name.empty()) return choice;
    // Aliases are worked out only when one is asked for: a plain name is found by its
    // letters alone.
    std::vector<std::string> shown;
    if (name.find('~') != std::string::npos) shown = DosNamesOfEntries(entries);
    std::vector<std::string> fits;
    for (size_t k = 0; k < entries.size(); ++k) {
        // The entry is compared in full, not cut: a wanted TELEGARD-DATA is looked up as TELEGARD
        // in the DOS build and finds "telegard", but not a host entry "telegard-data", which is
        // shown as TELEGA~1.
        bool plain = longNames ? SameNameIgnoringCase(WithoutTrailingDot(entries[k]), name)
                               : WithoutTrailingDot(UpperCaseText(entries[k])) == name;
        // One test for both ways of fitting, so an entry is counted once even when its own name
        // and its shown name both match. Entries "TELEGA~1" and "telegard-data" are both shown as
        // TELEGA~1, so that name gives twins.
        if (plain || (!shown.empty() && shown[k] == name)) fits.push_back(entries[k]);
    }
    if (fits.size() == 1) {
        choice.found = true;
        choice.chosen = fits[0];
    } else if (fits.size() > 1) {
        choice.twins = fits;
    }
    return choice;
}
