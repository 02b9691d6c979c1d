#include "foreign/area_list_kind.h"

#include <vector>

#include "common/letters.h"
#include "foreign/list_text.h"
#include "foreign/source_area.h"

namespace {

struct KindName {
    AreaListKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {
    {AreaListKind::kFastEcho, "fastecho"},
    {AreaListKind::kAreasBbs, "areas-bbs"},
    {AreaListKind::kNa, "na"},
    {AreaListKind::kFidoconfig, "fidoconfig"},
    {AreaListKind::kCrashmail, "crashmail"},
};

// The keywords only a fidoconfig begins a line with; include and address count only
// with a host path or an address behind them, so that an echo list's tags never do.
bool IsFidoconfigLine(const std::vector<std::string_view>& words) {
    static const char* const kAreaKeywords[] = {"EchoArea", "NetmailArea", "NetArea", "LocalArea",
                                                "BadArea",  "DupeArea",    "EchoAreaDefaults"};
    for (const char* keyword : kAreaKeywords) {
        if (SameWord(words[0], keyword) && words.size() >= 2) return true;
    }
    WantedAddress address;
    if (words.size() == 2 && SameWord(words[0], "include") && words[1].find('/') != std::string_view::npos) return true;
    return words.size() == 2 && SameWord(words[0], "address") && ParseFtnAddress(words[1], address);
}

// crashmail.prefs: "AREA TAG AKA ...", "NETMAIL ...", "LOCALAREA ..." with an address
// where the AKA goes, or "AKA address".
bool IsCrashmailLine(const std::vector<std::string_view>& words) {
    WantedAddress address;
    if (words.size() == 2 && SameWord(words[0], "AKA")) return ParseFtnAddress(words[1], address);
    const bool area = SameWord(words[0], "AREA") || SameWord(words[0], "NETMAIL") || SameWord(words[0], "LOCALAREA");
    return area && words.size() >= 3 && ParseFtnAddress(words[2], address);
}

// A word AREAS.BBS begins an area line with: a path with or without its marks, the
// passthrough path "P", a Hudson board number.
bool IsPathWord(std::string_view word) {
    if (word.empty()) return false;
    if (word[0] == '$' || word[0] == '!' || word[0] == '#') return true;
    if (word.find_first_of("\\:/") != std::string_view::npos) return true;
    if (SameWord(word, "P")) return true;
    return word.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

const char* AreaListKindName(AreaListKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return k.name;
    }
    return "";
}

bool AreaListKindNamed(std::string_view name, AreaListKind& kind) {
    for (const KindName& k : kKindNames) {
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

std::vector<std::string> AreaListKindNames() {
    std::vector<std::string> names;
    for (const KindName& k : kKindNames) names.push_back(k.name);
    return names;
}

AreaListKind AreaListKindOf(std::string_view content, std::string& why) {
    if (content.find('\0') != std::string_view::npos) {
        why = "it holds binary records";
        return AreaListKind::kFastEcho;
    }
    std::vector<ListLine> lines;
    for (const ListLine& line : ListLines(content)) {
        if (!line.text.empty() && line.text[0] != ';' && line.text[0] != '#') lines.push_back(line);
    }
    for (const ListLine& line : lines) {
        std::vector<std::string_view> words = ListWords(line.text);
        if (IsFidoconfigLine(words)) {
            why = "line " + std::to_string(line.number) + " begins with the fidoconfig keyword " + std::string(words[0]);
            return AreaListKind::kFidoconfig;
        }
        if (IsCrashmailLine(words)) {
            why = "line " + std::to_string(line.number) + " is a crashmail " + UpperCaseText(std::string(words[0])) + " line";
            return AreaListKind::kCrashmail;
        }
    }
    // AREAS.BBS: the first line is the origin; most of the others begin with a path.
    // "#" lines were left out above as comments, but in AREAS.BBS they are passthrough
    // areas: they count among its area lines.
    size_t areaLines = 0, pathLines = 0;
    int firstPathLine = 0;
    bool originSeen = false;
    for (const ListLine& line : ListLines(content)) {
        if (line.text.empty() || line.text[0] == ';') continue;
        if (!originSeen) {
            originSeen = true;
            continue;
        }
        std::vector<std::string_view> words = ListWords(line.text);
        ++areaLines;
        if (words.size() >= 2 && IsPathWord(words[0])) {
            ++pathLines;
            if (firstPathLine == 0) firstPathLine = line.number;
        }
    }
    if (pathLines > 0 && pathLines * 2 >= areaLines) {
        why = "line " + std::to_string(firstPathLine) + " begins with a message base path";
        return AreaListKind::kAreasBbs;
    }
    why = "its lines are area tags and descriptions";
    return AreaListKind::kNa;
}
