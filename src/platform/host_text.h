// A text file of the host read whole: the configuration files of other programs.
#pragma once

#include <cstddef>
#include <string>

// Reads the regular file at hostPath into text. False with the reason in error (the
// system's words, "not a regular file", or "larger than <limit> bytes").
bool ReadHostText(const std::string& hostPath, size_t limit, std::string& text, std::string& error);
