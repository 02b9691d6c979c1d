// Lists typed or configured as one text: search paths, drive maps.
#pragma once

#include <string_view>
#include <vector>

// The entries of text between the separators, in order and as they are (no blanks
// trimmed), empty entries included: n separators give n + 1 entries, so an empty text
// is one empty entry. The entries point into text, which must outlive them.
std::vector<std::string_view> SplitList(std::string_view text, char separator);
