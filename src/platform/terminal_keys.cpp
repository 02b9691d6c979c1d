#include "platform/terminal_keys.h"

#include <cstring>
#include <string>
#include <string_view>

#include "common/cp437.h"

namespace {

// How long the rest of an escape sequence may take before a lone Esc is assumed.
constexpr int kEscapeWaitMs = 50;

struct KeySequence {
    std::string_view text;  // after the Esc
    int scanCode;
};
constexpr KeySequence kKeySequences[] = {
    {"[A", 72},    {"[B", 80},   {"[C", 77},   {"[D", 75},   {"[H", 71},   {"[F", 79},   {"OA", 72},
    {"OB", 80},    {"OC", 77},   {"OD", 75},   {"OH", 71},   {"OF", 79},   {"[1~", 71},  {"[2~", 82},
    {"[3~", 83},   {"[4~", 79},  {"[5~", 73},  {"[6~", 81},  {"[7~", 71},  {"[8~", 79},  {"OP", 59},
    {"OQ", 60},    {"OR", 61},   {"OS", 62},   {"[11~", 59}, {"[12~", 60}, {"[13~", 61}, {"[14~", 62},
    {"[15~", 63},  {"[17~", 64}, {"[18~", 65}, {"[19~", 66}, {"[20~", 67}, {"[21~", 68}, {"[23~", 133},
    {"[24~", 134}, {"[[A", 59},  {"[[B", 60},  {"[[C", 61},  {"[[D", 62},  {"[[E", 63},
};

}  // namespace

int NextByte(KeyDecoder& d, ByteReader read, int timeoutMs) {
    if (d.pushedByte != kNoByte) {
        int b = d.pushedByte;
        d.pushedByte = kNoByte;
        return b;
    }
    return read(timeoutMs);
}

namespace {

// After an Esc: the key of a whole sequence, 27 for a lone Esc, kNoByte for a
// sequence we do not know (it is dropped whole), kReadFailed.
int DecodeEscape(KeyDecoder& d, ByteReader read) {
    int b = NextByte(d, read, kEscapeWaitMs);
    if (b == kReadFailed) return kReadFailed;
    if (b == kNoByte) return 27;
    if (b != '[' && b != 'O') {
        d.pushedByte = b;  // Esc typed just before another key
        return 27;
    }
    std::string seq(1, char(b));
    b = NextByte(d, read, kEscapeWaitMs);
    if (seq == "[" && b == '[') {  // the Linux console's function keys
        seq += '[';
        b = NextByte(d, read, kEscapeWaitMs);
    }
    // Parameter and intermediate bytes, then one final byte.
    while (b >= 0x20 && b <= 0x3F) {
        seq += char(b);
        b = NextByte(d, read, kEscapeWaitMs);
    }
    if (b == kReadFailed) return kReadFailed;
    if (b < 0x40 || b > 0x7E) return kNoByte;
    seq += char(b);
    for (const KeySequence& k : kKeySequences) {
        if (k.text == seq) {
            d.pendingKeys[d.pendingCount++] = k.scanCode;
            return 0;
        }
    }
    return kNoByte;
}

// A UTF-8 character that began with lead: its code page 437 code, or kNoByte.
int DecodeUtf8(KeyDecoder& d, ByteReader read, int lead) {
    int more;
    char32_t c;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = char32_t(lead & 0x1F);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = char32_t(lead & 0x0F);
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = char32_t(lead & 0x07);
    } else {
        return kNoByte;  // not UTF-8 (a Latin-1 byte, say): no character we can name
    }
    for (int i = 0; i < more; ++i) {
        int b = NextByte(d, read, kEscapeWaitMs);
        if (b == kReadFailed) return kReadFailed;
        if (b == kNoByte) return kNoByte;
        if ((b & 0xC0) != 0x80) {
            d.pushedByte = b;
            return kNoByte;
        }
        c = (c << 6) | char32_t(b & 0x3F);
    }
    int code = Cp437OfUnicode(c);
    return code < 0 ? kNoByte : code;
}

}  // namespace

int DecodeKey(KeyDecoder& d, ByteReader read, int b) {
    if (b == 0x1B) return DecodeEscape(d, read);
    if (b == '\r' || b == '\n') return 13;
    if (b == 0x7F || b == 0x08) return 8;
    if (b == 0) return kNoByte;  // would read as the first half of an extended key
    if (b >= 0x80) return DecodeUtf8(d, read, b);
    return b;
}

bool TakeKey(KeyDecoder& d, int& key) {
    if (d.pendingCount == 0) return false;
    key = d.pendingKeys[0];
    --d.pendingCount;
    std::memmove(d.pendingKeys, d.pendingKeys + 1, sizeof(int) * size_t(d.pendingCount));
    return true;
}

void ForgetKeys(KeyDecoder& d) {
    d.pendingCount = 0;
    d.pushedByte = kNoByte;
}
