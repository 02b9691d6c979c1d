// Letter case as DOS knows it: only a to z have an upper case; code page 437's other
// letters are left as they are.
#pragma once

#include <string>

inline int UpperLetter(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
inline int LowerLetter(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

inline std::string UpperCaseText(std::string text) {
    for (char& c : text) c = char(UpperLetter(static_cast<unsigned char>(c)));
    return text;
}

inline std::string LowerCaseText(std::string text) {
    for (char& c : text) c = char(LowerLetter(static_cast<unsigned char>(c)));
    return text;
}
