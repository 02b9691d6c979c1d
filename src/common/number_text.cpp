// The one text-to-number rule, shared by the pipe colour code and the typed answers, and
// the two-decimal form of the summaries.
#include "common/number_text.h"

#include <cmath>
#include <cstdio>

namespace {

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool TextToNumber(std::string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = i < text.size() && text[i] == '$';
    if (hex) ++i;
    if (i == text.size()) return false;
    // Unsigned arithmetic: too many digits wrap around instead of overflowing.
    uint32_t n = 0;
    for (; i < text.size(); ++i) {
        int digit = DigitValue(text[i], hex);
        if (digit < 0) return false;
        n = n * (hex ? 16u : 10u) + uint32_t(digit);
    }
    if (negative) n = 0u - n;
    value = int32_t(n);
    return true;
}

int32_t NumberAnswer(std::string_view text) {
    int32_t value = 0;
    return TextToNumber(text, value) ? value : 0;
}

std::string FixedTwo(double value) {
    // Halves round away from zero, and a value that rounds to nothing shows no sign.
    double hundredths = std::round(value * 100);
    if (hundredths == 0) hundredths = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", hundredths / 100);
    return text;
}

std::string Plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
