#include "platform/call_site.h"

#include <string_view>

uint32_t CodeLocation(const Site& site) {
    // The file's own name, not the directory it was built in, so that a call site
    // reports the same location in every build tree. One segment per source file.
    std::string_view file = site.file_name();
    size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : file) hash = (hash ^ uint8_t(c)) * 16777619u;
    uint32_t offset = (site.line() * 40503u) ^ (hash >> 16);
    return (hash & 0xFFFF0000u) | (offset & 0xFFFFu);
}
