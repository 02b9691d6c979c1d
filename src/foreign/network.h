// NETWORK.DAT (one networkrec) and NODES.DAT (one noderec per node).
#pragma once

#include <cstddef>
#include <string>

#include "common/fields.h"
#include "platform/files.h"

#pragma pack(push, 1)
struct akarec {
    le16 zone;
    le16 net;
    le16 node;
    le16 point;  // 0 = not a point
    uint8_t opaque8[31];
};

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

struct noderec {
    uint8_t opaque0[225];
    uint8_t status;  // above 1: the node is active
    uint8_t opaque226[91];
};
#pragma pack(pop)
static_assert(sizeof(akarec) == 39);
static_assert(sizeof(networkrec) == 1076);
static_assert(offsetof(networkrec, origin) == 780);
static_assert(offsetof(networkrec, kludgecolor) == 831);
static_assert(offsetof(networkrec, quotecolor) == 832);
static_assert(offsetof(networkrec, tearcolor) == 833);
static_assert(offsetof(networkrec, origincolor) == 834);
static_assert(offsetof(networkrec, readacs) == 836);
static_assert(offsetof(networkrec, postacs) == 877);
static_assert(offsetof(networkrec, textcolor) == 918);
static_assert(sizeof(noderec) == 317);
static_assert(offsetof(noderec, status) == 225);

// The record the defaults screens show their addresses from.
extern networkrec network;

// Opens DataFileName("NETWORK.DAT") into f (record size 1076) and reads record 0 into
// record; f stays open for the caller to close or keep.
void ReadNetworkRecord(DosFile& f, networkrec& record);
// "2:250/17", "2:250/17.4"; AKA n, 1 to 20.
std::string AkaText(int n);
