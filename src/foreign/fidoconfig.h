// husky's fidoconfig, the configuration hpt tosses by: the EchoArea, NetmailArea (and
// NetArea) and LocalArea lines with their -b, -g, -d, -a and -pass options, the
// defaults EchoAreaDefaults and AreaGroupDefaults give them, and what shapes the text
// before a keyword is read: comments (commentChar), " \" line continuations, include,
// set and [VAR], and the conditions if, if not, elseif, else, ifdef, ifndef and endif.
// The paths are host paths; the drive map turns them into the DOS paths Telegard uses.
// A `command` is never run: a line that needs one is reported.
#pragma once

#include <functional>
#include <string>

#include "foreign/source_area.h"

// What the reader needs of the system, so that it can be run on any texts.
struct FidoconfigHost {
    // The text of a host file; false with a reason when it cannot be read.
    std::function<bool(const std::string& hostPath, std::string& text, std::string& error)> readFile;
    // The DOS path of a message base's absolute host path; empty, with why ("lies under
    // no mapped drive"), when Telegard could not reach the base by it.
    HostBasePlacer dosPathOf;
    // An environment variable's value; false when it is not set.
    std::function<bool(const std::string& name, std::string& value)> environment;
};

// Reads the configuration at hostPath and every file it includes. Relative include
// names are taken from the directory of the file that includes them. Areas are given
// in the order they are read; BadArea and DupeArea are the tosser's own and not given.
// A LocalArea is given as a local area, which no import takes. An area whose path lies
// under no mapped drive, is relative, or whose -a is no address is given with the
// reason it cannot be imported.
AreaList ReadFidoconfig(const std::string& hostPath, const FidoconfigHost& host);
