/*
 * Walks the text once, byte by byte. Printable ASCII and whole UTF-8 sequences are copied, and
 * what fails the checks is written as an escape.
 */
#include "common/shown_text.h"

#include <cstdio>

std::string ShownText(const std::string& text) {
    std::string shown;
    auto escaped = [&shown](unsigned char c) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += hex;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            escaped(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            shown += char(c);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence passes, unless it is a C1 control (U+0080 to U+009F).
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        // Bytes F5 to FF fell into the three-byte case above, though none of them starts a
        // sequence.
        if (c > 0xF4) length = 0;
        bool whole = length != 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) whole = false;
        if (!whole) {
            // Only the first byte is escaped and the next is judged afresh: C2 9B gives \xC2\x9B,
            // E2 41 gives \xE2A.
            escaped(c);
            ++i;
            continue;
        }
        shown.append(text, i, length);
        i += length;
    }
    return shown;
}
