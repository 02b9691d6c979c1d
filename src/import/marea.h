// MAREAS.DAT: Telegard's message areas, 380-byte records back to back; record n is
// message area n.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/fields.h"
#include "platform/files.h"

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
    uint8_t areatype;   // 3 echomail, 2 netmail
    uint8_t anontype;
    uint8_t posttype;
    CountedString<50> origin;
    Attr kludgecolor;
    Attr quotecolor;
    Attr tearcolor;
    Attr origincolor;
    uint8_t akanum;
    uint8_t scantype;
    le32 created;       // local seconds since 1970
    le32 qwkindex;      // signed
    Attr textcolor;
    uint8_t anontracking;
    uint8_t signatures;
    uint8_t opaque342[38];
};
#pragma pack(pop)
static_assert(sizeof(marearec) == 380);
static_assert(offsetof(marearec, msgpath) == 41);
static_assert(offsetof(marearec, filename) == 82);
static_assert(offsetof(marearec, infofile) == 91);
static_assert(offsetof(marearec, readacs) == 100);
static_assert(offsetof(marearec, postacs) == 141);
static_assert(offsetof(marearec, sysopacs) == 182);
static_assert(offsetof(marearec, netacs) == 223);
static_assert(offsetof(marearec, maxmsgs) == 264);
static_assert(offsetof(marearec, maxdays) == 266);
static_assert(offsetof(marearec, flags) == 268);
static_assert(offsetof(marearec, baseformat) == 270);
static_assert(offsetof(marearec, areatype) == 271);
static_assert(offsetof(marearec, anontype) == 272);
static_assert(offsetof(marearec, posttype) == 273);
static_assert(offsetof(marearec, origin) == 274);
static_assert(offsetof(marearec, kludgecolor) == 325);
static_assert(offsetof(marearec, origincolor) == 328);
static_assert(offsetof(marearec, akanum) == 329);
static_assert(offsetof(marearec, scantype) == 330);
static_assert(offsetof(marearec, created) == 331);
static_assert(offsetof(marearec, qwkindex) == 335);
static_assert(offsetof(marearec, textcolor) == 339);
static_assert(offsetof(marearec, anontracking) == 340);
static_assert(offsetof(marearec, signatures) == 341);

struct ImportRun;

// Opens DataFileName("MAREAS.DAT") as a file of 380-byte records (it must exist).
void OpenMAreas(DosFile& f);
// Reads the whole file once into the run: every record's file name and QWK number,
// the count, and the last record (the one new records are built over). An empty file
// fails its first read (error 100).
void ReadMAreas(ImportRun& run);
// Writes the record at index (a partial record at the end is written over).
void WriteMArea(DosFile& f, int32_t index, const marearec& record);
