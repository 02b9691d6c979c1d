// FASTECHO.CFG: the header, the group-name and address tables of the extension area,
// and the area records, read in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/field_table.h"
#include "common/fields.h"
#include "foreign/source_area.h"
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
inline constexpr Field kFastEchoConfigFields[] = {
    ZORVA_FIELD(FastEchoConfig, opaque0, kOpaque),       ZORVA_FIELD(FastEchoConfig, NodeCount, kLe16),
    ZORVA_FIELD(FastEchoConfig, AreaCount, kLe16Signed), ZORVA_FIELD(FastEchoConfig, opaque10, kOpaque),
    ZORVA_FIELD(FastEchoConfig, AddressCount, kByte),    ZORVA_FIELD(FastEchoConfig, opaque3251, kOpaque),
    ZORVA_FIELD(FastEchoConfig, GroupCount, kByte),      ZORVA_FIELD(FastEchoConfig, opaque3817, kOpaque),
    ZORVA_FIELD(FastEchoConfig, AreaRecSize, kLe16),     ZORVA_FIELD(FastEchoConfig, opaque4632, kOpaque),
    ZORVA_FIELD(FastEchoConfig, NodeRecSize, kLe16),     ZORVA_FIELD(FastEchoConfig, ExtensionSize, kLe32),
};
inline constexpr Field kExtensionHeaderFields[] = {
    ZORVA_FIELD(ExtensionHeader, BlockType, kLe16),
    ZORVA_FIELD(ExtensionHeader, BlockSize, kLe32),
};
inline constexpr Field kFastEchoAddressFields[] = {
    ZORVA_FIELD(FastEchoAddress, Zone, kLe16),
    ZORVA_FIELD(FastEchoAddress, opaque2, kOpaque),
};
inline constexpr Field kGroupNameFields[] = {
    ZORVA_FIELD(GroupName, Name, kChars),
};
// TypeAndFormat holds AreaType in bits 4-7 and MsgBaseFormat in bits 0-3.
inline constexpr Field kFastEchoAreaFields[] = {
    ZORVA_FIELD(FastEchoArea, AreaTag, kChars),      ZORVA_FIELD(FastEchoArea, opaque52, kOpaque),
    ZORVA_FIELD(FastEchoArea, AddressIndex, kByte),  ZORVA_FIELD(FastEchoArea, Group, kByte),
    ZORVA_FIELD(FastEchoArea, TypeAndFormat, kByte), ZORVA_FIELD(FastEchoArea, opaque63, kOpaque),
    ZORVA_FIELD(FastEchoArea, Path, kChars),         ZORVA_FIELD(FastEchoArea, Description, kChars),
    ZORVA_FIELD(FastEchoArea, opaque178, kOpaque),
};
static_assert(sizeof(FastEchoConfig) == 4644 && FieldsMatch(kFastEchoConfigFields, sizeof(FastEchoConfig)));
static_assert(FieldOffset(kFastEchoConfigFields, "NodeCount") == 6);
static_assert(FieldOffset(kFastEchoConfigFields, "AreaCount") == 8);
static_assert(FieldOffset(kFastEchoConfigFields, "AddressCount") == 3250);
static_assert(FieldOffset(kFastEchoConfigFields, "GroupCount") == 3816);
static_assert(FieldOffset(kFastEchoConfigFields, "AreaRecSize") == 4630);
static_assert(FieldOffset(kFastEchoConfigFields, "NodeRecSize") == 4638);
static_assert(FieldOffset(kFastEchoConfigFields, "ExtensionSize") == 4640);
static_assert(sizeof(ExtensionHeader) == 6 && FieldsMatch(kExtensionHeaderFields, sizeof(ExtensionHeader)));
static_assert(sizeof(FastEchoAddress) == 42 && FieldsMatch(kFastEchoAddressFields, sizeof(FastEchoAddress)));
static_assert(sizeof(GroupName) == 36 && FieldsMatch(kGroupNameFields, sizeof(GroupName)));
static_assert(sizeof(FastEchoArea) == 190 && FieldsMatch(kFastEchoAreaFields, sizeof(FastEchoArea)));
static_assert(FieldOffset(kFastEchoAreaFields, "AddressIndex") == 60);
static_assert(FieldOffset(kFastEchoAreaFields, "Group") == 61);
static_assert(FieldOffset(kFastEchoAreaFields, "TypeAndFormat") == 62);
static_assert(FieldOffset(kFastEchoAreaFields, "Path") == 82);
static_assert(FieldOffset(kFastEchoAreaFields, "Description") == 138);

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
// True when content begins with a whole header whose extension area fits in it: what a
// FASTECHO.CFG holds, and no text file with a stray NUL byte does.
bool HeaderFitsContent(std::string_view content);
// The extension area's block types that the import reads.
inline constexpr int kBlockAddresses = 7;
inline constexpr int kBlockGroupNames = 12;
// The extension area walked as the import walks it, in one place for the import and for
// dump: from the header's end, a block header at each place (read(offset, block); false
// stops the walk), told to take(block, offset); a group-name or address block ends behind
// its last record (GroupCount or AddressCount of them), any other after BlockSize bytes.
// The walk stops once both tables are met, at the area's end, or where the file holds no
// whole block header.
void WalkExtensionBlocks(const FastEchoConfig& header, uint64_t fileSize,
                         const std::function<bool(uint64_t offset, ExtensionHeader& block)>& read,
                         const std::function<void(const ExtensionHeader& block, uint64_t offset)>& take);
// The group names and addresses, as the walk finds them.
void ReadExtensionTables(FastEchoFile& fe);
void SeekAreaRecords(FastEchoFile& fe);
// Reads the next AreaRecSize bytes into area (at most 190 kept). Returns false when the
// file ended before the whole record.
bool ReadArea(FastEchoFile& fe, FastEchoArea& area);

// Groups 0-25 are the letters A-Z, 26-31 the digits 1-6.
inline char GroupLabel(int k) { return k < 26 ? char('A' + k) : char('1' + (k - 26)); }
// The group a label names (an upper-case letter or a digit 1-6); -1 for any other key.
inline int GroupOfLabel(int key) {
    if (key >= 'A' && key <= 'Z') return key - 'A';
    if (key >= '1' && key <= '6') return key - '1' + 26;
    return -1;
}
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

// The area as the import core decides over it: tag, description and path as read, the
// format (3 JAM, 2 Squish, 1 *.MSG, 0 Hudson) and type (0 echomail, 1 netmail) codes
// with their numbers as the texts, the group's label (A-Z, 1-6; the number from 32 on),
// and the zone of the area's address (none when the index names no stored address).
SourceArea FastEchoSourceArea(const FastEchoFile& fe, const FastEchoArea& area);
