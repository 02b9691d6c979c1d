#include "common/help_text.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

int HelpWidth() {
    const char* columns = std::getenv("COLUMNS");
    if (columns == nullptr || *columns == 0) return 80;
    char* end = nullptr;
    const long width = std::strtol(columns, &end, 10);
    if (*end != 0 || width < 20) return 80;
    return width > 1000 ? 1000 : static_cast<int>(width);
}

namespace {

// The room a text needs beside its column; with less, it moves left.
constexpr size_t kLeastRoom = 20;
// The column an option's text goes on at when its own leaves too little room: under the
// option's name, a little further in.
constexpr size_t kNarrowColumn = 6;

size_t Indent(const std::string& line) {
    const size_t indent = line.find_first_not_of(' ');
    return indent == std::string::npos ? line.size() : indent;
}

// The column a line's text begins in as the help lays it out: after its indent, and for an
// option's or a command's row ("  --wide     rows of any width") after the gap of two or
// more spaces that follows its name. An option's row that is its name alone
// ("  --type TEXT:{fastecho,...}") goes on under the name, at kNarrowColumn.
size_t LaidOutColumn(const std::string& line) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) return 0;
    if (indent != 2) return indent;
    const size_t gap = line.find("  ", indent);
    if (gap == std::string::npos) return line[indent] == '-' ? kNarrowColumn : indent;
    const size_t text = line.find_first_not_of(' ', gap);
    return text == std::string::npos ? indent : text;
}

// The column a line's text goes on at, wrapped to width: its own, or where that leaves too
// little room, kNarrowColumn (or the line's indent, if less), or else the first.
size_t HelpTextColumn(const std::string& line, size_t width) {
    const size_t column = LaidOutColumn(line);
    if (column + kLeastRoom <= width) return column;
    const size_t narrow = std::min(column, kNarrowColumn);
    return narrow + kLeastRoom <= width ? narrow : 0;
}

// "Exit codes:", "Usage: ...": a line that heads what follows, never joined to the one before.
bool StartsSection(const std::string& line) { return line.back() == ':' || line.rfind("Usage:", 0) == 0; }

// Whether lines[i + 1] goes on with the text of lines[i], whose text the help lays out at
// column: it holds text alone, begun at that very column. (The next option's row begins
// further left, and a line that heads a section begins anew.)
bool ContinuesText(const std::vector<std::string>& lines, size_t i, size_t column) {
    if (i + 1 >= lines.size()) return false;
    const std::string& next = lines[i + 1];
    return !next.empty() && Indent(next) == column && LaidOutColumn(next) == column && !StartsSection(next);
}

}  // namespace

std::string WrapHelp(const std::string& text, int width) {
    const size_t room = static_cast<size_t>(width);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string rest = lines[i];
        const size_t laidOut = LaidOutColumn(rest);
        const size_t column = HelpTextColumn(rest, room);
        if (column < laidOut) {
            // Too narrow for the text's own column: a line of text alone moves left to the
            // column it goes on at, and the lines the help continued it on join it first.
            if (Indent(rest) == laidOut) rest = std::string(column, ' ') + rest.substr(laidOut);
            while (ContinuesText(lines, i, laidOut)) rest += " " + lines[++i].substr(laidOut);
        }
        bool first = true;
        while (rest.size() > room) {
            // The last space that leaves the row no wider than the room, past the text's column.
            size_t cut = rest.rfind(' ', room);
            if (cut == std::string::npos || cut <= (first ? column : column + 1)) {
                cut = rest.find(' ', room);  // a word too long for the room stays whole
                if (cut == std::string::npos) break;
            }
            size_t end = cut;
            while (end > 0 && rest[end - 1] == ' ') --end;
            out += rest.substr(0, end) + "\n";
            const size_t next = rest.find_first_not_of(' ', cut);
            rest = next == std::string::npos ? std::string() : std::string(column, ' ') + rest.substr(next);
            first = false;
            // What was carried over joins the line the help had already continued it on.
            if (rest.size() <= room && ContinuesText(lines, i, laidOut)) rest += " " + lines[++i].substr(laidOut);
        }
        out += rest;
        if (i + 1 < lines.size()) out += '\n';
    }
    return out;
}
