// Writes the bash, zsh and fish completion of zorva and zorva-tool from the programs' own
// --help, so that what the shells offer is what the help lists and cannot drift from it:
//   make_completion ZORVA ZORVA_TOOL OUTDIR  ->  OUTDIR/zorva.bash, OUTDIR/_zorva, OUTDIR/zorva.fish
// What is read from zorva-tool's help (CLI11's layout): the commands under "Subcommands:",
// each command's "Options:" and "Positionals:" rows; an option takes a value when its row
// names a type, whose {a,b} list gives the values (X-Y a range of letters or digits); FILE
// is a file; "--json=compact" in an option's text is a value it takes after "=". From
// zorva's help: every word "zorva /X" or "zorva -x" (the program as its usage line names it)
// and every word "(also -h and /?)" names.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Option {
    std::vector<std::string> names;       // "-y", "--yes"
    bool value = false;                   // takes a value, as the next word
    bool file = false;                    // that value is a file
    bool many = false;                    // may be given again
    std::vector<std::string> values;      // the values it takes, when the help lists them
    std::vector<std::string> afterEqual;  // --json=compact: values after "=" only
    std::string help;
};

struct Operand {
    std::string name;
    bool file = false;
    bool many = false;
    std::vector<std::string> values;
};

struct Command {
    std::string name, help;
    std::vector<Option> options;
    std::vector<Operand> operands;
};

