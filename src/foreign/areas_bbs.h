// AREAS.BBS, the area file most tossers read and write: comment lines begin with ";",
// the first other line is the origin line (system name, "!", sysop), and every further
// line names one area: "[marks]path TAG [links...]". The marks before the path tell the
// message base: "$" Squish, "!" JAM, "#" passthrough (also "#$" and "#!"); a path that
// is a board number is a Hudson board, the path "P" a passthrough area, and a path
// without a mark a *.MSG directory. The links are not read. A path from the host's root
// ("!/srv/fido/msg/LINUX", as crashexport writes them) is a host path, given its DOS
// path by the drive map.
#pragma once

#include <string>
#include <string_view>

#include "foreign/source_area.h"

// Reads the text of the file named fileName (used in messages and in each area's place).
// The areas are echomail areas with no description, group or address. place gives a
// host path's DOS path; without it, a host path is not placed.
AreaList ReadAreasBbs(std::string_view text, const std::string& fileName, const HostBasePlacer& place = {});
