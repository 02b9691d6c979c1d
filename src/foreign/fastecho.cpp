#include "foreign/fastecho.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/system.h"

FastEchoConfig fastEcho;
GroupName groupNames[32];
FastEchoAddress addresses[32];
int addressesStored = 0;
FastEchoArea area;
DosFile fastEchoFile;

namespace {

constexpr uint32_t kHeaderSize = sizeof(FastEchoConfig);
constexpr uint32_t kAreaBufferSize = sizeof(FastEchoArea);
// Path and Description end at byte 178: a shorter record would leave them to earlier records.
constexpr uint32_t kShortestArea = offsetof(FastEchoArea, Description) + sizeof(FastEchoArea::Description);
constexpr int kBlockAddresses = 7;
constexpr int kBlockGroupNames = 12;

// Reads count records of recordSize bytes at pos into the first 32 entries of table (the
// surplus is never read); returns how many entries were read whole. Once the file has
// ended, later reads deliver nothing and the entries keep their zeros.
int ReadTableBlock(uint32_t pos, int count, void* table, uint32_t recordSize) {
    Seek(fastEchoFile, pos);
    int whole = 0;
    for (int k = 0; k < count && k < 32; ++k) {
        uint8_t* entry = static_cast<uint8_t*>(table) + size_t(k) * recordSize;
        if (ReadBlock(fastEchoFile, entry, recordSize) == recordSize) ++whole;
    }
    return whole;
}

}  // namespace

void OpenFastEchoConfig(const std::string& path) {
    OpenFile(fastEchoFile, path, 1);
}

// Called right after the open, at position 0.
void ReadHeader() {
    ReadBlock(fastEchoFile, &fastEcho, kHeaderSize);
    uint32_t recSize = fastEcho.AreaRecSize.get();
    if (fastEcho.AreaCount.gets() > 0 && recSize < kShortestArea) {
        // Such records would import the path and description of an earlier area.
        // Kept short enough to end on the phase line it completes.
        WriteText(" area records too short: " + std::to_string(recSize) + " bytes");
        NewLine();
        EndProgram(1);
    }
}

void ReadExtensionTables() {
    bool groupsFound = false;
    bool addressesFound = false;
    addressesStored = 0;
    // 64-bit so that a huge ExtensionSize cannot wrap the end of the walk.
    const uint64_t end = uint64_t(kHeaderSize) + fastEcho.ExtensionSize.get();
    const uint64_t fileSize = FileSize(fastEchoFile);
    uint64_t pos = kHeaderSize;
    while (pos < end && pos + sizeof(ExtensionHeader) <= fileSize) {
        ExtensionHeader header{};
        Seek(fastEchoFile, uint32_t(pos));
        ReadBlock(fastEchoFile, &header, sizeof header);
        pos += sizeof header;
        int type = header.BlockType.get();
        if (type == kBlockGroupNames) {
            ReadTableBlock(uint32_t(pos), fastEcho.GroupCount, groupNames, sizeof(GroupName));
            pos += uint64_t(fastEcho.GroupCount) * sizeof(GroupName);
            groupsFound = true;
        } else if (type == kBlockAddresses) {
            addressesStored = ReadTableBlock(uint32_t(pos), fastEcho.AddressCount, addresses, sizeof(FastEchoAddress));
            pos += uint64_t(fastEcho.AddressCount) * sizeof(FastEchoAddress);
            addressesFound = true;
        } else {
            pos += header.BlockSize.get();
        }
        if (groupsFound && addressesFound) break;
    }
    // A block that was not found leaves its table all zero: no group defined, no address.
}

void SeekAreaRecords() {
    uint32_t pos = kHeaderSize + fastEcho.ExtensionSize.get() +
                   uint32_t(fastEcho.NodeCount.get()) * uint32_t(fastEcho.NodeRecSize.get());
    Seek(fastEchoFile, pos);
}

bool ReadArea() {
    const uint32_t size = fastEcho.AreaRecSize.get();
    const uint32_t kept = size < kAreaBufferSize ? size : kAreaBufferSize;
    const uint64_t start = FilePos(fastEchoFile);
    bool whole = ReadBlock(fastEchoFile, &area, kept) == kept;
    if (size > kept) {
        // The rest of a longer record is passed over, never read into the buffer.
        Seek(fastEchoFile, uint32_t(start + size));
        whole = whole && start + size <= FileSize(fastEchoFile);
    }
    return whole;
}

std::string GroupText(int k) {
    if (k < 0 || k >= 32) return std::string(sizeof(GroupName), '\0');
    return std::string(groupNames[k].Name, sizeof(GroupName));
}

bool IsGroupDefined(int k) {
    return k >= 0 && k < 32 && groupNames[k].Name[0] != 0;
}

uint16_t AddressZone(int k) {
    if (k < 0 || k >= 32) return 0;
    return addresses[k].Zone.get();
}

std::string AreaTag() { return FieldText(area.AreaTag, sizeof area.AreaTag); }
std::string Path() { return FieldText(area.Path, sizeof area.Path); }
std::string Description() { return FieldText(area.Description, sizeof area.Description); }
int AddressIndex() { return area.AddressIndex; }
int Group() { return area.Group; }
int AreaType() { return area.TypeAndFormat >> 4; }
int MsgBaseFormat() { return area.TypeAndFormat & 15; }