std::string Run(const std::string& exe, const std::string& args) {
    const std::string line = "COLUMNS=1000 '" + exe + "' " + args + " 2>&1";
    FILE* p = popen(line.c_str(), "r");
    if (p == nullptr) return "";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    if (pclose(p) != 0) {
        std::cerr << "make_completion: " << line << " failed\n";
        std::exit(1);
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// "{all,A-Z,1-6}" -> all A B ... Z 1 2 ... 6
std::vector<std::string> ListedValues(const std::string& type) {
    std::vector<std::string> values;
    const size_t open = type.find('{'), close = type.find('}');
    if (open == std::string::npos || close == std::string::npos) return values;
    for (const std::string& v : Split(type.substr(open + 1, close - open - 1), ',')) {
        if (v.size() == 3 && v[1] == '-' && v[0] < v[2] && std::isalnum(v[0]) && std::isalnum(v[2]))
            for (char c = v[0]; c <= v[2]; ++c) values.push_back(std::string(1, c));
        else
            values.push_back(v);
    }
    return values;
}

// A section's rows: "  head  text", the text continued on lines indented further.
struct Row {
    std::string head, text;
};
std::vector<Row> Section(const std::vector<std::string>& lines, const std::string& title) {
    std::vector<Row> rows;
    bool in = false;
    for (const std::string& l : lines) {
        if (l == title) {
            in = true;
            continue;
        }
        if (!in) continue;
        if (l.empty() || l[0] != ' ') break;
        if (l.size() > 2 && l[2] != ' ') {
            const size_t gap = l.find("  ", 2);
            Row r;
            r.head = l.substr(2, gap == std::string::npos ? std::string::npos : gap - 2);
            if (gap != std::string::npos) {
                const size_t text = l.find_first_not_of(' ', gap);
                if (text != std::string::npos) r.text = l.substr(text);
            }
            rows.push_back(r);
        } else if (!rows.empty()) {
            const size_t text = l.find_first_not_of(' ');
            if (text != std::string::npos) rows.back().text += (rows.back().text.empty() ? "" : " ") + l.substr(text);
        }
    }
    return rows;
}

std::vector<Option> Options(const std::vector<std::string>& lines) {
    std::vector<Option> options;
    for (const Row& r : Section(lines, "Options:")) {
        Option o;
        const size_t space = r.head.find(' ');
        o.names = Split(r.head.substr(0, space), ',');
        std::string type = space == std::string::npos ? "" : r.head.substr(space + 1);
        for (const char* extra : {"Needs:", "Excludes:"}) {
            const size_t at = type.find(extra);
            if (at != std::string::npos) type.erase(at);
        }
        while (!type.empty() && type.back() == ' ') type.pop_back();
        o.value = !type.empty();
        o.many = type.find("...") != std::string::npos;
        o.file = type.rfind("FILE", 0) == 0;
        o.values = ListedValues(type);
        o.help = r.text;
        for (const std::string& name : o.names)
            for (size_t at = r.text.find(name + "="); at != std::string::npos; at = r.text.find(name + "=", at + 1)) {
                std::string value;
                for (size_t k = at + name.size() + 1;
                     k < r.text.size() && std::islower(static_cast<unsigned char>(r.text[k])); ++k)
                    value += r.text[k];
                if (!value.empty()) o.afterEqual.push_back(value);
            }
        options.push_back(o);
    }
    return options;
}

std::vector<Operand> Operands(const std::vector<std::string>& lines, const std::vector<std::string>& commands) {
    std::vector<Operand> operands;
    for (const Row& r : Section(lines, "Positionals:")) {
        Operand p;
        const size_t space = r.head.find(' ');
        p.name = r.head.substr(0, space);
        const std::string type = space == std::string::npos ? "" : r.head.substr(space + 1);
        p.many = type.find("...") != std::string::npos;
        p.file = p.name == "FILE";
        p.values = p.name == "COMMAND" ? commands : ListedValues(type);
        operands.push_back(p);
    }
    return operands;
}

// The help of the program and of each of its commands.
struct Tool {
    std::vector<Option> options;
    std::vector<Command> commands;
};

Tool ReadTool(const std::string& exe) {
    Tool t;
    const std::vector<std::string> top = Lines(Run(exe, "--help"));
    t.options = Options(top);
    std::vector<std::string> names;
    for (const Row& r : Section(top, "Subcommands:")) names.push_back(r.head);
    for (const Row& r : Section(top, "Subcommands:")) {
        Command c;
        c.name = r.head;
        c.help = r.text;
        const std::vector<std::string> lines = Lines(Run(exe, c.name + " --help"));
        c.options = Options(lines);
        c.operands = Operands(lines, names);
        t.commands.push_back(c);
    }
    return t;
}

// A word up to a blank or one of `ends`.
std::string WordAt(const std::string& text, size_t at, const char* ends) {
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && !std::strchr(ends, text[end]))
        ++end;
    return text.substr(at, end - at);
}

std::vector<std::string> ZorvaWords(const std::string& exe) {
    const std::string help = Run(exe, "--help");
    std::vector<std::string> words;
    auto add = [&words](const std::string& w) {
        if (w.size() > 1 && std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    };
    // The program as its help names it ("Usage: zorva-os2 [/C | /V]" in the OS/2 build).
    const std::string name = help.rfind("Usage: ", 0) == 0 ? WordAt(help, 7, "") + " " : "zorva ";
    // "zorva /C", "zorva --help", not "zorva-tool drives --export".
    for (size_t at = help.find(name); at != std::string::npos; at = help.find(name, at + 1)) {
        const bool alone = at == 0 || !(std::isalnum(static_cast<unsigned char>(help[at - 1])) || help[at - 1] == '-' ||
                                        help[at - 1] == '_');
        const size_t word = at + name.size();
        if (alone && word < help.size() && (help[word] == '/' || help[word] == '-')) add(WordAt(help, word, ",;:)"));
    }
    // "(also -h)", "(also -h and /?)": the other spellings of the option before it.
    for (size_t at = help.find("(also "); at != std::string::npos; at = help.find("(also ", at + 1)) {
        const size_t close = help.find(')', at);
        if (close == std::string::npos) break;
        std::istringstream spellings(help.substr(at + 6, close - at - 6));
        for (std::string w; spellings >> w;) {
            while (!w.empty() && (w.back() == ',' || w.back() == ';')) w.pop_back();
            if (!w.empty() && (w[0] == '-' || w[0] == '/')) add(w);
        }
    }
    return words;
}

std::string Join(const std::vector<std::string>& words, const char* by = " ") {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : by) + w;
    return text;
}

std::vector<std::string> AllNames(const std::vector<Option>& options) {
    std::vector<std::string> names;
    for (const Option& o : options) names.insert(names.end(), o.names.begin(), o.names.end());
    return names;
}

// What a help row says first, as a whole phrase: its text without the parts in parentheses
// or brackets, up to the first ";" or the end of the first sentence ("." before a blank or
// the end; "a .NA list", "'...'" go on).
std::string Short(const std::string& help) {
    std::string text;
    int depth = 0;
    for (size_t i = 0; i < help.size(); ++i) {
        const char c = help[i];
        if (c == '(' || c == '[') {
            ++depth;
            while (!text.empty() && text.back() == ' ') text.pop_back();
            continue;
        }
        if (depth > 0) {
            if (c == ')' || c == ']') --depth;
            continue;
        }
        if (c == ';') break;
        if (c == '.' && (i + 1 == help.size() || help[i + 1] == ' ') && !(i > 0 && help[i - 1] == '.')) break;
        text += c;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == ',' || text.back() == ':')) text.pop_back();
    return text;
}

