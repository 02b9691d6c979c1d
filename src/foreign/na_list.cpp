/*
 * Turns each line that is neither blank nor a comment into an area or a problem, in a single pass
 * where a bad line does not stop the ones after it.
 */
#include "foreign/na_list.h"

#include "foreign/list_text.h"

AreaList ReadNaList(std::string_view text, const std::string& fileName) {
    AreaList list;
    ForEachListLine(text, [&](const ListLine& line) {
        if (line.text.empty() || line.text.front() == ';') return;
        if (HoldsControlCharacter(line.text)) {
            AddListProblem(list, {fileName, line.number, "holds control characters: not a line of text"});
            return;
        }
        // The line is trimmed and not empty, so the tag has at least one character; a tag alone
        // leaves an empty description.
        size_t tagEnd = 0;
        while (tagEnd < line.text.size() && !IsBlank(line.text[tagEnd])) ++tagEnd;
        SourceArea area;
        area.tag = std::string(line.text.substr(0, tagEnd));
        area.description = std::string(TrimBlanks(line.text.substr(tagEnd)));
        area.file = fileName;
        area.line = line.number;
        list.areas.push_back(std::move(area));
    });
    return list;
}
