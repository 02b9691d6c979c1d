/*
 * Turns a fidoconfig text and the files it includes into an AreaList. ReadFidoconfig sets up one
 * Reader, whose File reads a file through the host, joins continued lines and hands the result to
 * Line. Line settles the condition keywords first, drops what stands in a branch not taken,
 * replaces the [VAR]s and passes the words on to Set, Include, Address or the area readers.
 * Include calls File again in the middle of the outer file, so variables, open conditions and the
 * comment character are shared between files and take effect in reading order. A line that cannot
 * be used becomes a problem in the list, and reading goes on behind it.
 */
#include "foreign/fidoconfig.h"

#include <map>
#include <vector>

#include "common/letters.h"
#include "common/path_parts.h"
#include "common/wildcard.h"
#include "foreign/fidoconfig_areas.h"
#include "foreign/fidoconfig_keywords.h"
#include "foreign/list_text.h"

namespace {

// A configuration that includes more than this is refused rather than read forever.
constexpr int kMaxIncludeDepth = 16;
// Depth alone does not bound the work, since a file may be read again once it is closed: sixteen
// files that each include the next one twice would come to 65535 reads.
constexpr int kMaxFilesRead = 256;
// No value of a variable, and no line after [VAR] are replaced, is longer: "set x=[x][x]"
// over and over doubles a value each line.
constexpr size_t kLongestLine = 64 * 1024;

// The words of a line; a word in double quotes may hold blanks (the quotes are dropped).
std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && IsBlank(text[k])) ++k;
        if (k >= text.size()) break;
        if (text[k] == '"') {
            size_t end = text.find('"', k + 1);
            // A quote that is never closed takes the rest of the text; k then lands past the end,
            // which stops the loop.
            if (end == std::string_view::npos) end = text.size();
            tokens.emplace_back(text.substr(k + 1, end - k - 1));
            k = end + 1;
        } else {
            // A quote counts only at the start of a word: a"b c" gives the two words a"b and c".
            size_t start = k;
            while (k < text.size() && !IsBlank(text[k])) ++k;
            tokens.emplace_back(text.substr(start, k - start));
        }
    }
    return tokens;
}

