// The help as a person reads it: wrapped to the terminal's width.
#pragma once

#include <string>

// The width to wrap the help to: COLUMNS when it is a number from 20 up, else 80.
int HelpWidth();

// text with every line longer than width broken at spaces. A continued line keeps the
// column its text began in: an option's description goes on under the description, a
// plain line under its own indent. A word longer than the room is left whole.
std::string WrapHelp(const std::string& text, int width);
