// .NA area lists, as the backbone echo lists are published: one area a line, its tag,
// blanks, then its description; comment lines begin with ";". Such a list names no
// message base: where and how the bases go is the caller's choice.
#pragma once

#include <string>
#include <string_view>

#include "foreign/source_area.h"

// Reads the text of the file named fileName. The areas are echomail areas with no path
// and no format (kNone), no group and no address.
AreaList ReadNaList(std::string_view text, const std::string& fileName);
