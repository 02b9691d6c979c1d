// crashmail's configuration, crashmail.prefs: one keyword a line, then its words, a word
// in double quotes holding blanks and "\" taking the next character as it is. An area is
// "AREA TAG AKA [FORMAT PATH]" (echomail; passthrough without a base), "NETMAIL ..." or
// "LOCALAREA ...", and the DESCRIPTION, GROUP and UNCONFIRMED lines after it belong to
// it. Its AKA must be one of the AKA lines before it; the formats are JAM and MSG.
// Every other line of crashmail's keywords (nodes, their passwords, routes, packers) is
// the tosser's own: none is read, so none can ever become an area or appear in a
// message. A line of no crashmail keyword is a problem (crashmail refuses the file), its
// word not shown. Comments begin with ";".
#pragma once

#include <string>
#include <string_view>

#include "foreign/source_area.h"

// Reads the text of the file named fileName. The paths are host paths; place gives their
// DOS paths. The area BAD (crashmail's bad messages) and the templates DEFAULT and
// DEFAULT_* are given with the reason they are never imported, as is an UNCONFIRMED area,
// which crashmail takes as not there. An area line crashmail would refuse (no AKA line of
// its address, a format it does not know, a netmail area without a base) is a problem.
AreaList ReadCrashmail(std::string_view text, const std::string& fileName, const HostBasePlacer& place);
