// Texts with embedded colour codes: "|" and a number 0-31 changes one part of the
// attribute, "`" and two upper-case hexadecimal digits sets the whole attribute.
#include "console/colour_codes.h"

#include "common/number_text.h"
#include "console/console.h"

namespace {

int UpperHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The backtick code at text[i]; true when it was one and has been applied.
bool ApplyBacktickCode(std::string_view text, size_t i) {
    if (text[i] != '`' || text.size() - i < 3) return false;
    int x = UpperHexDigit(text[i + 1]);
    int y = UpperHexDigit(text[i + 2]);
    if (x < 0 || y < 0) return false;
    if (x < 8) {
        SetBackground(x);
        SetForeground(y);
    } else {
        SetBackground(x - 8);
        SetForeground(y + 128);
    }
    return true;
}

// The pipe code at text[i]; true when it was one and has been applied.
bool ApplyPipeCode(std::string_view text, size_t i) {
    if (text[i] != '|' || text.size() - i < 3) return false;
    int32_t number;
    if (!TextToNumber(text.substr(i + 1, 2), number)) return false;
    unsigned v = uint32_t(number) & 0xFF;
    if (v <= 15) {
        textAttr = Attr((textAttr & 0xF0) | v);
    } else if (v <= 23) {
        textAttr = Attr((textAttr & 0x0F) | (v - 16) << 4);
    } else if (v <= 31) {
        textAttr = Attr((textAttr & 0x0F) | (v - 24) << 4 | 0x80);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void WriteCoded(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '`') {
            if (ApplyBacktickCode(text, i)) {
                i += 3;
                continue;
            }
        } else if (ApplyPipeCode(text, i)) {
            i += 3;
            continue;
        }
        WriteText(text.substr(i, 1));
        ++i;
    }
}

void WriteCodedLine(std::string_view text) {
    WriteCoded(text);
    NewLine();
}
