#include "common/wildcard.h"

#include "common/letters.h"

bool WildcardMatch(std::string_view pattern, std::string_view text) {
    // Greedy walk that backs up only to the last "*": enough, since a later "*" can
    // absorb whatever an earlier one would have.
    size_t p = 0, t = 0;
    size_t starAt = std::string_view::npos, resumeText = 0;
    auto same = [](char a, char b) {
        return UpperLetter(static_cast<unsigned char>(a)) == UpperLetter(static_cast<unsigned char>(b));
    };
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            t = ++resumeText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
