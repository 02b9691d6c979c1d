// Wildcard patterns as DOS users write them for names and tags.
#pragma once

#include <string_view>

// True when text matches pattern: "*" stands for any run of characters (none too), "?"
// for exactly one, every other character for itself with a to z in either case. The
// match runs in time proportional to the product of the lengths at worst, never more.
bool WildcardMatch(std::string_view pattern, std::string_view text);
