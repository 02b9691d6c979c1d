#include "foreign/crashmail.h"

#include <string>

#include "common/letters.h"
#include "foreign/list_text.h"

namespace {

// The lengths crashmail keeps of a word (what it holds, its last byte the end).
constexpr size_t kWordRoom = 200;
constexpr size_t kTagRoom = 80;
constexpr size_t kPathRoom = 80;
constexpr size_t kDescriptionRoom = 80;

// One word from at on: blanks skipped, then up to the next blank, or in double quotes up
// to the closing one; "\" takes the next character as it is. A longer word is cut to
// room - 1 characters, as crashmail cuts it. False at the end of the line (a word of
// two quotes is an empty word).
bool NextWord(std::string_view line, size_t& at, size_t room, std::string& word) {
    word.clear();
    while (at < line.size() && IsBlank(line[at])) ++at;
    const bool quoted = at < line.size() && line[at] == '"';
    if (quoted) ++at;
    while (at < line.size() && (quoted ? line[at] != '"' : !IsBlank(line[at]))) {
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        if (word.size() + 1 < room) word += line[at];
        ++at;
    }
    if (at < line.size()) ++at;  // the blank or the closing quote
    return quoted || !word.empty();
}

enum class Keyword { kUnknown, kTosser, kAka, kArea, kNetmail, kLocalArea, kDescription, kGroup, kUnconfirmed };

struct KeywordName {
    const char* word;
    Keyword keyword;
};
constexpr KeywordName kKeywords[] = {
    {"AKA", Keyword::kAka},
    {"AREA", Keyword::kArea},
    {"NETMAIL", Keyword::kNetmail},
    {"LOCALAREA", Keyword::kLocalArea},
    {"DESCRIPTION", Keyword::kDescription},
    {"GROUP", Keyword::kGroup},
    {"UNCONFIRMED", Keyword::kUnconfirmed},
};
// The keywords of crashmail 1.7 that say nothing of an area Telegard could have: nodes,
// passwords, routes, packers, paths of its own, filters. Their lines are not read.
constexpr const char* kTosserKeywords[] = {
    "ADDNODE",
    "ADDTID",
    "ALLOWKILLSENT",
    "ALLOWRESCAN",
    "ANSWERAUDIT",
    "ANSWERRECEIPT",
    "AREAFIXHELP",
    "AREAFIXINFO",
    "AREAFIXMAXLINES",
    "AREAFIXNAME",
    "AREAFIXREMOVE",
    "AREALIST",
    "BANNED",
    "BEFOREPACK",
    "BEFORETOSS",
    "BOUNCE",
    "BOUNCEHEADER",
    "BOUNCEHEADERONLY",
    "BOUNCEMSG",
    "BOUNCEPOINTS",
    "CHANGE",
    "CHECKPKTDEST",
    "CHECKSEENBY",
    "COPY",
    "CREATEPKTDIR",
    "DEFAULTGROUP",
    "DEFAULTZONE",
    "DEFREADONLY",
    "DOMAIN",
    "DUPEFILE",
    "DUPEMODE",
    "EXECUTE",
    "EXPORT",
    "FILEATTACH",
    "FILTER",
    "FLOWCRLF",
    "FORCEINTL",
    "FORWARDPASSTHRU",
    "GROUPNAME",
    "IGNOREDUPES",
    "IGNORESEENBY",
    "IMPORT",
    "IMPORTAREAFIX",
    "IMPORTEMPTYNETMAIL",
    "IMPORTSEENBY",
    "INBOUND",
    "INCLUDEFORWARD",
    "JAM_HIGHWATER",
    "JAM_LINK",
    "JAM_MAXOPEN",
    "JAM_QUICKLINK",
    "KEEPDAYS",
    "KEEPNUM",
    "KILL",
    "LOGFILE",
    "LOGLEVEL",
    "LOOPMODE",
    "MANDATORY",
    "MAXBUNDLESIZE",
    "MAXPKTSIZE",
    "MSG_HIGHWATER",
    "MSG_WRITEBACK",
    "NODE",
    "NODELIST",
    "NODIRECTATTACH",
    "NOEXPORTNETMAIL",
    "NOMAXOUTBOUNDZONE",
    "NOROUTE",
    "OUTBOUND",
    "PACKER",
    "PACKETDIR",
    "PATH3D",
    "PKTFROM",
    "REMAPMSG",
    "REMNODE",
    "REMOTEAF",
    "REMOTESYSOP",
    "REMOVEWHENFEED",
    "ROUTE",
    "STATSFILE",
    "STRIPRE",
    "SYSOP",
    "TEMPDIR",
    "TWIT",
    "WEEKDAYNAMING",
    "WRITEBAD",
    "WRITELOG",
};

Keyword KeywordOf(std::string_view word) {
    for (const KeywordName& k : kKeywords) {
        if (SameWord(word, k.word)) return k.keyword;
    }
    for (const char* k : kTosserKeywords) {
        if (SameWord(word, k)) return Keyword::kTosser;
    }
    return Keyword::kUnknown;
}

bool SameAddress(const WantedAddress& a, const WantedAddress& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

struct Reader {
    const std::string& fileName;
    const HostBasePlacer& place;
    AreaList list;
    std::vector<WantedAddress> akas;
    // The area the lines after an area line belong to; false after an area line that
    // could not be read, so that its lines go to no other area.
    bool areaOpen = false;
    bool areaLineSeen = false;

    void Problem(int line, std::string text) { AddListProblem(list, {fileName, line, std::move(text)}); }

    // "AREA TAG AKA [FORMAT PATH]", as crashmail takes it.
    void Area(Keyword keyword, std::string_view text, size_t at, int line) {
        areaOpen = false;
        areaLineSeen = true;
        const char* name = keyword == Keyword::kNetmail     ? "NETMAIL"
                           : keyword == Keyword::kLocalArea ? "LOCALAREA"
                                                            : "AREA";
        std::string tag, aka, format, path;
        if (!NextWord(text, at, kTagRoom, tag)) return Problem(line, std::string(name) + " names no area tag");
        const std::string area = std::string(name) + " \"" + tag + "\"";
        if (!NextWord(text, at, kWordRoom, aka)) return Problem(line, area + " names no AKA");
        WantedAddress address;
        if (!ParseFtnAddress(aka, address)) return Problem(line, area + ": its AKA " + aka + " is no network address");
        bool known = false;
        for (const WantedAddress& a : akas) known = known || SameAddress(a, address);
        if (!known) return Problem(line, area + ": its AKA " + aka + " is on no AKA line before it");
        const bool base = NextWord(text, at, kWordRoom, format);
        if (base && !SameWord(format, "JAM") && !SameWord(format, "MSG"))
            return Problem(line, area + ": the message base format " + format + " is neither JAM nor MSG");
        if (base && !NextWord(text, at, kPathRoom, path)) return Problem(line, area + " names no path after " + format);
        const bool bad = keyword == Keyword::kArea && SameWord(tag, "BAD");
        if (!base && (keyword != Keyword::kArea || bad))
            return Problem(line, area + " names no message base, which only an echomail area may go without");

        SourceArea a;
        a.tag = tag;
        a.address = address;
        a.file = fileName;
        a.line = line;
        a.type = keyword == Keyword::kNetmail     ? SourceAreaType::kNetmail
                 : keyword == Keyword::kLocalArea ? SourceAreaType::kLocal
                                                  : SourceAreaType::kEchomail;
        const bool isTemplate =
            keyword == Keyword::kArea &&
            (SameWord(tag, "DEFAULT") || (tag.size() >= 8 && SameWord(std::string_view(tag).substr(0, 8), "DEFAULT_")));
        if (!base) {
            a.format = SourceFormat::kPassthrough;
            a.formatText = "passthrough";
        } else {
            a.format = SameWord(format, "JAM") ? SourceFormat::kJam : SourceFormat::kMsg;
            a.formatText = UpperCaseText(format);
            // A template's path holds the codes a new area's name replaces.
            if (!isTemplate) PlaceHostBase(path, place, a);
        }
        if (bad) a.unusable = "crashmail's area for bad messages is not imported";
        if (isTemplate) a.unusable = "crashmail's template for new areas is not imported";
        // crashmail looks a tag up in any letter case and takes the first area it finds:
        // a later area of the same tag never gets a message.
        for (const SourceArea& earlier : list.areas) {
            if (!a.unusable.empty() || !SameWord(earlier.tag, tag)) continue;
            a.unusable = "its tag is given before, on line " + std::to_string(earlier.line) +
                         ", and crashmail tosses the tag's mail into that area";
        }
        list.areas.push_back(std::move(a));
        areaOpen = true;
    }

    void Line(std::string_view text, int line) {
        if (HoldsControlCharacter(text)) return Problem(line, "holds control characters: not a line of text");
        size_t at = 0;
        std::string word;
        if (!NextWord(text, at, kWordRoom, word) || (!word.empty() && word.front() == ';')) return;
        const Keyword keyword = KeywordOf(word);
        switch (keyword) {
        // The word is not shown: on a damaged line it may be a password.
        case Keyword::kUnknown: return Problem(line, "begins with a word that is no crashmail keyword");
        case Keyword::kTosser: return;
        case Keyword::kAka: {
            WantedAddress address;
            if (!NextWord(text, at, kWordRoom, word) || !ParseFtnAddress(word, address))
                return Problem(line, "AKA names no network address");
            akas.push_back(address);
            return;
        }
        case Keyword::kArea:
        case Keyword::kNetmail:
        case Keyword::kLocalArea: return Area(keyword, text, at, line);
        case Keyword::kDescription:
        case Keyword::kGroup:
        case Keyword::kUnconfirmed: break;
        }
        if (!areaOpen) {
            if (!areaLineSeen) Problem(line, UpperCaseText(word) + " with no area line before it");
            return;
        }
        SourceArea& area = list.areas.back();
        if (keyword == Keyword::kUnconfirmed) {
            if (area.unusable.empty()) area.unusable = "unconfirmed: crashmail takes it as not there";
            return;
        }
        std::string value;
        if (!NextWord(text, at, keyword == Keyword::kDescription ? kDescriptionRoom : kWordRoom, value) ||
            (keyword == Keyword::kGroup && value.empty()))
            return Problem(line, UpperCaseText(word) + " names nothing");
        if (keyword == Keyword::kDescription) {
            area.description = value;
            return;
        }
        // A group is a letter; crashmail takes the first of the letters given.
        for (char c : value) {
            if (UpperLetter(static_cast<unsigned char>(c)) < 'A' || UpperLetter(static_cast<unsigned char>(c)) > 'Z')
                return Problem(line, "GROUP " + value + " is no group letter A to Z");
        }
        area.group = std::string(1, char(UpperLetter(static_cast<unsigned char>(value[0]))));
    }
};

}  // namespace

AreaList ReadCrashmail(std::string_view text, const std::string& fileName, const HostBasePlacer& place) {
    Reader reader{fileName, place, {}, {}, false, false};
    ForEachListLine(text, [&](const ListLine& line) { reader.Line(line.text, line.number); });
    if (reader.akas.empty()) reader.Problem(0, "has no AKA line, which crashmail needs");
    return std::move(reader.list);
}