std::string Unquoted(std::string_view text) {
    text = TrimBlanks(text);
    // The size test keeps a lone quote from being taken as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// One open if: whether the block around it reads lines, whether its current branch
// does, and whether one of its branches did.
struct Condition {
    // Fixed when the if is met; the lines around it cannot change state before its endif.
    bool outerActive = true;
    bool taking = false;
    // Keeps a later elseif or else from being taken as well.
    bool anyTaken = false;
    // From here on only endif is accepted.
    bool elseSeen = false;
    // Where the if stands, for the report when its endif never comes.
    std::string file;
    int line = 0;
};

struct Reader {
    const FidoconfigHost& host;
    FidoconfigAreas areas;
    std::map<std::string, std::string> variables;  // by upper-case name
    // Changed by a CommentChar line, from there on and in whichever file is read next.
    char commentChar = '#';
    std::vector<std::string> including;  // the files being read, outermost first
    // Unlike including, this never goes down when a file ends.
    int filesRead = 0;
    std::vector<Condition> conditions;
    WantedAddress firstAddress;  // the first Address line's: every area's AKA by default

    void Problem(const std::string& file, int line, std::string text) {
        AddListProblem(areas.list, {file, line, std::move(text)});
    }

    // The innermost condition is enough to look at: its outerActive already sums up the ones
    // around it.
    bool Active() const { return conditions.empty() || (conditions.back().outerActive && conditions.back().taking); }

    bool Lookup(const std::string& name, std::string& value) const {
        // A variable set in the configuration hides the environment's, and one set to an empty
        // value still counts as found. The environment is asked for the name as written, then in
        // upper case.
        if (auto v = variables.find(UpperCaseText(name)); v != variables.end()) {
            value = v->second;
            return true;
        }
        return host.environment && (host.environment(name, value) || host.environment(UpperCaseText(name), value));
    }

    // [NAME] replaced by its value; names that are not set are added to unset and left.
    // False when the line would grow past kLongestLine.
    bool Expand(std::string_view text, std::vector<std::string>& unset, std::string& out) const {
        out.clear();
        size_t k = 0;
        while (k < text.size()) {
            size_t open = text.find('[', k);
            size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
            // A bracket without its partner is plain text: the rest is copied as it is.
            if (close == std::string_view::npos) {
                out.append(text.substr(k));
                break;
            }
            out.append(text.substr(k, open - k));
            std::string name(text.substr(open + 1, close - open - 1));
            std::string value;
            if (!name.empty() && Lookup(name, value)) {
                // The value goes to out and is not scanned again, so a value that itself holds [x]
                // cannot start an endless replacement.
                out += value;
            } else {
                if (!name.empty()) unset.push_back(name);
                out.append(text.substr(open, close - open + 1));
            }
            if (out.size() > kLongestLine) return false;
            k = close + 1;
        }
        return out.size() <= kLongestLine;
    }

    // "A==B", "A!=B", "A=~pattern", "A!~pattern", letter case aside; false in ok when
    // the text is none of these.
    bool Evaluate(std::string_view text, bool& ok) const {
        static const char* const kOperators[] = {"==", "!=", "=~", "!~"};
        size_t at = std::string_view::npos;
        std::string_view op;
        for (const char* candidate : kOperators) {
            size_t found = text.find(candidate);
            // The leftmost operator wins, not the first in the table: in "a!==b" the != at 1 beats
            // the == at 2, which leaves "=b" as the right side. A candidate that is not found
            // yields npos, which is never less than at.
            if (found < at) {
                at = found;
                op = candidate;
            }
        }
        ok = at != std::string_view::npos;
        if (!ok) return false;
        std::string_view left = TrimBlanks(text.substr(0, at)), right = TrimBlanks(text.substr(at + 2));
        // The second character picks the comparison (= for equal words, ~ for a pattern on the
        // right); a leading ! turns the result round.
        bool result = op[1] == '=' ? SameWord(left, right) : WildcardMatch(right, left);
        return op[0] == '!' ? !result : result;
    }

    bool Holds(std::string_view text, const std::string& file, int line) {
        // The blank is required, so that a condition such as "nothing==x" is not read as a
        // negation.
        bool negate = text.size() > 3 && SameWord(text.substr(0, 3), "not") && IsBlank(text[3]);
        if (negate) text = TrimBlanks(text.substr(3));
        std::vector<std::string> unset;
        std::string expanded;
        // Names that are not set are no problem here, unlike in Expanded: [NAME] stays as literal
        // text and is compared as such.
        bool ok = Expand(text, unset, expanded);
        bool value = ok && Evaluate(expanded, ok);
        if (!ok)
            Problem(file, line,
                    "the condition \"" + std::string(text.substr(0, 80)) + "\" is not understood: taken as false");
        // A condition that is not understood is false even behind "not"; negating it would take
        // the branch.
        return ok && (negate ? !value : value);
    }

    bool Defined(std::string_view text) const {
        // NAME, "NAME", [NAME] and "[NAME]" all ask for the same variable. The quotes must go
        // first, or the brackets inside them would not be at the ends.
        std::string name = Unquoted(text);
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
        std::string value;
        return Lookup(name, value);
    }

    // The condition keywords, read even where lines are not taken.
    void Conditional(FidoconfigKeyword keyword, std::string_view word, std::string_view rest, const std::string& file,
                     int line) {
        switch (keyword) {
        case FidoconfigKeyword::kIf:
        case FidoconfigKeyword::kIfdef:
        case FidoconfigKeyword::kIfndef: {
            Condition c;
            // Must be asked before the push below, while the enclosing condition is still the
            // innermost.
            c.outerActive = Active();
            c.file = file;
            c.line = line;
            // Inside a block that is not read the condition is not evaluated, so it reports no
            // problems.
            if (c.outerActive)
                c.taking = keyword == FidoconfigKeyword::kIf ? Holds(rest, file, line)
                                                             : Defined(rest) == (keyword == FidoconfigKeyword::kIfdef);
            c.anyTaken = c.taking;
            // Pushed even where lines are not taken, so that its own endif closes it and not the
            // outer if's.
            conditions.push_back(c);
            return;
        }
        default: break;
        }
        // A second else, or an elseif after else, is reported and leaves the condition as it was;
        // endif is still accepted then.
        if (conditions.empty() || (keyword != FidoconfigKeyword::kEndif && conditions.back().elseSeen)) {
            Problem(file, line, std::string(word) + (conditions.empty() ? " without an if before it" : " after else"));
            return;
        }
        Condition& c = conditions.back();
        if (keyword == FidoconfigKeyword::kEndif) {
            conditions.pop_back();
        } else if (keyword == FidoconfigKeyword::kElse) {
            // This can become true in a block that is not read; Active still says no there,
            // because outerActive is false.
            c.taking = !c.anyTaken;
            c.anyTaken = true;
            c.elseSeen = true;
        } else {
            // Holds comes last so that an elseif behind a taken branch is neither evaluated nor
            // reported.
            c.taking = !c.anyTaken && c.outerActive && Holds(rest, file, line);
            c.anyTaken = c.anyTaken || c.taking;
        }
    }

    // The text before a comment: commentChar with blanks on both sides begins one.
    std::string_view WithoutComment(std::string_view text) const {
        // Starts at 1 because a blank must come before; a comment at the very start is caught in
        // Line.
        for (size_t k = 1; k < text.size(); ++k) {
            if (text[k] == commentChar && IsBlank(text[k - 1]) && (k + 1 == text.size() || IsBlank(text[k + 1])))
                return TrimBlanks(text.substr(0, k));
        }
        return text;
    }

    // The words after the keyword with every [VAR] replaced; false when they cannot be
    // (a problem says why).
    bool Expanded(std::string_view rest, const std::string& file, int line, std::string& expanded) {
        if (rest.find('`') != std::string_view::npos) {
            Problem(file, line, "needs the output of a command, which is not run here");
            return false;
        }
        std::vector<std::string> unset;
        if (!Expand(rest, unset, expanded)) {
            Problem(file, line,
                    "grows past " + std::to_string(kLongestLine) + " characters as its [VAR]s are replaced");
            return false;
        }
        // The whole line is given up, since a leftover [NAME] would otherwise end up in an area's
        // path or tag. Only the first such name is reported.
        if (!unset.empty()) {
            Problem(file, line, "[" + unset[0] + "] is not set");
            return false;
        }
        return true;
    }

    void Set(const std::string& expanded, const std::string& file, int line) {
        size_t eq = expanded.find('=');
        // Cuts at the first =, so "a=b=c" sets A to "b=c". Without any = the whole text becomes
        // the name, and the test below refuses it.
        std::string name = std::string(TrimBlanks(std::string_view(expanded).substr(0, eq)));
        if (eq == std::string::npos || name.empty()) {
            Problem(file, line, "set needs NAME=VALUE");
            return;
        }
        // Stored in upper case because Lookup searches that way. The [VAR]s were replaced before
        // this call, so "set x=[x]y" builds on the old value.
        variables[UpperCaseText(name)] = Unquoted(std::string_view(expanded).substr(eq + 1));
    }

    void Include(const std::string& expanded, const std::string& file, int line) {
        std::string name = Unquoted(expanded);
        if (name.empty()) {
            Problem(file, line, "include names no file");
            return;
        }
        // A relative name starts from the directory of the file that holds the include line, not
        // from that of the first file.
        if (name.front() != '/') name = PathDirectory(file, false) + name;
        File(name, file, line);
    }

    void Address(const std::string& expanded) {
        WantedAddress address;
        const std::vector<std::string> tokens = Tokens(expanded);
        // An address that does not parse is passed over, which leaves the place to a later Address
        // line.
        if (!firstAddress.given && !tokens.empty() && ParseFtnAddress(tokens[0], address)) firstAddress = address;
    }

    void Line(std::string_view text, const std::string& file, int line) {
        if (HoldsControlCharacter(text)) {
            Problem(file, line, "holds control characters: not a line of text");
            return;
        }
        if (text.empty() || text.front() == commentChar) return;
        text = WithoutComment(text);
        size_t keywordEnd = text.find_first_of(" \t");
        std::string_view word = text.substr(0, keywordEnd);
        std::string_view rest =
            keywordEnd == std::string_view::npos ? std::string_view() : TrimBlanks(text.substr(keywordEnd));
        const FidoconfigKeyword keyword = FidoconfigKeywordOf(word);
        // Handled before the Active test, or the else and endif of a branch not taken would never
        // be seen. Their text is passed on unexpanded; Holds replaces the [VAR]s itself.
        switch (keyword) {
        case FidoconfigKeyword::kIf:
        case FidoconfigKeyword::kIfdef:
        case FidoconfigKeyword::kIfndef:
        case FidoconfigKeyword::kElseif:
        case FidoconfigKeyword::kElse:
        case FidoconfigKeyword::kEndif: return Conditional(keyword, word, rest, file, line);
        default: break;
        }
        // Leaving before Expanded means that a command or an unset variable on a line the import
        // does not use raises no problem.
        if (!Active() || keyword == FidoconfigKeyword::kOther) return;
        // hpt refuses a configuration with such a line. The word is not shown: on a
        // damaged line it could be a password.
        if (keyword == FidoconfigKeyword::kNone)
            return Problem(file, line, "begins with a word that is no fidoconfig keyword");
        if (keyword == FidoconfigKeyword::kCommentChar) {
            // "CommentChar #" while # is current loses its # to WithoutComment and arrives with an
            // empty rest, which rightly changes nothing.
            if (!rest.empty()) commentChar = rest.front();
            return;
        }
        std::string expanded;
        if (!Expanded(rest, file, line, expanded)) return;
        switch (keyword) {
        case FidoconfigKeyword::kSet: return Set(expanded, file, line);
        case FidoconfigKeyword::kInclude: return Include(expanded, file, line);
        case FidoconfigKeyword::kAddress: return Address(expanded);
        case FidoconfigKeyword::kEchoArea:
        case FidoconfigKeyword::kNetmailArea:
        case FidoconfigKeyword::kLocalArea:
        case FidoconfigKeyword::kBadArea:
        case FidoconfigKeyword::kDupeArea:
            return ReadFidoconfigArea(areas, host.dosPathOf, keyword, word, Tokens(expanded), file, line);
        case FidoconfigKeyword::kEchoAreaDefaults:
        case FidoconfigKeyword::kAreaGroup:
        case FidoconfigKeyword::kAreaGroupDefaults:
            return ReadFidoconfigDefaults(areas, keyword, word, Tokens(expanded), file, line);
        default: return;
        }
    }

    // Reads one file; from names the line that includes it (empty for the first file).
    void File(const std::string& path, const std::string& fromFile, int fromLine) {
        // Trouble with opening a file is reported at the line that includes it; the first file has
        // no such line and answers for itself.
        const std::string& reportFile = fromFile.empty() ? path : fromFile;
        for (const std::string& open : including) {
            // Only files still open count: including the same file twice in a row is allowed.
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
            Problem(reportFile, fromLine,
                    (fromFile.empty() ? "cannot be read: " : "includes " + path + ", which cannot be read: ") + error);
            return;
        }
        ++filesRead;
        // Every return above comes before this push, so it is always matched by the pop at the
        // end.
        including.push_back(path);
        // " \" at the end: the next line goes on this one. The joined line grows by each
        // line it takes, so that a long run of them is read in linear time.
        std::string joined;
        // 0 outside a run of continued lines, the number of the run's first line inside one, -1
        // while the rest of an overlong run is skipped.
        int joinedFrom = 0;
        auto continues = [](std::string_view t) {
            return t.size() >= 2 && t.back() == '\\' && IsBlank(t[t.size() - 2]);
        };
        ForEachListLine(text, [&](const ListLine& l) {
            if (joinedFrom == 0) {
                if (!continues(l.text)) return Line(l.text, path, l.number);
                joined.assign(l.text);
                joinedFrom = l.number;
                return;
            }
            if (joinedFrom > 0) {
                // joined still ends in " \" here, or the run would have ended: "EchoArea a \" and
                // "-b 4" become "EchoArea a -b 4".
                joined.pop_back();  // the "\"
                while (!joined.empty() && IsBlank(joined.back())) joined.pop_back();
                joined += ' ';
                joined.append(l.text);
                if (joined.size() > kLongestLine) {
                    Problem(path, joinedFrom, "is continued past " + std::to_string(kLongestLine) + " characters");
                    joinedFrom = -1;  // the rest of the run goes with it
                }
            }
            // Testing the joined text lets a line of only "\" carry the run on, as the blank added
            // above stands before it. In a skipped run there is no such blank, hence the separate
            // test below.
            const std::string_view end = joinedFrom > 0 ? std::string_view(joined) : l.text;
            if (continues(end) || (joinedFrom < 0 && end == "\\")) return;
            if (joinedFrom > 0) Line(joined, path, joinedFrom);
            joinedFrom = 0;
        });
        // The file may end inside a run; what was gathered so far is still read.
        if (joinedFrom > 0) Line(joined, path, joinedFrom);
        including.pop_back();
    }
};

}  // namespace

AreaList ReadFidoconfig(const std::string& hostPath, const FidoconfigHost& host) {
    // Aggregate initialisation: the values must stay in the order of Reader's fields.
    Reader reader{host, {}, {}, '#', {}, 0, {}, {}};
    reader.variables["OS"] = "UNIX";
    // Empty but set, so "ifdef UNIX" holds.
    reader.variables["UNIX"] = "";
    reader.variables["MODULE"] = "hpt";
    reader.File(hostPath, std::string(), 0);
    // Checked only after the last file, because an if opened in one file may be closed in another.
    for (const Condition& c : reader.conditions) reader.Problem(c.file, c.line, "if without endif");
    // hpt gives an area without -a the first Address line's address.
    for (SourceArea& a : reader.areas.list.areas) {
        if (!a.address.given && a.unusable.find("-a") == std::string::npos) a.address = reader.firstAddress;
    }
    // A member of a local is not moved on return by itself; without std::move the whole list would
    // be copied.
    return std::move(reader.areas.list);
}
