#include "foreign/fidoconfig_areas.h"

#include <algorithm>

#include "common/wildcard.h"
#include "foreign/list_text.h"

namespace {

// The options of an area line that make its source area; the others (purging, dupes,
// links and their options) are passed over. The last of an option given twice wins.
struct AreaOptions {
    std::string base;
    bool baseGiven = false;
    bool passthrough = false;  // -pass anywhere
    std::string group;
    std::string description;
    bool descriptionGiven = false;
    std::string address;
    bool addressGiven = false;
    std::string missingValue;  // an option that needs a value and has none
};

void ReadOptions(const std::vector<std::string>& tokens, size_t from, AreaOptions& o) {
    for (size_t k = from; k < tokens.size(); ++k) {
        const std::string& t = tokens[k];
        if (SameWord(t, "-pass")) o.passthrough = true;
        std::string* value = SameWord(t, "-b")   ? &o.base
                             : SameWord(t, "-g") ? &o.group
                             : SameWord(t, "-d") ? &o.description
                             : SameWord(t, "-a") ? &o.address
                                                 : nullptr;
        if (value == nullptr) continue;
        if (k + 1 >= tokens.size()) {
            o.missingValue = t;
            return;
        }
        if (value == &o.base) o.baseGiven = true;
        if (value == &o.address) o.addressGiven = true;
        if (value == &o.description) o.descriptionGiven = true;
        *value = tokens[++k];
    }
}

// The defaults line's words over the defaults it starts from: "passthrough" is a word of
// its own there.
FidoconfigDefaults DefaultsOf(FidoconfigDefaults start, const std::vector<std::string>& tokens) {
    for (const std::string& t : tokens) {
        if (SameWord(t, "passthrough"))
            start.passthrough = true;
        else
            start.options.push_back(t);
    }
    AreaOptions o;
    ReadOptions(start.options, 0, o);
    start.passthrough = start.passthrough || o.passthrough;
    return start;
}

void Problem(FidoconfigAreas& areas, const std::string& file, int line, std::string text) {
    AddListProblem(areas.list, {file, line, std::move(text)});
}

}  // namespace

// An area line, as hpt's parseArea takes it: an echo area starts from the defaults
// (its group's, when a pattern of an AreaGroup matches its tag), a netmail or local
// area from none; the path is the word after the tag when it holds a "/" (or is
// Passthrough); the options follow.
void ReadFidoconfigArea(FidoconfigAreas& areas, const HostBasePlacer& dosPathOf, FidoconfigKeyword keyword,
                        std::string_view word, const std::vector<std::string>& tokens, const std::string& file,
                        int line) {
    if (keyword == FidoconfigKeyword::kBadArea || keyword == FidoconfigKeyword::kDupeArea) return;
    if (tokens.empty()) return Problem(areas, file, line, std::string(word) + " names no area");
    const bool echo = keyword == FidoconfigKeyword::kEchoArea;
    FidoconfigDefaults defaults;
    if (echo) {
        defaults = areas.echoDefaults;
        for (const FidoconfigGroup& g : areas.groups) {
            bool member = false;
            for (const std::string& p : g.patterns) member = member || WildcardMatch(p, tokens[0]);
            if (!member) continue;
            defaults = g.defaults;
            break;
        }
    }
    size_t optionsFrom = 1;
    bool passthrough = defaults.passthrough;
    std::string path;
    if (tokens.size() >= 2 && SameWord(tokens[1], "passthrough")) {
        passthrough = true;
        optionsFrom = 2;
    } else if (tokens.size() >= 2 && tokens[1].find('/') != std::string::npos) {
        path = tokens[1];
        optionsFrom = 2;
    } else if (!passthrough) {
        return Problem(areas, file, line, std::string(word) + " names no path");
    }
    std::vector<std::string> options = defaults.options;
    options.insert(options.end(), tokens.begin() + optionsFrom, tokens.end());
    AreaOptions o;
    ReadOptions(options, 0, o);
    if (!o.missingValue.empty()) return Problem(areas, file, line, "the option " + o.missingValue + " has no value");
    passthrough = passthrough || o.passthrough;
    const std::string baseWord = o.baseGiven ? o.base : defaults.msgWithoutB ? "Msg" : "Squish";
    const SourceFormat format = SameWord(baseWord, "Jam")      ? SourceFormat::kJam
                                : SameWord(baseWord, "Squish") ? SourceFormat::kSquish
                                : SameWord(baseWord, "Msg")    ? SourceFormat::kMsg
                                                               : SourceFormat::kOther;
    if (!passthrough && format == SourceFormat::kOther)
        return Problem(areas, file, line, "the message base format -b " + baseWord + " is none of Squish, Jam and Msg");

    SourceArea area;
    area.tag = tokens[0];
    // hpt takes the description of the line, or else of the EchoAreaDefaults in force
    // (a group's defaults give none).
    AreaOptions own, echoOptions;
    ReadOptions(std::vector<std::string>(tokens.begin() + optionsFrom, tokens.end()), 0, own);
    ReadOptions(areas.echoDefaults.options, 0, echoOptions);
    area.description = own.descriptionGiven ? own.description : echoOptions.description;
    area.group = o.group;
    area.type = keyword == FidoconfigKeyword::kNetmailArea ? SourceAreaType::kNetmail
                : keyword == FidoconfigKeyword::kLocalArea ? SourceAreaType::kLocal
                                                           : SourceAreaType::kEchomail;
    area.file = file;
    area.line = line;
    if (passthrough) {
        area.format = SourceFormat::kPassthrough;
        area.formatText = "passthrough";
    } else {
        area.format = format;
        area.formatText = baseWord;
        PlaceHostBase(path, dosPathOf, area);
    }
    if (o.addressGiven && !ParseFtnAddress(o.address, area.address)) {
        area.unusable = "its address -a " + o.address + " is not a network address";
    }
    areas.list.areas.push_back(std::move(area));
}

void ReadFidoconfigDefaults(FidoconfigAreas& areas, FidoconfigKeyword keyword, std::string_view word,
                            const std::vector<std::string>& tokens, const std::string& file, int line) {
    if (keyword == FidoconfigKeyword::kEchoAreaDefaults) {
        const bool off = tokens.empty() || (tokens.size() == 1 && SameWord(tokens[0], "OFF"));
        areas.echoDefaults = DefaultsOf(FidoconfigDefaults{{}, false, true}, off ? std::vector<std::string>() : tokens);
        return;
    }
    if (tokens.empty()) return Problem(areas, file, line, std::string(word) + " names no group");
    FidoconfigGroup* group = nullptr;
    for (FidoconfigGroup& g : areas.groups) {
        if (SameWord(g.name, tokens[0])) group = &g;
    }
    const std::vector<std::string> rest(tokens.begin() + 1, tokens.end());
    if (keyword == FidoconfigKeyword::kAreaGroup) {
        // A group named again adds patterns, which may also be given with commas.
        if (group == nullptr) group = &areas.groups.emplace_back(FidoconfigGroup{tokens[0], {}, {}});
        for (const std::string& t : rest) {
            for (size_t at = 0; at < t.size();) {
                const size_t end = std::min(t.find(',', at), t.size());
                if (end > at) group->patterns.push_back(t.substr(at, end - at));
                at = end + 1;
            }
        }
        return;
    }
    if (group == nullptr)
        return Problem(areas, file, line,
                       "AreaGroupDefaults for " + tokens[0] + ", which no AreaGroup line before it defines");
    group->defaults = DefaultsOf(areas.echoDefaults, rest);
}
