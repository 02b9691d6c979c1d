#include "foreign/fidoconfig.h"

#include <map>
#include <vector>

#include "common/letters.h"
#include "common/path_parts.h"
#include "common/wildcard.h"
#include "foreign/list_text.h"

namespace {

// A configuration that includes more than this is refused rather than read forever.
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxFilesRead = 256;

// The words of a line; a word in double quotes may hold blanks (the quotes are dropped).
std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && IsBlank(text[k])) ++k;
        if (k >= text.size()) break;
        if (text[k] == '"') {
            size_t end = text.find('"', k + 1);
            if (end == std::string_view::npos) end = text.size();
            tokens.emplace_back(text.substr(k + 1, end - k - 1));
            k = end + 1;
        } else {
            size_t start = k;
            while (k < text.size() && !IsBlank(text[k])) ++k;
            tokens.emplace_back(text.substr(start, k - start));
        }
    }
    return tokens;
}

std::string Unquoted(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// The options of an area line that make its source area; the others (purging, dupes,
// links and their options) are passed over.
struct AreaOptions {
    std::string base;
    bool baseGiven = false;
    bool passthrough = false;
    std::string group;
    std::string description;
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
        if (value == &o.base) o.baseGiven = true;
        if (value == &o.address) o.addressGiven = true;
        if (k + 1 >= tokens.size()) {
            o.missingValue = t;
            return;
        }
        *value = tokens[++k];
    }
}

struct AreaGroup {
    std::string name;
    std::vector<std::string> patterns;
    std::vector<std::string> defaults;
};

// One open if: whether the block around it reads lines, whether its current branch
// does, and whether one of its branches did.
struct Condition {
    bool outerActive = true;
    bool taking = false;
    bool anyTaken = false;
    bool elseSeen = false;
    std::string file;
    int line = 0;
};

struct Reader {
    const FidoconfigHost& host;
    AreaList list;
    std::map<std::string, std::string> variables;  // by upper-case name
    char commentChar = '#';
    std::vector<std::string> echoDefaults;
    std::vector<AreaGroup> groups;
    std::vector<std::string> including;  // the files being read, outermost first
    int filesRead = 0;
    std::vector<Condition> conditions;

    void Problem(const std::string& file, int line, std::string text) {
        list.problems.push_back({file, line, std::move(text)});
    }

    bool Active() const { return conditions.empty() || (conditions.back().outerActive && conditions.back().taking); }

    bool Lookup(const std::string& name, std::string& value) const {
        if (auto v = variables.find(UpperCaseText(name)); v != variables.end()) {
            value = v->second;
            return true;
        }
        return host.environment && (host.environment(name, value) || host.environment(UpperCaseText(name), value));
    }

    // [NAME] replaced by its value; names that are not set are added to unset and left.
    std::string Expand(std::string_view text, std::vector<std::string>& unset) const {
        std::string out;
        size_t k = 0;
        while (k < text.size()) {
            size_t open = text.find('[', k);
            size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
            if (close == std::string_view::npos) {
                out.append(text.substr(k));
                break;
            }
            out.append(text.substr(k, open - k));
            std::string name(text.substr(open + 1, close - open - 1));
            std::string value;
            if (!name.empty() && Lookup(name, value)) {
                out += value;
            } else {
                if (!name.empty()) unset.push_back(name);
                out.append(text.substr(open, close - open + 1));
            }
            k = close + 1;
        }
        return out;
    }

    // "A==B", "A!=B", "A=~pattern", "A!~pattern", letter case aside; false in ok when
    // the text is none of these.
    bool Evaluate(std::string_view text, bool& ok) const {
        static const char* const kOperators[] = {"==", "!=", "=~", "!~"};
        size_t at = std::string_view::npos;
        std::string_view op;
        for (const char* candidate : kOperators) {
            size_t found = text.find(candidate);
            if (found < at) {
                at = found;
                op = candidate;
            }
        }
        ok = at != std::string_view::npos;
        if (!ok) return false;
        std::string_view left = TrimBlanks(text.substr(0, at)), right = TrimBlanks(text.substr(at + 2));
        bool result = op[1] == '=' ? SameWord(left, right) : WildcardMatch(right, left);
        return op[0] == '!' ? !result : result;
    }

