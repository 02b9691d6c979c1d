// The area lines of husky's fidoconfig, as hpt reads them once the text around them is
// shaped (fidoconfig.h): EchoArea, NetmailArea and LocalArea with their -b, -g, -d, -a
// and -pass options, and the defaults that EchoAreaDefaults, AreaGroup and
// AreaGroupDefaults give the echo areas after them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foreign/fidoconfig_keywords.h"
#include "foreign/source_area.h"

// What an echo area starts from, as hpt copies it at the area line: the options of the
// EchoAreaDefaults line in force (or of the area's group), whether they make it a
// passthrough area, and the format of a base without -b. Before any EchoAreaDefaults
// line there are none and a base is Squish; from the first one on (OFF too) a base
// without -b is *.MSG, as hpt's defaults begin.
struct FidoconfigDefaults {
    std::vector<std::string> options;
    bool passthrough = false;
    bool msgWithoutB = false;
};

struct FidoconfigGroup {
    std::string name;
    std::vector<std::string> patterns;
    // An area of the group starts from these in place of EchoAreaDefaults: empty ones
    // until AreaGroupDefaults gives them.
    FidoconfigDefaults defaults;
};

// The areas and problems the lines read so far gave, and the defaults they leave to the
// area lines after them.
struct FidoconfigAreas {
    AreaList list;
    FidoconfigDefaults echoDefaults;
    std::vector<FidoconfigGroup> groups;
};

// An area line (its words, the tag first): the area it gives is added to areas.list, or
// the problem that keeps it from being one. BadArea and DupeArea are the tosser's own
// and give nothing. dosPathOf places the message base.
void ReadFidoconfigArea(FidoconfigAreas& areas, const HostBasePlacer& dosPathOf, FidoconfigKeyword keyword,
                        std::string_view word, const std::vector<std::string>& tokens, const std::string& file,
                        int line);
// An EchoAreaDefaults, AreaGroup or AreaGroupDefaults line: the defaults it gives the
// echo areas after it.
void ReadFidoconfigDefaults(FidoconfigAreas& areas, FidoconfigKeyword keyword, std::string_view word,
                            const std::vector<std::string>& tokens, const std::string& file, int line);
