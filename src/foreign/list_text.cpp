/*
 * Cuts list text into numbered, trimmed lines and blank-separated words, and tests and compares
 * such pieces. ForEachListLine does the line splitting, and ListLines only collects what it hands
 * over. Lines and words are views into the caller's text, which must outlive them.
 */
#include "foreign/list_text.h"

#include "common/letters.h"

void ForEachListLine(std::string_view text, const std::function<void(const ListLine&)>& take) {
    if (size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
    int number = 0;
    size_t start = 0;
    // Text that ends in a line end gives no extra blank line: after "a\n" start equals the size
    // and the loop stops.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        take({++number, TrimBlanks(text.substr(start, end - start))});
        if (end == text.size()) break;
        // CR LF counts as one end, or each DOS line would bring a blank one and shift the numbers.
        bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
}

std::vector<ListLine> ListLines(std::string_view text) {
    std::vector<ListLine> lines;
    ForEachListLine(text, [&](const ListLine& line) { lines.push_back(line); });
    return lines;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> ListWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && IsBlank(text[k])) ++k;
        size_t start = k;
        while (k < text.size() && !IsBlank(text[k])) ++k;
        // Blanks at the end leave start at the text's end; no empty word is added.
        if (k > start) words.push_back(text.substr(start, k - start));
    }
    return words;
}

bool HoldsControlCharacter(std::string_view text) {
    for (char c : text) {
        // As a signed char, a byte from 0x80 up would be negative and pass for a control
        // character.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t') return true;
    }
    return false;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (UpperLetter(static_cast<unsigned char>(a[k])) != UpperLetter(static_cast<unsigned char>(b[k])))
            return false;
    }
    return true;
}