    // Handles the condition keywords; false when keyword is none of them.
    bool Conditional(std::string_view keyword, std::string_view rest, const std::string& file, int line) {
        auto condition = [&](std::string_view text) {
            bool negate = text.size() > 3 && SameWord(text.substr(0, 3), "not") && IsBlank(text[3]);
            if (negate) text = TrimBlanks(text.substr(3));
            std::vector<std::string> unset;
            std::string expanded = Expand(text, unset);
            bool ok = true;
            bool value = Evaluate(expanded, ok);
            if (!ok) Problem(file, line, "the condition \"" + std::string(text) + "\" is not understood: taken as false");
            return ok && (negate ? !value : value);
        };
        auto defined = [&](std::string_view text) {
            std::string name = Unquoted(text);
            if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
            std::string value;
            return Lookup(name, value);
        };
        bool isIf = SameWord(keyword, "if"), isIfdef = SameWord(keyword, "ifdef"), isIfndef = SameWord(keyword, "ifndef");
        if (isIf || isIfdef || isIfndef) {
            Condition c;
            c.outerActive = Active();
            c.file = file;
            c.line = line;
            if (c.outerActive) c.taking = isIf ? condition(rest) : defined(rest) == isIfdef;
            c.anyTaken = c.taking;
            conditions.push_back(c);
            return true;
        }
        bool isElseif = SameWord(keyword, "elseif"), isElse = SameWord(keyword, "else"),
             isEndif = SameWord(keyword, "endif");
        if (!isElseif && !isElse && !isEndif) return false;
        if (conditions.empty() || (!isEndif && conditions.back().elseSeen)) {
            Problem(file, line, std::string(keyword) + (conditions.empty() ? " without an if before it" : " after else"));
            return true;
        }
        Condition& c = conditions.back();
        if (isEndif) {
            conditions.pop_back();
        } else if (isElse) {
            c.taking = !c.anyTaken;
            c.anyTaken = true;
            c.elseSeen = true;
        } else {
            c.taking = !c.anyTaken && c.outerActive && condition(rest);
            c.anyTaken = c.anyTaken || c.taking;
        }
        return true;
    }

    void Area(std::string_view keyword, const std::vector<std::string>& tokens, const std::string& file, int line) {
        bool netmail = SameWord(keyword, "NetmailArea") || SameWord(keyword, "NetArea");
        bool local = SameWord(keyword, "LocalArea");
        if (tokens.size() < 2) {
            Problem(file, line, std::string(keyword) + (tokens.empty() ? " names no area" : " names no path"));
            return;
        }
        if (SameWord(keyword, "BadArea") || SameWord(keyword, "DupeArea")) return;

        // Defaults first, then a group's, then the line's own: the last word wins.
        std::vector<std::string> options;
        if (!netmail) options = echoDefaults;
        for (const AreaGroup& g : groups) {
            bool member = false;
            for (const std::string& p : g.patterns) member = member || WildcardMatch(p, tokens[0]);
            if (!member) continue;
            options.insert(options.end(), g.defaults.begin(), g.defaults.end());
            break;
        }
        bool passthroughDefault = !options.empty() && SameWord(options[0], "passthrough");
        options.insert(options.end(), tokens.begin() + 2, tokens.end());
        AreaOptions o;
        ReadOptions(options, 0, o);
        if (!o.missingValue.empty()) {
            Problem(file, line, "the option " + o.missingValue + " has no value");
            return;
        }

        SourceArea area;
        area.tag = tokens[0];
        area.description = o.description;
        area.group = o.group;
        area.type = netmail ? SourceAreaType::kNetmail : local ? SourceAreaType::kLocal : SourceAreaType::kEchomail;
        area.file = file;
        area.line = line;
        const std::string& path = tokens[1];
        if (SameWord(path, "passthrough") || o.passthrough || (passthroughDefault && !o.baseGiven)) {
            area.format = SourceFormat::kPassthrough;
            area.formatText = "passthrough";
        } else {
            area.formatText = o.baseGiven ? o.base : "Msg";
            area.format = SameWord(area.formatText, "Jam")      ? SourceFormat::kJam
                          : SameWord(area.formatText, "Squish") ? SourceFormat::kSquish
                          : SameWord(area.formatText, "Msg")    ? SourceFormat::kMsg
                                                                : SourceFormat::kOther;
            PlaceHostBase(path, host.dosPathOf, area);
        }
        if (o.addressGiven && !ParseFtnAddress(o.address, area.address)) {
            area.unusable = "its address -a " + o.address + " is not a network address";
        }
        list.areas.push_back(std::move(area));
    }

