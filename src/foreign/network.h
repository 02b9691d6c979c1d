// NETWORK.DAT (one networkrec) and NODES.DAT (one noderec per node).
#pragma once

#include <cstddef>
#include <string>

#include "common/field_table.h"
#include "common/fields.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"

#pragma pack(push, 1)
// One address slot, laid out byte for byte as in the file. The four numbers take bytes 0 to 7, and
// the number in an opaque field's name is the offset it starts at.
struct akarec {
    le16 zone;
    le16 net;
    le16 node;
    le16 point;  // 0 = not a point
    uint8_t opaque8[31];
};

// The structs are packed and read straight from disk, so a field's size or place cannot change
// without misreading what follows it. A CountedString<50> takes 51 bytes: origin starts at 780 and
// kludgecolor at 831.
struct networkrec {
    akarec aka[20];  // AKA 1 to 20
    CountedString<50> origin;
    Attr kludgecolor;
    Attr quotecolor;
    Attr tearcolor;
    Attr origincolor;
    uint8_t opaque835;
    CountedString<40> readacs;
    CountedString<40> postacs;
    Attr textcolor;
    uint8_t opaque919[157];
};

// Only status is named; the opaque bytes around it keep it at offset 225 and the record at 225 + 1
// + 91 = 317 bytes.
struct noderec {
    uint8_t opaque0[225];
    uint8_t status;  // above 1: the node is active
    uint8_t opaque226[91];
};
#pragma pack(pop)
// The tables list the fields in struct order, opaque ones included, and must be changed together
// with the structs.
inline constexpr Field kAkaRecFields[] = {
    ZORVA_FIELD(akarec, zone, kLe16),  ZORVA_FIELD(akarec, net, kLe16),       ZORVA_FIELD(akarec, node, kLe16),
    ZORVA_FIELD(akarec, point, kLe16), ZORVA_FIELD(akarec, opaque8, kOpaque),
};
// The aka entry refers to the table of akarec, so that table has to be defined first.
inline constexpr Field kNetworkRecFields[] = {
    ZORVA_RECORDS(networkrec, aka, kAkaRecFields), ZORVA_FIELD(networkrec, origin, kCounted),
    ZORVA_FIELD(networkrec, kludgecolor, kAttr),   ZORVA_FIELD(networkrec, quotecolor, kAttr),
    ZORVA_FIELD(networkrec, tearcolor, kAttr),     ZORVA_FIELD(networkrec, origincolor, kAttr),
    ZORVA_FIELD(networkrec, opaque835, kOpaque),   ZORVA_FIELD(networkrec, readacs, kCounted),
    ZORVA_FIELD(networkrec, postacs, kCounted),    ZORVA_FIELD(networkrec, textcolor, kAttr),
    ZORVA_FIELD(networkrec, opaque919, kOpaque),
};
inline constexpr Field kNodeRecFields[] = {
    ZORVA_FIELD(noderec, opaque0, kOpaque),
    ZORVA_FIELD(noderec, status, kByte),
    ZORVA_FIELD(noderec, opaque226, kOpaque),
};
// These checks stop the build when a struct or its table drifts from the file layout.
static_assert(sizeof(akarec) == 39 && FieldsMatch(kAkaRecFields, sizeof(akarec)));
static_assert(FieldOffset(kAkaRecFields, "net") == 2);
static_assert(FieldOffset(kAkaRecFields, "node") == 4);
static_assert(FieldOffset(kAkaRecFields, "point") == 6);
static_assert(sizeof(networkrec) == 1076 && FieldsMatch(kNetworkRecFields, sizeof(networkrec)));
// Twenty slots of 39 bytes fill 0 to 779, which is why origin starts at 780.
static_assert(sizeof(networkrec::aka) == 20 * 39);
static_assert(FieldOffset(kNetworkRecFields, "origin") == 780);
static_assert(FieldOffset(kNetworkRecFields, "kludgecolor") == 831);
static_assert(FieldOffset(kNetworkRecFields, "quotecolor") == 832);
static_assert(FieldOffset(kNetworkRecFields, "tearcolor") == 833);
static_assert(FieldOffset(kNetworkRecFields, "origincolor") == 834);
static_assert(FieldOffset(kNetworkRecFields, "readacs") == 836);
// 836 plus the 41 bytes of readacs; postacs, just as long, then ends where textcolor starts at
// 918.
static_assert(FieldOffset(kNetworkRecFields, "postacs") == 877);
static_assert(FieldOffset(kNetworkRecFields, "textcolor") == 918);
static_assert(sizeof(noderec) == 317 && FieldsMatch(kNodeRecFields, sizeof(noderec)));
static_assert(FieldOffset(kNodeRecFields, "status") == 225);

// Opens DataFileName(config, "NETWORK.DAT") into f (record size 1076) and reads record 0
// into record; f stays open for the caller to close or keep.
void ReadNetworkRecord(DosFile& f, const configrec& config, networkrec& record);
// "2:250/17", "2:250/17.4": AKA n (1 to 20) of the record; empty for any other n.
std::string AkaText(const networkrec& network, int n);
