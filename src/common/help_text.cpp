#include "common/help_text.h"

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

// The column a line's text begins in: after its indent, and for an option's or a
// command's row ("  --wide     rows of any width") after the gap of two or more spaces
// that follows its name.
size_t HelpTextColumn(const std::string& line, size_t width) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) return 0;
    const size_t gap = line.find("  ", indent);
    if (indent == 2 && gap != std::string::npos) {
        const size_t text = line.find_first_not_of(' ', gap);
        if (text != std::string::npos && text + 20 <= width) return text;
    }
    return indent + 20 <= width ? indent : 0;
}

size_t Indent(const std::string& line) {
    const size_t indent = line.find_first_not_of(' ');
    return indent == std::string::npos ? line.size() : indent;
}

// "Exit codes:", "Usage: ...": a line that heads what follows, never joined to the one before.
bool StartsSection(const std::string& line) { return line.back() == ':' || line.rfind("Usage:", 0) == 0; }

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
        const size_t column = HelpTextColumn(rest, room);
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
            if (rest.size() <= room && i + 1 < lines.size() && !lines[i + 1].empty() &&
                Indent(lines[i + 1]) == column && !StartsSection(lines[i + 1]) &&
                HelpTextColumn(lines[i + 1], room) == column) {
                rest += " " + lines[++i].substr(column);
            }
        }
        out += rest;
        if (i + 1 < lines.size()) out += '\n';
    }
    return out;
}
