// FASTECHO.CFG: the header, the group-name and address tables of the extension area,
// and the area records, read in file order.
#pragma once

#include <cstddef>
#include <string>

#include "common/fields.h"
#include "platform/files.h"

#pragma pack(push, 1)
struct FastEchoConfig {
    uint8_t opaque0[6];
    le16 NodeCount;
    le16 AreaCount;  // signed: 0 or less means none
    uint8_t opaque10[3240];
    uint8_t AddressCount;
    uint8_t opaque3251[565];
    uint8_t GroupCount;
    uint8_t opaque3817[813];
    le16 AreaRecSize;
    uint8_t opaque4632[6];
    le16 NodeRecSize;
    le32 ExtensionSize;
};

struct ExtensionHeader {
    le16 BlockType;  // 7 addresses, 12 group names
    le32 BlockSize;  // bytes of data behind the header
};

struct FastEchoAddress {
    le16 Zone;
    uint8_t opaque2[40];
};

struct GroupName {
    char Name[36];  // NUL-terminated; first byte 0 = group not defined
};

// The area buffer: room for 190 bytes of a record; the fields used lie in the first 178.
struct FastEchoArea {
    char AreaTag[52];
    uint8_t opaque52[8];
    uint8_t AddressIndex;
    uint8_t Group;
    uint8_t TypeAndFormat;  // bits 4-7 AreaType, bits 0-3 MsgBaseFormat
    uint8_t opaque63[19];
    char Path[56];
    char Description[40];
    uint8_t opaque178[12];
};
#pragma pack(pop)
static_assert(sizeof(FastEchoConfig) == 4644);
static_assert(offsetof(FastEchoConfig, NodeCount) == 6);
static_assert(offsetof(FastEchoConfig, AreaCount) == 8);
static_assert(offsetof(FastEchoConfig, AddressCount) == 3250);
static_assert(offsetof(FastEchoConfig, GroupCount) == 3816);
static_assert(offsetof(FastEchoConfig, AreaRecSize) == 4630);
static_assert(offsetof(FastEchoConfig, NodeRecSize) == 4638);
static_assert(offsetof(FastEchoConfig, ExtensionSize) == 4640);
static_assert(sizeof(ExtensionHeader) == 6);
static_assert(sizeof(FastEchoAddress) == 42);
static_assert(sizeof(GroupName) == 36);
static_assert(sizeof(FastEchoArea) == 190);
static_assert(offsetof(FastEchoArea, AddressIndex) == 60);
static_assert(offsetof(FastEchoArea, Group) == 61);
static_assert(offsetof(FastEchoArea, TypeAndFormat) == 62);
static_assert(offsetof(FastEchoArea, Path) == 82);
static_assert(offsetof(FastEchoArea, Description) == 138);

// FASTECHO.CFG as a run holds it: open from the header to the end of the run.
struct FastEchoFile {
    DosFile file;
    FastEchoConfig header{};
    GroupName groupNames[32]{};
    FastEchoAddress addresses[32]{};
    int addressesStored = 0;  // records of the address block that were stored (0-32)
    int areasRead = 0;        // area records read since SeekAreaRecords
};

void OpenFastEchoConfig(FastEchoFile& fe, const std::string& path);
// Reads the header; called right after the open, at position 0.
void ReadHeader(FastEchoFile& fe);
// True when there are areas but their records end before Path and Description do:
// such records would import the path and description of an earlier area.
bool AreaRecordsTooShort(const FastEchoConfig& header);
void ReadExtensionTables(FastEchoFile& fe);
void SeekAreaRecords(FastEchoFile& fe);
// Reads the next AreaRecSize bytes into area (at most 190 kept). Returns false when the
// file ended before the whole record.
bool ReadArea(FastEchoFile& fe, FastEchoArea& area);

// Groups 0-25 are the letters A-Z, 26-31 the digits 1-6.
inline char GroupLabel(int k) { return k < 26 ? char('A' + k) : char('1' + (k - 26)); }
std::string GroupText(const FastEchoFile& fe, int k);  // the 36 bytes of entry k
bool IsGroupDefined(const FastEchoFile& fe, int k);
// The zone of address k; 0 when k names no stored address.
uint16_t AddressZone(const FastEchoFile& fe, int k);
bool IsStoredAddress(const FastEchoFile& fe, int k);

std::string AreaTag(const FastEchoArea& area);
std::string Path(const FastEchoArea& area);
std::string Description(const FastEchoArea& area);
int AddressIndex(const FastEchoArea& area);
int Group(const FastEchoArea& area);
int AreaType(const FastEchoArea& area);
int MsgBaseFormat(const FastEchoArea& area);