std::string Quoted(const std::string& text) {  // '...' for every shell here
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

const char* kHead = "generated by make_completion from the --help of zorva and zorva-tool; do not edit";

std::string Bash(const Tool& t, const std::vector<std::string>& zorvaWords) {
    std::ostringstream s;
    s << "# bash completion of zorva, zorva-os2, zorva-tool and zorva-tool-os2 (" << kHead << ").\n"
      << "# Needs only bash's own complete; bash-completion loads it by the command's name.\n\n";
    std::vector<std::string> names;
    for (const Command& c : t.commands) names.push_back(c.name);
    s << "_zorva_tool_commands=" << Quoted(Join(names)) << "\n";
    // Options keyed by command ("." the program's own); their values keyed "COMMAND OPTION"
    // (" OPTION" the program's own): @file a file, else the values.
    s << "declare -gA _zorva_tool_options=([.]=" << Quoted(Join(AllNames(t.options)));
    for (const Command& c : t.commands) s << " [" << c.name << "]=" << Quoted(Join(AllNames(c.options)));
    s << ")\ndeclare -gA _zorva_tool_values=(";
    auto values = [&s](const std::string& command, const std::vector<Option>& options) {
        for (const Option& o : options)
            if (o.value)
                for (const std::string& n : o.names)
                    s << " [" << Quoted(command + " " + n) << "]=" << Quoted(o.file ? "@file" : Join(o.values));
    };
    values("", t.options);
    for (const Command& c : t.commands) values(c.name, c.options);
    s << ")\ndeclare -gA _zorva_tool_after_equal=(";
    for (const Command& c : t.commands)
        for (const Option& o : c.options)
            if (!o.afterEqual.empty())
                for (const std::string& n : o.names)
                    s << " [" << Quoted(c.name + " " + n) << "]=" << Quoted(Join(o.afterEqual));
    s << ")\n# Keyed \"COMMAND N\", the Nth operand from 0; \"COMMAND *\" every one after the last named.\n"
      << "declare -gA _zorva_tool_operands=(";
    for (const Command& c : t.commands)
        for (size_t i = 0; i < c.operands.size(); ++i) {
            const Operand& p = c.operands[i];
            const std::string key = c.name + " " + (p.many ? "*" : std::to_string(i));
            s << " [" << Quoted(key) << "]=" << Quoted(p.file ? "@file" : Join(p.values));
        }
    s << ")\n";
    s << R"(_zorva_words=)" << Quoted(Join(zorvaWords)) << "\n";
    s << R"(
_zorva_offer() {  # $1: the words, or @file; $2: what is typed
    if [[ $1 == @file ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$2")
    else
        mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
    fi
}

_zorva_tool() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" operands=0 i w equal=""
    # bash splits --json=pretty into "--json" "=" "pretty".
    if [[ $cur == = ]]; then equal=$prev cur=""
    elif [[ $prev == = ]]; then equal=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    for ((i = 1; i < COMP_CWORD; i++)); do
        w=${COMP_WORDS[i]}
        if [[ $w == = ]]; then ((i++)); continue; fi
        if [[ -n ${_zorva_tool_values["$command $w"]+x} || -n ${_zorva_tool_values[" $w"]+x} ]]; then
            ((i++)); continue
        fi
        [[ $w == -* ]] && continue
        if [[ -z $command ]]; then command=$w; else ((operands++)); fi
    done
    if [[ -n $equal ]]; then
        [[ -n ${_zorva_tool_after_equal["$command $equal"]+x} ]] && _zorva_offer "${_zorva_tool_after_equal["$command $equal"]}" "$cur"
        return
    fi
    if [[ -n ${_zorva_tool_values["$command $prev"]+x} ]]; then _zorva_offer "${_zorva_tool_values["$command $prev"]}" "$cur"; return; fi
    if [[ -n ${_zorva_tool_values[" $prev"]+x} ]]; then _zorva_offer "${_zorva_tool_values[" $prev"]}" "$cur"; return; fi
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then _zorva_offer "${_zorva_tool_options[.]}" "$cur"
        else _zorva_offer "$_zorva_tool_commands" "$cur"
        fi
        return
    fi
    if [[ $cur == -* ]]; then _zorva_offer "${_zorva_tool_options[$command]}" "$cur"; return; fi
    if [[ -n ${_zorva_tool_operands["$command $operands"]+x} ]]; then _zorva_offer "${_zorva_tool_operands["$command $operands"]}" "$cur"
    elif [[ -n ${_zorva_tool_operands["$command *"]+x} ]]; then _zorva_offer "${_zorva_tool_operands["$command *"]}" "$cur"
    fi
}

_zorva() {
    COMPREPLY=()
    ((COMP_CWORD == 1)) && _zorva_offer "$_zorva_words" "${COMP_WORDS[COMP_CWORD]}"
}

complete -F _zorva_tool zorva-tool zorva-tool-os2
complete -F _zorva zorva zorva-os2
)";
    return s.str();
}

std::string ZshDescription(const std::string& help) {
    std::string text;
    for (char c : Short(help)) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') text += '\\';
        text += c;
    }
    return text;
}

