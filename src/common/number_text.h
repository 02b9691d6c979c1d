// The program's text-to-number rule: leading blanks, an optional "+" or "-", then
// decimal digits or "$" and hexadecimal digits (either case); the whole text consumed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True and the value when the whole text reads as a number.
bool TextToNumber(std::string_view text, int32_t& value);
// The typed-number answer: the number, or 0 when the text does not read as one.
int32_t NumberAnswer(std::string_view text);
// A number in fixed point with exactly two decimals, rounded, "-" when negative.
std::string FixedTwo(double value);
// "1 area", "3 areas": the count and the word for it.
std::string Plural(int64_t n, const char* one, const char* many);
