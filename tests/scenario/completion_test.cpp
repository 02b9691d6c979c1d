// The shell completion as installed, asked by the real bash, zsh and fish, against the help
// of this build's programs: every command, option and value the help lists is offered,
// and nothing else, under the names this build has on PATH.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/tool_tree.h"

namespace {

using Words = std::set<std::string>;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

Words Expand(const std::string& list) {  // "all,A-Z,1-6"
    Words words;
    std::istringstream in(list);
    for (std::string w; std::getline(in, w, ',');) {
        if (w.size() == 3 && w[1] == '-')
            for (char c = w[0]; c <= w[2]; ++c) words.insert(std::string(1, c));
        else
            words.insert(w);
    }
    return words;
}

// One help as a reader finds it in the text: the rows of a section begin two spaces in.
struct Help {
    Words commands;
    Words longOptions;
    std::map<std::string, Words> values;  // option -> the values its row lists
    Words operandValues;                  // the {...} of the first operand's row
    bool json = false;
    std::map<std::string, std::string> texts;  // command or long option -> its row's text, lines joined
};

Help ReadHelp(const std::string& text) {
    Help h;
    std::string section;
    std::vector<std::string> row;  // the names of the row read last
    auto addText = [&h, &row](const std::string& part) {
        const size_t at = part.find_first_not_of(' ');
        if (at == std::string::npos) return;
        for (const std::string& name : row) h.texts[name] += (h.texts[name].empty() ? "" : " ") + part.substr(at);
    };
    for (const std::string& l : Lines(text)) {
        if (!l.empty() && l[0] != ' ') section = l;
        if (l.size() > 2 && l.rfind("   ", 0) == 0) addText(l);
        if (l.size() < 3 || l[0] != ' ' || l[1] != ' ' || l[2] == ' ') continue;
        const std::string head = l.substr(2, l.find("  ", 2) - 2);
        row.clear();
        if (section == "Subcommands:") row.push_back(head);
        std::smatch list;
        const bool listed = std::regex_search(head, list, std::regex("\\{([^}]*)\\}"));
        if (section == "Subcommands:") h.commands.insert(head);
        if (section == "Positionals:" && listed && h.operandValues.empty()) h.operandValues = Expand(list[1]);
        if (section != "Options:") {
            addText(l.substr(std::min(l.size(), 2 + head.size())));
            continue;
        }
        static const std::regex longName("--[a-z-]+");
        for (auto it = std::sregex_iterator(head.begin(), head.end(), longName); it != std::sregex_iterator(); ++it) {
            h.longOptions.insert(it->str());
            // "--list Excludes: --to --force": the row is --list's alone.
            const size_t others = std::min(head.find("Needs:"), head.find("Excludes:"));
            if (size_t(it->position()) < others) row.push_back(it->str());
            if (listed) h.values[it->str()] = Expand(list[1]);
            if (it->str() == "--json") h.json = true;
        }
        addText(l.substr(std::min(l.size(), 2 + head.size())));
    }
    return h;
}

// A shell's offers for a line whose last word is being completed.
class Shells {
public:
    explicit Shells(const std::string& prefix) : prefix_(prefix) {
        fixtures::WriteText(home_ / "offers.zsh", kZshOffers);
        env_ = {{"PATH", prefix + "/bin:/usr/bin:/bin"},
                {"HOME", home_.path()},
                {"XDG_CONFIG_HOME", home_ / "config"},
                {"XDG_DATA_DIRS", prefix + "/share"},
                {"XDG_DATA_HOME", home_ / "data"}};
    }

    Words Bash(const std::string& line) {
        // bash's completion file is found by the command's name; bash splits words at "=".
        const std::string program = line.substr(0, line.find(' '));
        const std::string script =
            "source \"$0\"; COMP_WORDS=(); w=''; s=$1;"
            "for ((k = 0; k < ${#s}; k++)); do c=${s:k:1};"
            "  if [[ $c == ' ' ]]; then COMP_WORDS+=(\"$w\"); w='';"
            "  elif [[ $c == = ]]; then COMP_WORDS+=(\"$w\" '='); w=''; else w+=$c; fi; done;"
            "COMP_WORDS+=(\"$w\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
            "$(complete -p \"${COMP_WORDS[0]}\" | awk '{print $3}'); printf '%s\\n' \"${COMPREPLY[@]}\"";
        harness::Ran r = harness::RunToEnd(
            "/bin/bash", {"-c", script, prefix_ + "/share/bash-completion/completions/" + program, line}, env_);
        EXPECT_EQ(r.code, 0) << line << r.err;
        return Offers(r.out, "");
    }

