// Texts with embedded colour codes: "|" and a number 0-31, or "`" and two
// upper-case hexadecimal digits giving a whole attribute.
#pragma once

#include <string_view>

void WriteCoded(std::string_view text);      // no line end
void WriteCodedLine(std::string_view text);  // then NewLine
