// The directory part of a DOS path, the one rule for every screen and file that needs it.
#pragma once

#include <string>
#include <string_view>

// The path up to and including its last "\" or "/", empty when it has none. With
// colonEnds a ":" ends it too, so the drive of "C:MAIL" is its directory; the places
// that show or locate a directory take only the two separators.
inline std::string PathDirectory(std::string_view path, bool colonEnds) {
    size_t cut = path.find_last_of(colonEnds ? "\\/:" : "\\/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}