std::string ZshArguments(const std::vector<Option>& options) {
    std::string arguments;
    for (const Option& o : options) {
        const std::string exclusive = o.names.size() > 1 && !o.many ? "(" + Join(o.names) + ")" : "";
        for (const std::string& n : o.names) {
            std::string argument = (o.many ? "*" : exclusive) + n;
            if (!o.afterEqual.empty()) argument += "=-";
            argument += "[" + ZshDescription(o.help) + "]";
            if (o.value) {
                const std::string what = o.file ? "_files" : o.values.empty() ? " " : "(" + Join(o.values) + ")";
                argument += ":value:" + what;
            } else if (!o.afterEqual.empty()) {
                argument += "::value:(" + Join(o.afterEqual) + ")";
            }
            arguments += " \\\n        " + Quoted(argument);
        }
    }
    return arguments;
}

std::string Zsh(const Tool& t, const std::vector<std::string>& zorvaWords) {
    std::ostringstream s;
    s << "#compdef zorva zorva-os2 zorva-tool zorva-tool-os2\n# zsh completion (" << kHead << ").\n\n";
    s << "_zorva_tool() {\n    local -a commands\n    commands=(";
    for (const Command& c : t.commands) s << " \\\n        " << Quoted(c.name + ":" + Short(c.help));
    s << ")\n    local curcontext=$curcontext state line\n    _arguments -C" << ZshArguments(t.options)
      << " \\\n        '1:command:->command' '*::argument:->argument' && return\n"
      << "    case $state in\n        command) _describe -t commands command commands ;;\n"
      << "        argument)\n            case $words[1] in\n";
    for (const Command& c : t.commands) {
        s << "                " << c.name << ") _arguments" << ZshArguments(c.options);
        for (size_t i = 0; i < c.operands.size(); ++i) {
            const Operand& p = c.operands[i];
            const std::string what = p.file ? "_files" : "(" + Join(p.values) + ")";
            s << " \\\n        "
              << Quoted((p.many ? std::string("*") : std::to_string(i + 1)) + ":" + p.name + ":" + what);
        }
        s << " ;;\n";
    }
    s << "            esac ;;\n    esac\n}\n\n";
    std::vector<std::string> quoted;  // "/?" is a pattern to zsh
    for (const std::string& w : zorvaWords) quoted.push_back(Quoted(w));
    s << "_zorva_program() {\n    (( CURRENT == 2 )) && compadd -- " << Join(quoted) << "\n}\n\n";
    s << "case $service in\n    zorva | zorva-os2) _zorva_program \"$@\" ;;\n    *) _zorva_tool \"$@\" ;;\nesac\n";
    return s.str();
}

