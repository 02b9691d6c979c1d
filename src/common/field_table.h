// Field tables: every member of a record with its place, width and kind, in the order
// of the record. One table per record serves both its layout checks (static_assert
// against sizeof and the documented offsets) and zorva-tool's dump of the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// How a field's bytes are read.
enum class FieldKind : uint8_t {
    kLe16,        // 16-bit little-endian, unsigned
    kLe16Signed,  // 16-bit little-endian, signed
    kLe32,        // 32-bit little-endian, unsigned
    kLe32Signed,  // 32-bit little-endian, signed
    kByte,        // unsigned byte
    kBool,        // byte 0 or 1
    kCounted,     // CountedString<width - 1>: a length byte, then the characters
    kChars,       // characters up to the first 0 byte or the field's end
    kAttr,        // text attribute byte
    kFlags,       // mareaflags, 16 bits
    kOpaque,      // bytes we carry but never interpret
    kRecords,     // an array of records, each laid out by `element`
};

struct Field {
    const char* name;  // the struct member's name
    size_t offset;
    size_t width;
    FieldKind kind;
    std::span<const Field> element;  // kRecords only
};

// One table entry per struct member, so that each field is named once.
// clang-format off
#define ZORVA_FIELD(rec, member, kind) \
    Field { #member, offsetof(rec, member), sizeof(rec::member), FieldKind::kind, {} }
#define ZORVA_RECORDS(rec, member, elementTable) \
    Field { #member, offsetof(rec, member), sizeof(rec::member), FieldKind::kRecords, elementTable }
// clang-format on

// The bytes a table covers.
constexpr size_t TableSize(std::span<const Field> table) {
    return table.empty() ? 0 : table.back().offset + table.back().width;
}

// The width a kind demands; 0 when the field decides.
constexpr size_t KindWidth(FieldKind kind) {
    switch (kind) {
    case FieldKind::kLe16:
    case FieldKind::kLe16Signed:
    case FieldKind::kFlags: return 2;
    case FieldKind::kLe32:
    case FieldKind::kLe32Signed: return 4;
    case FieldKind::kByte:
    case FieldKind::kBool:
    case FieldKind::kAttr: return 1;
    default: return 0;
    }
}

// True when the table lays the fields back to back from byte 0 to exactly `size`,
// each of a width its kind allows: no member left out, none out of order.
constexpr bool FieldsMatch(std::span<const Field> table, size_t size) {
    size_t at = 0;
    for (const Field& f : table) {
        if (f.offset != at || f.width == 0) return false;
        size_t need = KindWidth(f.kind);
        if (need != 0 && f.width != need) return false;
        if (f.kind == FieldKind::kCounted && (f.width < 2 || f.width > 256)) return false;
        if (f.kind == FieldKind::kRecords) {
            size_t one = TableSize(f.element);
            if (one == 0 || f.width % one != 0 || !FieldsMatch(f.element, one)) return false;
        }
        at += f.width;
    }
    return at == size;
}

// The offset of the field of that name; SIZE_MAX when the table has none.
constexpr size_t FieldOffset(std::span<const Field> table, std::string_view name) {
    for (const Field& f : table)
        if (name == f.name) return f.offset;
    return SIZE_MAX;
}
