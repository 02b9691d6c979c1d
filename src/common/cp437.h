// Code page 437, the character set of every text in the BBS files, and its Unicode form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Code page 437 as Unicode: codes 1-31 and 127 as their PC glyphs, 0 and 255 as blanks.
char32_t UnicodeOfCp437(uint8_t code);
// The code page 437 code of a typed character, or -1 when it has none.
int Cp437OfUnicode(char32_t c);
// A code page 437 text as UTF-8, every code as UnicodeOfCp437 shows it; or appended to out.
std::string Utf8OfCp437(std::string_view text);
void AppendUtf8OfCp437(std::string& out, std::string_view text);
// Appends one character (below U+10000) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
