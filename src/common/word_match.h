// Mistyped words: how far one word is from another, and the known word nearest to it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

// Edits (insertions, deletions, changes, swaps of neighbours) from one word to another.
size_t EditDistance(const std::string& a, const std::string& b);

// The word of words nearest to word, fewer than within edits away (the first of equals);
// nullptr when none is that near.
const char* NearestWord(const std::string& word, std::span<const char* const> words, size_t within);