std::string Fish(const Tool& t, const std::vector<std::string>& zorvaWords) {
    std::ostringstream s;
    s << "# fish completion (" << kHead << ").\n"
      << "# fish loads it by the command's name: installed once under each of the four names.\n\n";
    std::vector<std::string> names;
    for (const Command& c : t.commands) names.push_back(c.name);
    s << "for tool in zorva-tool zorva-tool-os2\n    complete -c $tool -f\n";
    auto option = [&s](const std::string& condition, const Option& o) {
        s << "    complete -c $tool -n " << Quoted(condition);
        for (const std::string& n : o.names) s << (n.rfind("--", 0) == 0 ? " -l " + n.substr(2) : " -s " + n.substr(1));
        if (o.value) s << (o.file ? " -r -F" : " -x");
        if (!o.values.empty()) s << " -a " << Quoted(Join(o.values));
        if (!o.afterEqual.empty()) s << " -a " << Quoted(Join(o.afterEqual));
        s << " -d " << Quoted(Short(o.help)) << "\n";
    };
    const std::string top = "not __fish_seen_subcommand_from " + Join(names);
    for (const Option& o : t.options) option(top, o);
    for (const Command& c : t.commands)
        s << "    complete -c $tool -n " << Quoted(top) << " -a " << c.name << " -d " << Quoted(Short(c.help)) << "\n";
    for (const Command& c : t.commands) {
        const std::string in = "__fish_seen_subcommand_from " + c.name;
        for (const Option& o : c.options) option(in, o);
        for (const Operand& p : c.operands) {
            // Files only for a word that is no option: "--json=" is not followed by a file.
            s << "    complete -c $tool -n "
              << Quoted(p.file ? in + "; and not string match -q -- '-*' (commandline -ct)" : in);
            if (p.file)
                s << " -F";
            else
                s << " -a " << Quoted(Join(p.values));
            s << " -d " << Quoted(p.name) << "\n";
        }
    }
    s << "end\n\nfor program in zorva zorva-os2\n    complete -c $program -f\n";
    for (const std::string& w : zorvaWords) {
        std::string literal;  // fish expands what -a gives: "/?" would be a pattern matching no file
        for (char c : w) literal += std::strchr("?*", c) != nullptr ? std::string("\\") + c : std::string(1, c);
        s << "    complete -c $program -n __fish_is_first_arg -a " << Quoted(literal) << "\n";
    }
    s << "end\n";
    return s.str();
}

void Write(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::cerr << "make_completion: cannot write " << file << "\n";
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_completion ZORVA ZORVA_TOOL OUTDIR\n";
        return 64;
    }
    const Tool tool = ReadTool(argv[2]);
    const std::vector<std::string> words = ZorvaWords(argv[1]);
    if (tool.commands.empty() || words.empty()) {
        std::cerr << "make_completion: no commands or no words found in the help\n";
        return 65;
    }
    const std::string dir = argv[3];
    Write(dir + "/zorva.bash", Bash(tool, words));
    Write(dir + "/_zorva", Zsh(tool, words));
    Write(dir + "/zorva.fish", Fish(tool, words));
    return 0;
}
