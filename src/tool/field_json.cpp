/*
 * Turns raw record bytes into JSON by walking a field table: an entry's offset finds the bytes and
 * its kind picks the conversion. FieldsJson calls itself for arrays of records, and FlagMembers
 * names the set bits of a flags field. Numbers are put together byte by byte, so neither alignment
 * nor host byte order matters.
 */
#include "tool/field_json.h"

#include "common/cp437.h"
#include "common/fields.h"

namespace {

// Indexed by bit number, so the order must follow the values from mbrealname to mbareasubj.
constexpr const char* kFlagNames[] = {
    "mbrealname",  "mbvisible",  "mbansi",     "mb8bit",    "mbstrip",       "mbaddtear",
    "mbnopubstat", "mbnocredit", "mbinternet", "mbfattach", "mbstripcolour", "mbareasubj",
};

uint32_t Little(const uint8_t* p, size_t width) {
    uint32_t v = 0;
    // Starts at the last byte, the highest: 34 12 gives 0x1234.
    for (size_t i = width; i-- > 0;) v = v << 8 | p[i];
    return v;
}

}  // namespace

Json FlagMembers(uint16_t bits) {
    Json members = Json::array();
    for (int k = mbrealname; k <= mbareasubj; ++k)
        if ((bits >> k) & 1) members.push_back(kFlagNames[k]);
    return members;
}

Json FieldsJson(std::span<const Field> table, const void* record) {
    const uint8_t* base = static_cast<const uint8_t*>(record);
    Json out = Json::object();
    for (const Field& f : table) {
        const uint8_t* p = base + f.offset;
        switch (f.kind) {
        case FieldKind::kLe16:
        case FieldKind::kLe32: out[f.name] = Little(p, f.width); break;
        // The cast restores the sign: FF FF is 65535 from Little and becomes -1.
        case FieldKind::kLe16Signed: out[f.name] = int16_t(Little(p, 2)); break;
        case FieldKind::kLe32Signed: out[f.name] = int32_t(Little(p, 4)); break;
        case FieldKind::kByte:
        case FieldKind::kAttr: out[f.name] = p[0]; break;
        case FieldKind::kBool:
            if (p[0] <= 1)
                out[f.name] = p[0] == 1;
            else
                out[f.name] = p[0];
            break;
        // With a width of 9, a length byte of 200 is cut to 8.
        case FieldKind::kCounted: {
            // As CountedString reads it: a length byte above the capacity reads the whole field.
            size_t length = p[0] > f.width - 1 ? f.width - 1 : p[0];
            out[f.name] = Utf8OfCp437(std::string_view(reinterpret_cast<const char*>(p + 1), length));
            break;
        }
        case FieldKind::kChars: out[f.name] = Utf8OfCp437(FieldText(p, f.width)); break;
        case FieldKind::kFlags:
            out[f.name] = Little(p, 2);
            out[std::string(f.name) + "Members"] = FlagMembers(uint16_t(Little(p, 2)));
            break;
        case FieldKind::kOpaque: break;
        case FieldKind::kRecords: {
            size_t one = TableSize(f.element);
            Json list = Json::array();
            // A tail shorter than one element is left out: width 10 with 4-byte elements gives two
            // objects.
            for (size_t at = 0; at + one <= f.width; at += one) list.push_back(FieldsJson(f.element, p + at));
            out[f.name] = list;
            break;
        }
        }
    }
    return out;
}
