// MAREAS.DAT: Telegard's message areas, 380-byte records back to back; record n is
// message area n.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/field_table.h"
#include "common/fields.h"
#include "platform/files.h"

// Telegard numbers areas as 16-bit signed values: never more than 32768 areas.
inline constexpr int32_t kMaxAreas = 32768;

#pragma pack(push, 1)
struct marearec {
    CountedString<40> name;
    CountedString<40> msgpath;
    CountedString<8> filename;
    CountedString<8> infofile;
    CountedString<40> readacs;
    CountedString<40> postacs;
    CountedString<40> sysopacs;
    CountedString<40> netacs;
    le16 maxmsgs;
    le16 maxdays;
    MAreaFlags flags;
    uint8_t baseformat;
    uint8_t areatype;  // 3 echomail, 2 netmail
    uint8_t anontype;
    uint8_t posttype;
    CountedString<50> origin;
    Attr kludgecolor;
    Attr quotecolor;
    Attr tearcolor;
    Attr origincolor;
    uint8_t akanum;
    uint8_t scantype;
    le32 created;   // local seconds since 1970
    le32 qwkindex;  // signed
    Attr textcolor;
    uint8_t anontracking;
    uint8_t signatures;
    uint8_t opaque342[38];
};
#pragma pack(pop)
inline constexpr Field kMAreaRecFields[] = {
    ZORVA_FIELD(marearec, name, kCounted),       ZORVA_FIELD(marearec, msgpath, kCounted),
    ZORVA_FIELD(marearec, filename, kCounted),   ZORVA_FIELD(marearec, infofile, kCounted),
    ZORVA_FIELD(marearec, readacs, kCounted),    ZORVA_FIELD(marearec, postacs, kCounted),
    ZORVA_FIELD(marearec, sysopacs, kCounted),   ZORVA_FIELD(marearec, netacs, kCounted),
    ZORVA_FIELD(marearec, maxmsgs, kLe16),       ZORVA_FIELD(marearec, maxdays, kLe16),
    ZORVA_FIELD(marearec, flags, kFlags),        ZORVA_FIELD(marearec, baseformat, kByte),
    ZORVA_FIELD(marearec, areatype, kByte),      ZORVA_FIELD(marearec, anontype, kByte),
    ZORVA_FIELD(marearec, posttype, kByte),      ZORVA_FIELD(marearec, origin, kCounted),
    ZORVA_FIELD(marearec, kludgecolor, kAttr),   ZORVA_FIELD(marearec, quotecolor, kAttr),
    ZORVA_FIELD(marearec, tearcolor, kAttr),     ZORVA_FIELD(marearec, origincolor, kAttr),
    ZORVA_FIELD(marearec, akanum, kByte),        ZORVA_FIELD(marearec, scantype, kByte),
    ZORVA_FIELD(marearec, created, kLe32Signed), ZORVA_FIELD(marearec, qwkindex, kLe32Signed),
    ZORVA_FIELD(marearec, textcolor, kAttr),     ZORVA_FIELD(marearec, anontracking, kByte),
    ZORVA_FIELD(marearec, signatures, kByte),    ZORVA_FIELD(marearec, opaque342, kOpaque),
};
static_assert(sizeof(marearec) == 380 && FieldsMatch(kMAreaRecFields, sizeof(marearec)));
static_assert(FieldOffset(kMAreaRecFields, "name") == 0);
static_assert(FieldOffset(kMAreaRecFields, "msgpath") == 41);
static_assert(FieldOffset(kMAreaRecFields, "filename") == 82);
static_assert(FieldOffset(kMAreaRecFields, "infofile") == 91);
static_assert(FieldOffset(kMAreaRecFields, "readacs") == 100);
static_assert(FieldOffset(kMAreaRecFields, "postacs") == 141);
static_assert(FieldOffset(kMAreaRecFields, "sysopacs") == 182);
static_assert(FieldOffset(kMAreaRecFields, "netacs") == 223);
static_assert(FieldOffset(kMAreaRecFields, "maxmsgs") == 264);
static_assert(FieldOffset(kMAreaRecFields, "maxdays") == 266);
static_assert(FieldOffset(kMAreaRecFields, "flags") == 268);
static_assert(FieldOffset(kMAreaRecFields, "baseformat") == 270);
static_assert(FieldOffset(kMAreaRecFields, "areatype") == 271);
static_assert(FieldOffset(kMAreaRecFields, "anontype") == 272);
static_assert(FieldOffset(kMAreaRecFields, "posttype") == 273);
static_assert(FieldOffset(kMAreaRecFields, "origin") == 274);
static_assert(FieldOffset(kMAreaRecFields, "kludgecolor") == 325);
static_assert(FieldOffset(kMAreaRecFields, "quotecolor") == 326);
static_assert(FieldOffset(kMAreaRecFields, "tearcolor") == 327);
static_assert(FieldOffset(kMAreaRecFields, "origincolor") == 328);
static_assert(FieldOffset(kMAreaRecFields, "akanum") == 329);
static_assert(FieldOffset(kMAreaRecFields, "scantype") == 330);
static_assert(FieldOffset(kMAreaRecFields, "created") == 331);
static_assert(FieldOffset(kMAreaRecFields, "qwkindex") == 335);
static_assert(FieldOffset(kMAreaRecFields, "textcolor") == 339);
static_assert(FieldOffset(kMAreaRecFields, "anontracking") == 340);
static_assert(FieldOffset(kMAreaRecFields, "signatures") == 341);
static_assert(FieldOffset(kMAreaRecFields, "opaque342") == 342);

struct configrec;

// Opens DataFileName(config, "MAREAS.DAT") as a file of 380-byte records (it must exist).
void OpenMAreas(const configrec& config, DosFile& f);
// What takes MAREAS.DAT's records as ReadMAreaBlocks reads them.
struct MAreaReader {
    // The file's size in records, told once its first record is read.
    virtual void Sized(uint32_t records) = 0;
    // count records read together, record index first on.
    virtual void Take(int32_t first, const marearec* records, size_t count) = 0;

protected:
    ~MAreaReader() = default;
};
// Reads the whole file once, in order: its first record alone (an empty file fails that
// read, error 100), then the rest a block at a time.
void ReadMAreaBlocks(const configrec& config, MAreaReader& reader);
// Writes the record at index (a partial record at the end is written over).
void WriteMArea(DosFile& f, int32_t index, const marearec& record);

// New records on their way to the file, written many at a time: consecutive records
// from firstIndex on, held until WriteGathered puts them at their place in one write.
struct MAreaBlock {
    int32_t firstIndex = 0;
    std::vector<marearec> records;
};
// Records gathered before they are written: 1 MiB.
inline constexpr size_t kMAreaBlockRecords = (1 << 20) / sizeof(marearec);
// Adds the record at index; what the block held is written first when index does not
// follow it on, or when the block is full.
void GatherMArea(DosFile& f, MAreaBlock& block, int32_t index, const marearec& record);
// Writes what the block holds, if anything, and empties it.
void WriteGathered(DosFile& f, MAreaBlock& block);
