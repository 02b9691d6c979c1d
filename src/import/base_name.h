// Message base names: the one made for an area whose list names no base (a .NA list),
// and the rule every area's base name must keep, whichever list it comes from.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The tag's letters, digits, "_" and "-" (other characters left out), upper-cased, at
// most 8 ("AREA" when none is left). When that name is taken, its end gives way to a
// number, 2 upwards ("FIDOTES2", ..., "FIDOTE10"), until one is free. taken is asked
// with the upper-case name: the old and new areas' names compare without letter case.
// Empty only when every such name is taken.
std::string BaseNameForTag(std::string_view tag, const std::function<bool(const std::string&)>& taken);

// True when DOS would take the base's files for a device: a base named CON, NUL, AUX,
// PRN, COM1 to COM9, LPT1 to LPT9 or CLOCK$ (any letter case, whatever follows its first
// dot) has DOS open the console, the printer or nothing for CON.JHR. Such a base is
// never taken.
bool IsDeviceBaseName(std::string_view baseName);
// The first name of a base's directory ("C:\\MSGS\\CON\\") that DOS takes for a device,
// or empty: DOS reaches no file below it.
std::string DeviceNameInDirectory(std::string_view directory);
