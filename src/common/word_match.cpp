/*
 * Fills a table of distances between word beginnings, then uses its last cell to rank candidate
 * words.
 */
#include "common/word_match.h"

#include <algorithm>
#include <vector>

size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Swapped neighbours cost one edit: "ab" to "ba" is 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

const char* NearestWord(const std::string& word, std::span<const char* const> words, size_t within) {
    const char* best = nullptr;
    // Starting at the limit lets one strict comparison reject distant words and keep the first of
    // equals.
    size_t distance = within;
    for (const char* candidate : words) {
        const size_t d = EditDistance(word, candidate);
        if (d < distance) distance = d, best = candidate;
    }
    return best;
}