    void Line(std::string_view text, const std::string& file, int line) {
        if (HoldsControlCharacter(text)) {
            Problem(file, line, "holds control characters: not a line of text");
            return;
        }
        if (text.empty() || text.front() == commentChar) return;
        for (size_t k = 1; k < text.size(); ++k) {
            if (text[k] == commentChar && IsBlank(text[k - 1]) && (k + 1 == text.size() || IsBlank(text[k + 1]))) {
                text = TrimBlanks(text.substr(0, k));
                break;
            }
        }
        size_t keywordEnd = text.find_first_of(" \t");
        std::string_view keyword = text.substr(0, keywordEnd);
        std::string_view rest = keywordEnd == std::string_view::npos ? std::string_view() : TrimBlanks(text.substr(keywordEnd));
        if (Conditional(keyword, rest, file, line) || !Active()) return;

        bool isArea = SameWord(keyword, "EchoArea") || SameWord(keyword, "NetmailArea") ||
                      SameWord(keyword, "NetArea") || SameWord(keyword, "LocalArea") ||
                      SameWord(keyword, "BadArea") || SameWord(keyword, "DupeArea");
        bool isInclude = SameWord(keyword, "include"), isSet = SameWord(keyword, "set");
        bool isDefaults = SameWord(keyword, "EchoAreaDefaults") || SameWord(keyword, "AreaGroup") ||
                          SameWord(keyword, "AreaGroupDefaults");
        if (SameWord(keyword, "commentChar")) {
            if (!rest.empty()) commentChar = rest.front();
            return;
        }
        if (!isArea && !isInclude && !isSet && !isDefaults) return;
        if (rest.find('`') != std::string_view::npos) {
            Problem(file, line, "needs the output of a command, which is not run here");
            return;
        }
        std::vector<std::string> unset;
        std::string expanded = Expand(rest, unset);
        if (!unset.empty()) {
            Problem(file, line, "[" + unset[0] + "] is not set");
            return;
        }
        if (isSet) {
            size_t eq = expanded.find('=');
            std::string name = std::string(TrimBlanks(std::string_view(expanded).substr(0, eq)));
            if (eq == std::string::npos || name.empty()) {
                Problem(file, line, "set needs NAME=VALUE");
                return;
            }
            variables[UpperCaseText(name)] = Unquoted(std::string_view(expanded).substr(eq + 1));
        } else if (isInclude) {
            std::string name = Unquoted(expanded);
            if (name.empty()) {
                Problem(file, line, "include names no file");
                return;
            }
            if (name.front() != '/') name = PathDirectory(file, false) + name;
            File(name, file, line);
        } else if (isArea) {
            Area(keyword, Tokens(expanded), file, line);
        } else {
            std::vector<std::string> tokens = Tokens(expanded);
            if (SameWord(keyword, "EchoAreaDefaults")) {
                echoDefaults = tokens;
                if (tokens.size() == 1 && SameWord(tokens[0], "OFF")) echoDefaults.clear();
                return;
            }
            if (tokens.empty()) {
                Problem(file, line, std::string(keyword) + " names no group");
                return;
            }
            AreaGroup* group = nullptr;
            for (AreaGroup& g : groups) {
                if (SameWord(g.name, tokens[0])) group = &g;
            }
            if (group == nullptr) group = &groups.emplace_back(AreaGroup{tokens[0], {}, {}});
            // A group named again adds patterns; its defaults are given anew.
            if (SameWord(keyword, "AreaGroup")) {
                group->patterns.insert(group->patterns.end(), tokens.begin() + 1, tokens.end());
            } else {
                group->defaults.assign(tokens.begin() + 1, tokens.end());
            }
        }
    }

    // Reads one file; from names the line that includes it (empty for the first file).
    void File(const std::string& path, const std::string& fromFile, int fromLine) {
        const std::string& reportFile = fromFile.empty() ? path : fromFile;
        for (const std::string& open : including) {
            if (open == path) {
                Problem(reportFile, fromLine, "includes " + path + ", which is being read already");
                return;
            }
        }
        if (int(including.size()) >= kMaxIncludeDepth || filesRead >= kMaxFilesRead) {
            Problem(reportFile, fromLine, "includes " + path + ": too many files included");
            return;
        }
        std::string text, error;
        if (!host.readFile || !host.readFile(path, text, error)) {
            Problem(reportFile, fromLine, (fromFile.empty() ? "cannot be read: " : "includes " + path + ", which cannot be read: ") + error);
            return;
        }
        ++filesRead;
        including.push_back(path);
        std::vector<ListLine> lines = ListLines(text);
        for (size_t k = 0; k < lines.size(); ++k) {
            int number = lines[k].number;
            std::string_view lineText = lines[k].text;
            std::string joined;
            // " \" at the end: the next line goes on this one.
            while (lineText.size() >= 2 && lineText.back() == '\\' && IsBlank(lineText[lineText.size() - 2]) &&
                   k + 1 < lines.size()) {
                joined = std::string(TrimBlanks(lineText.substr(0, lineText.size() - 1))) + " " +
                         std::string(lines[++k].text);
                lineText = joined;
            }
            Line(lineText, path, number);
        }
        including.pop_back();
    }
};

}  // namespace

AreaList ReadFidoconfig(const std::string& hostPath, const FidoconfigHost& host) {
    Reader reader{host, {}, {}, '#', {}, {}, {}, 0, {}};
    reader.variables["OS"] = "UNIX";
    reader.variables["UNIX"] = "";
    reader.variables["MODULE"] = "hpt";
    reader.File(hostPath, std::string(), 0);
    for (const Condition& c : reader.conditions) reader.Problem(c.file, c.line, "if without endif");
    return std::move(reader.list);
}
