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

// The kind of a list from its content: FASTECHO.CFG's binary records (a header that fits
// the file), a fidoconfig keyword, a crashmail area or AKA line, AREAS.BBS lines that
// begin with a message base path, or lines of tags and descriptions, each tag once. why
// tells what decided, for the sysop to check. False, with why, when the content is none
// of these (a timEd or GoldED list among them), and nothing is guessed.
bool AreaListKindOf(std::string_view content, AreaListKind& kind, std::string& why);
