// Texts of any bytes through the text-to-number rule; a number written out in decimal
// or "$" hexadecimal reads back as itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int32_t value = 0;
    bool read = TextToNumber(text, value);
    if (NumberAnswer(text) != (read ? value : 0)) std::abort();

    int32_t n = 0;
    if (size > 0) std::memcpy(&n, data, size < sizeof n ? size : sizeof n);
    char decimal[16], hex[16];
    std::snprintf(decimal, sizeof decimal, "%d", int(n));
    std::snprintf(hex, sizeof hex, "$%X", unsigned(n));
    int32_t back = 0;
    if (!TextToNumber(decimal, back) || back != n) std::abort();
    if (!TextToNumber(hex, back) || back != n) std::abort();
    return 0;
}
