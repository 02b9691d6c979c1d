// One FastEcho area becomes one new Telegard message area.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

// Builds and appends the area held in the FastEcho area buffer, unless its message
// base file name is already used; reports on rows 6 and 7.
void ImportArea(int areaType, int formatCode, int addressIndex);
// The Telegard AKA number 1-20 whose zone equals the zone of the area's address.
int MatchAka(int addressIndex);
// Local seconds since 1970-01-01 00:00, every year divisible by 4 a leap year.
int32_t SecondsSince1970(const DateTime& t);

// The directory part (up to and including the last "\" or ":") and the message base
// file name (the name up to its first dot, last dot in the OS/2 build, at most 8).
struct AreaPathParts {
    std::string directory;
    std::string fileName;
};
AreaPathParts SplitAreaPath(const std::string& path);
