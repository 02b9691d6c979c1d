// The kinds of area list Zorva reads, their names on the command line, and the kind a
// file is of when the sysop does not say.
#pragma once

#include <string>
#include <string_view>

#include <vector>

enum class AreaListKind { kFastEcho, kAreasBbs, kNa, kFidoconfig, kCrashmail };

// "fastecho", "areas-bbs", "na", "fidoconfig", "crashmail".
const char* AreaListKindName(AreaListKind kind);
// The kind a name on the command line names (as AreaListKindName gives them); false
// for any other name.
bool AreaListKindNamed(std::string_view name, AreaListKind& kind);
// Every kind's name, in the order above: the choices of --from-format.
std::vector<std::string> AreaListKindNames();

// The kind of a list from its content: FASTECHO.CFG's binary records, a fidoconfig
// keyword, a crashmail area or AKA line, AREAS.BBS lines that begin with a message base path, and otherwise lines
// of tags and descriptions. why tells what decided, for the sysop to check.
AreaListKind AreaListKindOf(std::string_view content, std::string& why);
