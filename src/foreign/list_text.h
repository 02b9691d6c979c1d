// The text lines of the tossers' area lists, as DOS and Unix editors leave them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ListLine {
    int number = 0;         // 1 for the first line
    std::string_view text;  // without its line end and without the blanks around it
};

// The lines of a text file: LF or CR LF ends a line (a lone CR too, as old editors
// wrote), and a Ctrl-Z ends the file, as DOS text files may carry one at the end.
// Every line is given, blank ones included. The lines point into text.
std::vector<ListLine> ListLines(std::string_view text);
// The same lines, each given to take in turn and none held: a list of millions of blank
// lines costs no memory for them.
void ForEachListLine(std::string_view text, const std::function<void(const ListLine&)>& take);

// Spaces and tabs.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
std::string_view TrimBlanks(std::string_view text);
// The words of a line, split at runs of blanks.
std::vector<std::string_view> ListWords(std::string_view text);
// True when the line holds a control character other than a tab: not a text line, so a
// binary file given by mistake is reported line by line instead of read as areas.
bool HoldsControlCharacter(std::string_view text);
// Same text but for the letter case of a to z.
bool SameWord(std::string_view a, std::string_view b);
