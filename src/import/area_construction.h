// One FastEcho area becomes one new Telegard message area.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/files.h"
#include "platform/system.h"

// MAREAS.DAT as the import loop holds it for the whole walk: the open file and the
// message base file names (upper-cased) of all its records, read once and extended
// with every append, so that the duplicate check costs no reread of the file.
struct AreaFile {
    DosFile file;
    std::unordered_set<std::string> fileNames;
};

// Opens MAREAS.DAT and reads every record once into the record buffer `marea`, which
// then holds the file's last record: the one every new record is built over.
void OpenAreaFile(AreaFile& areas);
void CloseAreaFile(AreaFile& areas);

// Builds and appends the area held in the FastEcho area buffer, unless its message
// base file name is already used (letter case aside) or its directory does not fit
// msgpath; reports on rows 6 and 7. The caller has made sure that remainingAreas is
// above 0, that areaType is 0 or 1 and formatCode 2 or 3.
void ImportArea(AreaFile& areas, int areaType, int formatCode, int addressIndex);
// The Telegard AKA number 1-20 whose zone equals the zone of the area's address;
// 1 when none does or the index names no stored address.
int MatchAka(int addressIndex);
// Local seconds since 1970-01-01 00:00, every year divisible by 4 a leap year;
// 32-bit arithmetic that wraps.
int32_t SecondsSince1970(const DateTime& t);

// The directory part (up to and including the last "\", "/" or ":") and the message
// base file name (the name up to its first dot, last dot in the OS/2 build, at most 8).
struct AreaPathParts {
    std::string directory;
    std::string fileName;
};
AreaPathParts SplitAreaPath(const std::string& path);

// The longest directory msgpath holds; a longer one would name another directory.
inline constexpr size_t kMaxMsgPath = 40;
