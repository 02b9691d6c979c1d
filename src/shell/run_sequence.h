// The program's entry and spine: mode selection, the start-up phases, the end of a run.
#pragma once

#include <string>

// Never returns: every way through the program ends the process.
[[noreturn]] void RunZorva(int argc, char** argv);

// The credits screen's form of a build stamp "YYYY-MM-DD HH:MM": "Tue 9 Feb 1999  8:54p".
// A stamp of another form is returned unchanged.
std::string CreditsDate(const std::string& stamp);
