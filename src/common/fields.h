// Byte-exact field types of the Telegard, FastEcho and ZORVA.DAT records.
// Every record is a packed struct of these, read and written as one block,
// so bytes we never interpret travel unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#pragma pack(push, 1)

// Little-endian 16-bit integer.
struct le16 {
    uint8_t b[2];
    uint16_t get() const { return uint16_t(b[0] | (b[1] << 8)); }
    int16_t gets() const { return int16_t(get()); }
    void set(uint16_t v) {
        b[0] = uint8_t(v);
        b[1] = uint8_t(v >> 8);
    }
};

// Little-endian 32-bit integer.
struct le32 {
    uint8_t b[4];
    uint32_t get() const { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }
    int32_t gets() const { return int32_t(get()); }
    void set(uint32_t v) {
        b[0] = uint8_t(v);
        b[1] = uint8_t(v >> 8);
        b[2] = uint8_t(v >> 16);
        b[3] = uint8_t(v >> 24);
    }
};

// A length byte followed by N characters of code page 437. A length byte
// larger than N (a damaged file) reads as the whole field, never past it.
// Writing stores the new length and characters and leaves the tail alone.
template <int N>
struct CountedString {
    uint8_t len;
    uint8_t text[N];

    int length() const { return len > N ? N : len; }
    std::string str() const { return std::string(view()); }
    std::string_view view() const { return {reinterpret_cast<const char*>(text), size_t(length())}; }
    void set(std::string_view s) {
        size_t n = s.size() > size_t(N) ? size_t(N) : s.size();
        len = uint8_t(n);
        std::memcpy(text, s.data(), n);
    }
    bool empty() const { return length() == 0; }
};

// Text attribute byte: foreground bits 0-3, background bits 4-6, blink bit 7.
using Attr = uint8_t;

// Members of Telegard's message area flag set; bit k is member k.
enum MAreaFlag : int {
    mbrealname = 0,
    mbvisible = 1,
    mbansi = 2,
    mb8bit = 3,
    mbstrip = 4,
    mbaddtear = 5,
    mbnopubstat = 6,
    mbnocredit = 7,
    mbinternet = 8,
    mbfattach = 9,
    mbstripcolour = 10,
    mbareasubj = 11,
};

// Telegard's 16-bit `mareaflags` set; bits 12-15 belong to no member but are kept.
struct MAreaFlags {
    le16 bits;
    bool has(int member) const { return (bits.get() >> member) & 1; }
    void toggle(int member) { bits.set(uint16_t(bits.get() ^ (1u << member))); }
};

#pragma pack(pop)

static_assert(sizeof(le16) == 2 && sizeof(le32) == 4 && sizeof(MAreaFlags) == 2);
static_assert(sizeof(CountedString<40>) == 41);

// Text of a NUL-terminated fixed character field: up to the first 0 byte or the field's end.
inline std::string FieldText(const void* field, size_t width) {
    const char* p = static_cast<const char*>(field);
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(p, n);
}