    Words Zsh(const std::string& line) {
        harness::Ran r = harness::RunToEnd(
            "/usr/bin/zsh", {"-f", home_ / "offers.zsh", prefix_ + "/share/zsh/site-functions", line}, env_);
        EXPECT_EQ(r.code, 0) << line << r.err;
        return Offers(r.out, "");
    }

    Words Fish(const std::string& line) {
        std::vector<std::pair<std::string, std::string>> env = env_;
        env.push_back({"COMPLETION_LINE", line});
        harness::Ran r = harness::RunToEnd("/usr/bin/fish", {"-c", "complete -C \"$COMPLETION_LINE\""}, env);
        EXPECT_EQ(r.code, 0) << line << r.err;
        // fish shows an option whose value follows "=" also as "--json=", and the values as
        // "--json=pretty": the option and its values are what it offers.
        const size_t equal = line.rfind('=');
        return Offers(r.out,
                      equal != std::string::npos && equal > line.rfind(' ') ? line.substr(line.rfind(' ') + 1) : "");
    }

    // What fish shows beside each offer ("--json<Tab>print one JSON object ...").
    std::map<std::string, std::string> FishDescriptions(const std::string& line) {
        std::vector<std::pair<std::string, std::string>> env = env_;
        env.push_back({"COMPLETION_LINE", line});
        harness::Ran r = harness::RunToEnd("/usr/bin/fish", {"-c", "complete -C \"$COMPLETION_LINE\""}, env);
        std::map<std::string, std::string> described;
        for (const std::string& l : Lines(r.out))
            if (l.find('\t') != std::string::npos) described[l.substr(0, l.find('\t'))] = l.substr(l.find('\t') + 1);
        return described;
    }

private:
    static Words Offers(const std::string& out, const std::string& typed) {
        Words words;
        for (std::string l : Lines(out)) {
            l = l.substr(0, l.find('\t'));
            if (l.empty() || (l.back() == '=' && typed.empty())) continue;
            words.insert(typed.empty() ? l : l.substr(typed.size()));
        }
        return words;
    }

    // zsh completes only inside its line editor: a zsh on a pseudo-terminal (zpty) is
    // given the line and a Tab, with compadd wrapped to print every match it is handed, as
    // the word the line then holds means it (zsh inserts "/?" as "/\?").
    static constexpr const char* kZshOffers = R"(zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D; PROMPT=''"
zpty -w z 'compadd() { local -a hits; if (( ${@[(I)-(O|A|D)]} )); then builtin compadd "$@"; return; fi; builtin compadd -A hits "$@"; local h; for h in $hits; do print -r -- "<off""er>${(Q)h}"; done; builtin compadd "$@" }'
zpty -w z 'bindkey "^I" complete-word; offers_done() { print -r -- "<do""ne>"; }; zle -N offers_done; bindkey "^X" offers_done'
zpty -w -n z "$2"$'\t'$'\x18'
zpty -r z out "*<done>*"
print -r -- "$out" | tr -d '\r' | grep -ao '<offer>[^<]*' | sed 's/^<offer>//'
zpty -d z
)";

    std::string prefix_;
    fixtures::TempDir home_;
    std::vector<std::pair<std::string, std::string>> env_;
};

Words Starting(const Words& words, const std::string& prefix) {
    Words out;
    for (const std::string& w : words)
        if (w.rfind(prefix, 0) == 0) out.insert(w);
    return out;
}

std::string Shown(const Words& words) {
    std::string text;
    for (const std::string& w : words) text += w + " ";
    return text;
}

// Whether a shell's description of an offer is its help row's text up to the end of a
// phrase: the row's words, with what stands in parentheses or brackets left out, followed
// there by nothing, a ";" or a sentence's ".". "print one JSON object of what was" (cut
// where "(or would be) removed" began) is not.
bool WholePhrase(const std::string& said, const std::string& row) {
    std::string plain;
    int depth = 0;
    for (char c : row) {
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        else if (depth == 0 && !(c == ' ' && (plain.empty() || plain.back() == ' ')))
            plain += c;
    }
    if (plain.rfind(said, 0) != 0 || said.empty()) return false;
    const size_t next = plain.find_first_not_of(' ', said.size());
    if (next == std::string::npos) return true;
    return plain[next] == ';' || (plain[next] == '.' && (next + 1 == plain.size() || plain[next + 1] == ' '));
}

