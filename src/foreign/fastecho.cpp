#include "foreign/fastecho.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kHeaderSize = sizeof(FastEchoConfig);
constexpr uint32_t kAreaBufferSize = sizeof(FastEchoArea);
// Path and Description end at byte 178: a shorter record would leave them to earlier records.
constexpr uint32_t kShortestArea = offsetof(FastEchoArea, Description) + sizeof(FastEchoArea::Description);

// Reads count records of recordSize bytes at pos into the first 32 entries of table (the
// surplus is never read); returns how many entries were read whole. Once the file has
// ended, later reads deliver nothing and the entries keep their zeros.
int ReadTableBlock(DosFile& f, uint32_t pos, int count, void* table, uint32_t recordSize) {
    Seek(f, pos);
    int whole = 0;
    for (int k = 0; k < count && k < 32; ++k) {
        uint8_t* entry = static_cast<uint8_t*>(table) + size_t(k) * recordSize;
        if (ReadBlock(f, entry, recordSize) == recordSize) ++whole;
    }
    return whole;
}

}  // namespace

void OpenFastEchoConfig(FastEchoFile& fe, const std::string& path) { OpenFile(fe.file, path, 1); }

void ReadHeader(FastEchoFile& fe) { ReadBlock(fe.file, &fe.header, kHeaderSize); }

bool AreaRecordsTooShort(const FastEchoConfig& header) {
    return header.AreaCount.gets() > 0 && header.AreaRecSize.get() < kShortestArea;
}

bool HeaderFitsContent(std::string_view content) {
    if (content.size() < kHeaderSize) return false;
    FastEchoConfig header;
    std::memcpy(&header, content.data(), kHeaderSize);
    // Text in the place of ExtensionSize reads as 538 MB or more.
    return header.ExtensionSize.get() <= content.size() - kHeaderSize;
}

void WalkExtensionBlocks(const FastEchoConfig& header, uint64_t fileSize,
                         const std::function<bool(uint64_t offset, ExtensionHeader& block)>& read,
                         const std::function<void(const ExtensionHeader& block, uint64_t offset)>& take) {
    bool groupsFound = false;
    bool addressesFound = false;
    // 64-bit so that a huge ExtensionSize cannot wrap the end of the walk.
    const uint64_t end = uint64_t(kHeaderSize) + header.ExtensionSize.get();
    uint64_t pos = kHeaderSize;
    while (!(groupsFound && addressesFound) && pos < end && pos + sizeof(ExtensionHeader) <= fileSize) {
        ExtensionHeader block{};
        if (!read(pos, block)) return;
        take(block, pos);
        pos += sizeof block;
        const int type = block.BlockType.get();
        if (type == kBlockGroupNames) {
            pos += uint64_t(header.GroupCount) * sizeof(GroupName);
            groupsFound = true;
        } else if (type == kBlockAddresses) {
            pos += uint64_t(header.AddressCount) * sizeof(FastEchoAddress);
            addressesFound = true;
        } else {
            pos += block.BlockSize.get();
        }
    }
}

void ReadExtensionTables(FastEchoFile& fe) {
    fe.addressesStored = 0;
    WalkExtensionBlocks(
        fe.header, FileSize(fe.file),
        [&](uint64_t pos, ExtensionHeader& block) {
            Seek(fe.file, uint32_t(pos));
            ReadBlock(fe.file, &block, sizeof block);
            return true;
        },
        [&](const ExtensionHeader& block, uint64_t pos) {
            const uint32_t data = uint32_t(pos + sizeof block);
            if (block.BlockType.get() == kBlockGroupNames) {
                ReadTableBlock(fe.file, data, fe.header.GroupCount, fe.groupNames, sizeof(GroupName));
            } else if (block.BlockType.get() == kBlockAddresses) {
                fe.addressesStored =
                    ReadTableBlock(fe.file, data, fe.header.AddressCount, fe.addresses, sizeof(FastEchoAddress));
            }
        });
    // A block that was not found leaves its table all zero: no group defined, no address.
}

void SeekAreaRecords(FastEchoFile& fe) {
    uint32_t pos = kHeaderSize + fe.header.ExtensionSize.get() +
                   uint32_t(fe.header.NodeCount.get()) * uint32_t(fe.header.NodeRecSize.get());
    Seek(fe.file, pos);
    fe.areasRead = 0;
}

bool ReadArea(FastEchoFile& fe, FastEchoArea& area) {
    const uint32_t size = fe.header.AreaRecSize.get();
    const uint32_t kept = size < kAreaBufferSize ? size : kAreaBufferSize;
    const uint64_t start = FilePos(fe.file);
    fe.areasRead += 1;
    bool whole = ReadBlock(fe.file, &area, kept) == kept;
    if (size > kept) {
        // The rest of a longer record is passed over, never read into the buffer.
        Seek(fe.file, uint32_t(start + size));
        whole = whole && start + size <= FileSize(fe.file);
    }
    return whole;
}

std::string GroupText(const FastEchoFile& fe, int k) {
    if (k < 0 || k >= 32) return std::string(sizeof(GroupName), '\0');
    return std::string(fe.groupNames[k].Name, sizeof(GroupName));
}

bool IsGroupDefined(const FastEchoFile& fe, int k) { return k >= 0 && k < 32 && fe.groupNames[k].Name[0] != 0; }

bool IsStoredAddress(const FastEchoFile& fe, int k) { return k >= 0 && k < fe.addressesStored && k < 32; }

uint16_t AddressZone(const FastEchoFile& fe, int k) { return IsStoredAddress(fe, k) ? fe.addresses[k].Zone.get() : 0; }

std::string AreaTag(const FastEchoArea& area) { return FieldText(area.AreaTag, sizeof area.AreaTag); }
std::string Path(const FastEchoArea& area) { return FieldText(area.Path, sizeof area.Path); }
std::string Description(const FastEchoArea& area) { return FieldText(area.Description, sizeof area.Description); }
int AddressIndex(const FastEchoArea& area) { return area.AddressIndex; }
int Group(const FastEchoArea& area) { return area.Group; }
int AreaType(const FastEchoArea& area) { return area.TypeAndFormat >> 4; }
int MsgBaseFormat(const FastEchoArea& area) { return area.TypeAndFormat & 15; }

SourceArea FastEchoSourceArea(const FastEchoFile& fe, const FastEchoArea& area) {
    SourceArea s;
    s.tag = AreaTag(area);
    s.description = Description(area);
    s.dosPath = Path(area);
    const int format = MsgBaseFormat(area), type = AreaType(area), group = Group(area);
    s.format = format == 3   ? SourceFormat::kJam
               : format == 2 ? SourceFormat::kSquish
               : format == 1 ? SourceFormat::kMsg
               : format == 0 ? SourceFormat::kHudson
                             : SourceFormat::kOther;
    s.formatText = std::to_string(format);
    s.type = type == 0 ? SourceAreaType::kEchomail : type == 1 ? SourceAreaType::kNetmail : SourceAreaType::kOther;
    s.typeText = std::to_string(type);
    s.group = group < 32 ? std::string(1, GroupLabel(group)) : std::to_string(group);
    s.groupNumber = group;
    // An index beyond the stored addresses names no address: its all-zero entry would
    // otherwise match the first unused 0:0/0 AKA.
    s.address.given = IsStoredAddress(fe, AddressIndex(area));
    s.address.zoneOnly = true;
    s.address.zone = AddressZone(fe, AddressIndex(area));
    s.file = "FASTECHO.CFG";
    s.line = fe.areasRead;
    return s;
}
