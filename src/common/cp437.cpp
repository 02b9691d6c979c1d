/*
 * Maps code page 437 bytes to Unicode through two glyph tables and writes them as UTF-8; the
 * reverse lookup searches the same mapping, so there is no second table to keep in step.
 */
#include "common/cp437.h"

namespace {

constexpr char32_t kLowGlyphs[] = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr char32_t kHighGlyphs[] =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
// 32 glyphs and the terminator: a glyph lost or added in editing would shift the codes after it.
static_assert(sizeof(kLowGlyphs) / sizeof(char32_t) == 33);
static_assert(sizeof(kHighGlyphs) / sizeof(char32_t) == 129);

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char32_t UnicodeOfCp437(uint8_t code) {
    if (code == 0) return U' ';
    if (code < 32) return kLowGlyphs[code];
    if (code == 127) return U'⌂';
    if (code < 128) return char32_t(code);
    if (code == 255) return U' ';
    return kHighGlyphs[code - 128];
}

int Cp437OfUnicode(char32_t c) {
    if (c >= 32 && c < 127) return int(c);
    // The search below stops at 254, so the no-break space gets its code here.
    if (c == 0xA0) return 255;
    for (int code = 1; code < 255; ++code) {
        if (code >= 32 && code < 127) continue;
        if (UnicodeOfCp437(uint8_t(code)) == c) return code;
    }
    return -1;
}

void AppendUtf8OfCp437(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (size_t at = 0; at < text.size();) {
        // Printable ASCII is itself in UTF-8: a run of it goes in whole.
        size_t end = at;
        while (end < text.size() && uint8_t(text[end]) >= 32 && uint8_t(text[end]) < 127) ++end;
        out.append(text, at, end - at);
        // Stepping past this one byte guarantees progress even when the ASCII run was empty.
        if (end < text.size()) AppendUtf8(out, UnicodeOfCp437(uint8_t(text[end++])));
        at = end;
    }
}

std::string Utf8OfCp437(std::string_view text) {
    std::string out;
    AppendUtf8OfCp437(out, text);
    return out;
}