TEST(Completion, EveryShellOffersWhatTheHelpLists) {
    fixtures::TempDir prefix;
    harness::Ran install = harness::RunToEnd(
        "/bin/sh", {"-c", "cmake --install \"$0\" --prefix \"$1\" >/dev/null", ZORVA_BINARY_DIR, prefix.path()});
    ASSERT_EQ(install.code, 0) << install.err;
    const bool os2 = fixtures::ThisBuildIsOs2();
    const std::string tool = os2 ? "zorva-tool-os2" : "zorva-tool";
    const std::string zorva = os2 ? "zorva-os2" : "zorva";

    // What the help of this build's programs lists.
    const Help top = ReadHelp(harness::RunToEnd(harness::ToolExe(), {"--help"}).out);
    ASSERT_FALSE(top.commands.empty());
    struct Case {
        std::string line;
        Words expected;
    };
    std::vector<Case> cases = {{tool + " ", top.commands}, {tool + " --", top.longOptions}};
    for (const std::string& command : top.commands) {
        const Help h = ReadHelp(harness::RunToEnd(harness::ToolExe(), {command, "--help"}).out);
        ASSERT_FALSE(h.longOptions.empty()) << command;
        cases.push_back({tool + " " + command + " --", h.longOptions});
        for (const auto& [option, values] : h.values)
            cases.push_back({tool + " " + command + " " + option + " ", values});
        if (!h.operandValues.empty()) cases.push_back({tool + " " + command + " ", h.operandValues});
        if (h.json) cases.push_back({tool + " " + command + " --json=", {"compact", "pretty"}});
    }
    cases.push_back({tool + " help ", top.commands});
    // zorva's words: what its help shows after its name ("zorva /C", "zorva-os2 --help").
    const std::string zorvaHelp = harness::RunToEnd(harness::ZorvaExe(), {"--help"}, {{"COLUMNS", "1000"}}).out;
    Words zorvaWords;
    const std::regex word("(^|[^-\\w])" + zorva + " ([/-][^\\s,;:)]+)");
    for (auto it = std::sregex_iterator(zorvaHelp.begin(), zorvaHelp.end(), word); it != std::sregex_iterator(); ++it)
        zorvaWords.insert((*it)[2]);
    // and the other spellings a row names: "--help ... (also -h and /?)".
    const std::regex also("\\(also ([^)]*)\\)"), spelling("[/-][^\\s,;]+");
    for (auto it = std::sregex_iterator(zorvaHelp.begin(), zorvaHelp.end(), also); it != std::sregex_iterator(); ++it) {
        const std::string named = (*it)[1];
        for (auto w = std::sregex_iterator(named.begin(), named.end(), spelling); w != std::sregex_iterator(); ++w)
            zorvaWords.insert(w->str());
    }
    ASSERT_TRUE(zorvaWords.count("/C") && zorvaWords.count("--help") && zorvaWords.count("-h") &&
                zorvaWords.count("/?"))
        << zorvaHelp;
    cases.push_back({zorva + " /", Starting(zorvaWords, "/")});  // and no file of /
    cases.push_back({zorva + " -", Starting(zorvaWords, "-")});
    cases.push_back({zorva + " --", Starting(zorvaWords, "--")});

    // The undo options the help lists (--list, --to, --force, --keep) are among them.
    bool undoSeen = false;
    for (const Case& c : cases)
        if (c.line == tool + " undo --") undoSeen = c.expected.count("--list") && c.expected.count("--keep");
    EXPECT_TRUE(undoSeen);

    Shells shells(prefix.path());

    // The descriptions fish shows are whole phrases of the help, for commands and options.
    std::map<std::string, std::map<std::string, std::string>> rowTexts = {{tool + " ", top.texts}};
    for (const std::string& command : top.commands)
        rowTexts[tool + " " + command + " --"] =
            ReadHelp(harness::RunToEnd(harness::ToolExe(), {command, "--help"}).out).texts;
    int described = 0;
    for (const auto& [line, texts] : rowTexts)
        for (const auto& [offer, said] : shells.FishDescriptions(line)) {
            const auto row = texts.find(offer);
            if (row == texts.end()) continue;
            EXPECT_TRUE(WholePhrase(said, row->second)) << "fish: \"" << line << "\" describes " << offer << " as \""
                                                        << said << "\"; its help: " << row->second;
            ++described;
        }
    EXPECT_GT(described, int(top.commands.size())) << "no description was compared with the help";
    for (const Case& c : cases) {
        const std::string last = c.line.substr(c.line.rfind(' ') + 1);
        const std::string typed = last.substr(last.find('=') == std::string::npos ? 0 : last.find('=') + 1);
        const Words expected = Starting(c.expected, typed);
        EXPECT_EQ(Shown(shells.Bash(c.line)), Shown(expected)) << "bash: \"" << c.line << "\"";
        EXPECT_EQ(Shown(shells.Zsh(c.line)), Shown(expected)) << "zsh: \"" << c.line << "\"";
        EXPECT_EQ(Shown(shells.Fish(c.line)), Shown(expected)) << "fish: \"" << c.line << "\"";
    }
}

}  // namespace
