// How one FastEcho area becomes one new Telegard message area record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bbs/defaults_record.h"
#include "bbs/marea.h"
#include "foreign/network.h"
#include "foreign/source_area.h"
#include "platform/system.h"

// The directory part (up to and including the last "\", "/" or ":") and the message
// base file name (the name up to its first dot, last dot in the OS/2 build, at most 8).
struct AreaPathParts {
    std::string directory;
    std::string fileName;
};
AreaPathParts SplitAreaPath(const std::string& path);

// The longest directory msgpath holds; a longer one would name another directory.
inline constexpr size_t kMaxMsgPath = sizeof(marearec::msgpath) - 1;

// The Telegard AKA number 1-20 for the address an area wants: the AKA with that very
// address first (not for a zone alone), then the first AKA of its zone, then 1 (also
// when the area wants no address).
int MatchAkaFor(const networkrec& network, const WantedAddress& wanted);

// Local seconds since 1970-01-01 00:00, every year divisible by 4 a leap year;
// 32-bit arithmetic that wraps.
int32_t SecondsSince1970(const DateTime& t);

// Builds the record over record (which holds the record built over: bytes 342 to 379 and
// the tails of the text fields carry over from it) from the area, its path parts and
// the defaults. aka is the Telegard AKA number the record gets.
void BuildAreaRecord(marearec& record, const SourceArea& area, const AreaPathParts& parts,
                     const ImportDefaults& defaults, int aka, int32_t created, int32_t qwkIndex);
