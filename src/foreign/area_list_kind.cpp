#include "foreign/area_list_kind.h"

#include <unordered_map>
#include <vector>

#include "common/letters.h"
#include "foreign/fastecho.h"
#include "foreign/fidoconfig_keywords.h"
#include "foreign/list_text.h"
#include "foreign/source_area.h"

namespace {

struct KindName {
    AreaListKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {
    {AreaListKind::kFastEcho, "fastecho"},     {AreaListKind::kAreasBbs, "areas-bbs"},  {AreaListKind::kNa, "na"},
    {AreaListKind::kFidoconfig, "fidoconfig"}, {AreaListKind::kCrashmail, "crashmail"},
};

// The keywords only a fidoconfig begins a line with: its area and defaults keywords;
// include and address count only with a host path or an address behind them, so that
// an echo list's tags never do.
bool IsFidoconfigLine(const std::vector<std::string_view>& words) {
    WantedAddress address;
    switch (FidoconfigKeywordOf(words[0])) {
    case FidoconfigKeyword::kEchoArea:
    case FidoconfigKeyword::kNetmailArea:
    case FidoconfigKeyword::kLocalArea:
    case FidoconfigKeyword::kBadArea:
    case FidoconfigKeyword::kDupeArea:
    case FidoconfigKeyword::kEchoAreaDefaults: return words.size() >= 2;
    case FidoconfigKeyword::kInclude: return words.size() == 2 && words[1].find('/') != std::string_view::npos;
    case FidoconfigKeyword::kAddress: return words.size() == 2 && ParseFtnAddress(words[1], address);
    default: return false;
    }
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

namespace {

// What one pass over the lines found: the first line of each kind that decides, and
// whether the lines can be a .NA list.
struct LinesSeen {
    int fidoconfig = 0, crashmail = 0, timEd = 0, golded = 0;
    int notFidoconfig = 0;   // the first line that begins with no fidoconfig keyword
    bool continues = false;  // the line before ends in " \\": fidoconfig goes on with this one
    std::string fidoconfigKeyword, crashmailKeyword;
    // AREAS.BBS: the lines after the origin line, and those that begin with a path.
    bool originSeen = false;
    size_t areaLines = 0, pathLines = 0;
    int firstPathLine = 0;
    // .NA: the first line that cannot be one, and why.
    int notNa = 0;
    std::string notNaWhy;
    size_t naLines = 0;
    std::unordered_map<std::string, int> tags;  // upper case, the line first naming it
};

// A .NA line: a tag (no quotes, no path marks), then a description without quotes, the
// tag named on no line before.
void SeeNaLine(const ListLine& line, const std::vector<std::string_view>& words, LinesSeen& seen) {
    if (seen.notNa != 0) return;
    auto notNa = [&](std::string why) {
        seen.notNa = line.number;
        seen.notNaWhy = std::move(why);
    };
    if (words[0].find_first_of("\"\\/:") != std::string_view::npos)
        return notNa("line " + std::to_string(line.number) + " begins with no area tag");
    if (line.text.find('"') != std::string_view::npos)
        return notNa("line " + std::to_string(line.number) + " holds a double quote, as no .NA list does");
    if (HoldsControlCharacter(line.text)) return;  // reported by the reader, line by line
    auto [at, fresh] = seen.tags.emplace(UpperCaseText(std::string(words[0])), line.number);
    if (!fresh)
        return notNa("line " + std::to_string(line.number) + " names the tag of line " + std::to_string(at->second) +
                     " again");
    ++seen.naLines;
}

void SeeLine(const ListLine& line, LinesSeen& seen) {
    const bool continued = seen.continues;
    const std::string_view t = line.text;
    seen.continues = (continued && t == "\\") || (t.size() >= 2 && t.back() == '\\' && IsBlank(t[t.size() - 2]));
    if (line.text.empty() || line.text[0] == ';') return;
    const std::vector<std::string_view> words = ListWords(line.text);
    // AREAS.BBS: the first line is the origin; "#" lines are its passthrough areas.
    if (!seen.originSeen) {
        seen.originSeen = true;
    } else {
        ++seen.areaLines;
        if (words.size() >= 2 && IsPathWord(words[0])) {
            ++seen.pathLines;
            if (seen.firstPathLine == 0) seen.firstPathLine = line.number;
        }
    }
    if (line.text[0] == '#') return;
    if (!continued && seen.notFidoconfig == 0 && FidoconfigKeywordOf(words[0]) == FidoconfigKeyword::kNone)
        seen.notFidoconfig = line.number;
    SeeNaLine(line, words, seen);
    if (seen.fidoconfig || seen.crashmail || seen.timEd || seen.golded) return;
    // timEd's area lines use fidoconfig's keywords, the description in quotes first.
    const FidoconfigKeyword keyword = FidoconfigKeywordOf(words[0]);
    const bool fidoArea = keyword == FidoconfigKeyword::kEchoArea || keyword == FidoconfigKeyword::kNetmailArea ||
                          keyword == FidoconfigKeyword::kLocalArea;
    if (fidoArea && words.size() >= 2 && words[1].front() == '"') {
        seen.timEd = line.number;
    } else if (SameWord(words[0], "AREADEF")) {
        seen.golded = line.number;
    } else if (IsFidoconfigLine(words)) {
        seen.fidoconfig = line.number;
        seen.fidoconfigKeyword = std::string(words[0]);
    } else if (IsCrashmailLine(words)) {
        seen.crashmail = line.number;
        seen.crashmailKeyword = UpperCaseText(std::string(words[0]));
    }
}

}  // namespace

bool AreaListKindOf(std::string_view content, AreaListKind& kind, std::string& why) {
    if (size_t nul = content.find('\0'); nul != std::string_view::npos) {
        kind = AreaListKind::kFastEcho;
        if (HeaderFitsContent(content)) {
            why = "it holds binary records";
            return true;
        }
        why = "it holds a NUL byte (at byte " + std::to_string(nul) + ") but does not begin as FASTECHO.CFG does";
        return false;
    }
    LinesSeen seen;
    ForEachListLine(content, [&](const ListLine& line) { SeeLine(line, seen); });
    const std::string at = "line ";
    if (seen.timEd != 0) {
        why = at + std::to_string(seen.timEd) + " is a timEd area line (a description in quotes before the tag)";
        return false;
    }
    if (seen.golded != 0) {
        why = at + std::to_string(seen.golded) + " is a GoldED AREADEF line";
        return false;
    }
    if (seen.fidoconfig != 0) {
        kind = AreaListKind::kFidoconfig;
        why = at + std::to_string(seen.fidoconfig) + " begins with the fidoconfig keyword " + seen.fidoconfigKeyword;
        // hpt refuses a configuration with a line it has no keyword for.
        if (seen.notFidoconfig == 0) return true;
        why += ", but line " + std::to_string(seen.notFidoconfig) + " begins with a word that is no fidoconfig keyword";
        return false;
    }
    if (seen.crashmail != 0) {
        kind = AreaListKind::kCrashmail;
        why = at + std::to_string(seen.crashmail) + " is a crashmail " + seen.crashmailKeyword + " line";
        return true;
    }
    if (seen.pathLines > 0 && seen.pathLines * 2 >= seen.areaLines) {
        kind = AreaListKind::kAreasBbs;
        why = at + std::to_string(seen.firstPathLine) + " begins with a message base path";
        return true;
    }
    kind = AreaListKind::kNa;
    if (seen.notNa != 0) {
        why = seen.notNaWhy;
        return false;
    }
    if (seen.naLines == 0) {
        why = "it holds no area line";
        return false;
    }
    why = "its lines are area tags and descriptions";
    return true;
}
