// The message base name of an area whose list names no base (a .NA list): made from
// its tag, as a sysop would name the file by hand.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The tag's letters, digits, "_" and "-" (other characters left out), upper-cased, at
// most 8 ("AREA" when none is left). When that name is taken, its end gives way to a
// number, 2 upwards ("FIDOTES2", ..., "FIDOTE10"), until one is free. taken is asked
// with the upper-case name: the old and new areas' names compare without letter case.
// Empty only when every such name is taken.
std::string BaseNameForTag(std::string_view tag, const std::function<bool(const std::string&)>& taken);
