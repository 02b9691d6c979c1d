// FASTECHO.CFG reader: the extension walk, the area records and their fields, read from
// files written byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foreign/fastecho.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, uint16_t(v));
    Put16(b, at + 2, uint16_t(v >> 16));
}
void PutText(Bytes& b, size_t at, const std::string& s) {
    if (b.size() < at + s.size()) b.resize(at + s.size());
    std::memcpy(b.data() + at, s.data(), s.size());
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// One extension block: its header and data, the BlockSize stated separately so that a
// block can claim more or less than it holds.
Bytes Block(uint16_t type, const Bytes& data, uint32_t blockSize) {
    Bytes b(6);
    Put16(b, 0, type);
    Put32(b, 2, blockSize);
    Append(b, data);
    return b;
}
Bytes Block(uint16_t type, const Bytes& data) { return Block(type, data, uint32_t(data.size())); }

// n group names "G0", "G1", ...: 36 bytes each, NUL-padded.
Bytes GroupNames(int n, const std::string& prefix = "G") {
    Bytes b(size_t(n) * 36);
    for (int k = 0; k < n; ++k) PutText(b, size_t(k) * 36, prefix + std::to_string(k));
    return b;
}
// n address records with zones first, first + 1, ...
Bytes Addresses(int n, uint16_t first = 100) {
    Bytes b(size_t(n) * 42);
    for (int k = 0; k < n; ++k) Put16(b, size_t(k) * 42, uint16_t(first + k));
    return b;
}

struct Header {
    uint16_t nodeCount = 0;
    uint16_t areaCount = 0;
    uint8_t addressCount = 0;
    uint8_t groupCount = 0;
    uint16_t areaRecSize = 190;
    uint16_t nodeRecSize = 0;
    uint32_t extensionSize = 0;
};

Bytes HeaderBytes(const Header& h) {
    Bytes b(4644);
    Put16(b, 6, h.nodeCount);
    Put16(b, 8, h.areaCount);
    b[3250] = h.addressCount;
    b[3816] = h.groupCount;
    Put16(b, 4630, h.areaRecSize);
    Put16(b, 4638, h.nodeRecSize);
    Put32(b, 4640, h.extensionSize);
    return b;
}

// An area record of the given size with the fields the program reads.
Bytes AreaRecord(size_t size, const std::string& tag, uint8_t typeAndFormat = 0x03, uint8_t group = 0,
                 const std::string& path = "", const std::string& description = "") {
    Bytes b(size);
    Bytes full(190);
    PutText(full, 0, tag);
    full[60] = 7;
    full[61] = group;
    full[62] = typeAndFormat;
    PutText(full, 82, path);
    PutText(full, 138, description);
    std::memcpy(b.data(), full.data(), std::min(size, full.size()));
    return b;
}

class FastEchoTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZORVA_DRIVES");
        char pattern[] = "/tmp/zorva-fastecho-XXXXXX";
        dir = mkdtemp(pattern);
        std::memset(&fastEcho, 0, sizeof fastEcho);
        std::memset(groupNames, 0, sizeof groupNames);
        std::memset(addresses, 0, sizeof addresses);
        std::memset(&area, 0, sizeof area);
        addressesStored = 0;
    }
    void TearDown() override {
        if (fastEchoFile.fd >= 0) CloseFile(fastEchoFile);
        std::filesystem::remove_all(dir);
    }
    // Writes the file and reads it as the start-up does.
    void Load(const Bytes& bytes) {
        std::string path = dir + "/FASTECHO.CFG";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        OpenFastEchoConfig(path);
        ReadHeader();
        ReadExtensionTables();
    }
    std::string dir;
};

struct WalkCase {
    const char* name;
    uint8_t groupCount;
    uint8_t addressCount;
    std::vector<Bytes> blocks;
    int extensionSizeDelta;   // added to the size of all blocks
    Bytes behind;             // bytes after the extension area
    int groupsDefined;        // groups 0 .. groupsDefined-1 named "G0".., the rest undefined
    int addressesExpected;    // addressesStored, zones 100, 101, ...
};

class WalkTest : public FastEchoTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, FillsTablesFromTheWantedBlocksOnly) {
    const WalkCase& c = GetParam();
    Bytes ext;
    for (const Bytes& b : c.blocks) Append(ext, b);
    Header h;
    h.groupCount = c.groupCount;
    h.addressCount = c.addressCount;
    h.extensionSize = uint32_t(int64_t(ext.size()) + c.extensionSizeDelta);
    Bytes file = HeaderBytes(h);
    Append(file, ext);
    Append(file, c.behind);
    Load(file);

    for (int k = 0; k < 32; ++k) {
        if (k < c.groupsDefined) {
            EXPECT_TRUE(IsGroupDefined(k)) << k;
            EXPECT_EQ(FieldText(GroupText(k).data(), 36), "G" + std::to_string(k));
        } else {
            EXPECT_FALSE(IsGroupDefined(k)) << k;
        }
        EXPECT_EQ(GroupText(k).size(), 36u);
    }
    EXPECT_EQ(addressesStored, c.addressesExpected);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(AddressZone(k), k < c.addressesExpected ? 100 + k : 0) << k;
}

// A group-name block whose names would show if a walk read it.
const Bytes kIntruderGroups = Block(12, GroupNames(3, "X"));
const Bytes kOther = Block(3, Bytes(17, 0xEE));

INSTANTIATE_TEST_SUITE_P(
    Blocks, WalkTest,
    ::testing::Values(
        WalkCase{"GroupsThenAddresses", 3, 2, {Block(12, GroupNames(3)), Block(7, Addresses(2))}, 0, {}, 3, 2},
        WalkCase{"AddressesThenGroups", 3, 2, {Block(7, Addresses(2)), Block(12, GroupNames(3))}, 0, {}, 3, 2},
        WalkCase{"OtherBlockBefore", 3, 2, {kOther, Block(12, GroupNames(3)), Block(7, Addresses(2))}, 0, {}, 3, 2},
        WalkCase{"OtherBlockBetween", 3, 2, {Block(7, Addresses(2)), kOther, Block(12, GroupNames(3))}, 0, {}, 3, 2},
        // Behind the second wanted block: another group block, and a header cut short.
        WalkCase{"BlockBehindSecondNotRead", 3, 2,
                 {Block(12, GroupNames(3)), Block(7, Addresses(2)), kIntruderGroups, Bytes{12, 0, 0xFF}},
                 0, {}, 3, 2},
        WalkCase{"GroupCountZero", 0, 2, {Block(12, {}), Block(7, Addresses(2)), kIntruderGroups}, 0, {}, 0, 2},
        WalkCase{"FiveNames", 5, 1, {Block(12, GroupNames(5)), Block(7, Addresses(1))}, 0, {}, 5, 1},
        // The surplus records are passed over and the next block is still found behind them.
        WalkCase{"MoreThan32Records", 40, 35, {Block(12, GroupNames(40)), Block(7, Addresses(35))}, 0, {}, 32, 32},
        // The data length comes from the counts, not from BlockSize.
        WalkCase{"BlockSizeIgnoredForWantedBlocks", 3, 2,
                 {Block(12, GroupNames(3), 9999), Block(7, Addresses(2), 1)}, 0, {}, 3, 2},
        // No address block inside the extension area: the one behind it is not read.
        WalkCase{"AddressesMissing", 3, 2, {Block(12, GroupNames(3))}, 0, Block(7, Addresses(2)), 3, 0},
        WalkCase{"GroupsMissing", 3, 2, {Block(7, Addresses(2)), kOther}, 0, {}, 0, 2},
        // The extension area claims more than the file holds: the walk ends at the file's end.
        WalkCase{"FileEndsInsideExtension", 3, 2, {Block(12, GroupNames(3)), Bytes{7, 0, 0, 0, 0}}, 100000, {}, 3, 0},
        WalkCase{"SkipPastFileEnd", 3, 2, {Block(3, {}, 0xFFFFFFF0u), Block(12, GroupNames(3))}, 0, {}, 0, 0},
        // The file ends inside the address block: only whole records count as stored.
        WalkCase{"FileEndsInsideAddresses", 3, 4, {Block(12, GroupNames(3)), Block(7, Addresses(2)), Bytes(20)},
                 1000, {}, 3, 2},
        WalkCase{"EmptyExtension", 3, 2, {}, 0, Block(12, GroupNames(3)), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FastEchoTest, AreaRecordsStartBehindNodesIn32Bits) {
    Header h;
    h.nodeCount = 600;
    h.nodeRecSize = 200;
    h.areaCount = 1;
    Bytes ext = Block(3, Bytes(10));
    h.extensionSize = uint32_t(ext.size());
    Bytes file = HeaderBytes(h);
    Append(file, ext);
    Append(file, Bytes(120000, 0x55));
    Append(file, AreaRecord(190, "FAR.AWAY"));
    Load(file);
    SeekAreaRecords();
    EXPECT_EQ(FilePos(fastEchoFile), 4644u + 16u + 120000u);
    ASSERT_TRUE(ReadArea());
    EXPECT_EQ(AreaTag(), "FAR.AWAY");
}

TEST_F(FastEchoTest, AreaFieldsAndFullWidthTexts) {
    struct Case {
        std::string tag, path, description;
        uint8_t typeAndFormat;
        int areaType, format;
    };
    const Case cases[] = {
        {std::string(52, 'T'), std::string(56, 'P'), std::string(40, 'D'), 0x12, 1, 2},
        {"FIDO.TEST", "C:\\MAIL\\FIDOTEST", "Fido test area", 0x03, 0, 3},
        {"", "", "", 0xF7, 15, 7},
    };
    Header h;
    h.areaCount = 3;
    Bytes file = HeaderBytes(h);
    for (const Case& c : cases) Append(file, AreaRecord(190, c.tag, c.typeAndFormat, 31, c.path, c.description));
    Load(file);
    SeekAreaRecords();
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadArea());
        EXPECT_EQ(AreaTag(), c.tag);
        EXPECT_EQ(Path(), c.path);
        EXPECT_EQ(Description(), c.description);
        EXPECT_EQ(AreaType(), c.areaType);
        EXPECT_EQ(MsgBaseFormat(), c.format);
        EXPECT_EQ(Group(), 31);
        EXPECT_EQ(AddressIndex(), 7);
    }
}

TEST_F(FastEchoTest, RecordSizesAndShortFiles) {
    struct Case {
        const char* name;
        uint16_t recSize;
        size_t cutFromEnd;  // bytes missing from the last of three records
        int wholeRecords;   // ReadArea calls that return true
    };
    const Case cases[] = {
        {"Exact", 190, 0, 3},
        {"Shortest", 178, 0, 3},
        {"LongerThanBuffer", 300, 0, 3},
        {"EndsInsideRecord", 190, 50, 2},
        {"EndsInsideSkippedTail", 300, 50, 2},
        {"EndsOneByteShort", 300, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Header h;
        h.areaCount = 3;
        h.areaRecSize = c.recSize;
        Bytes file = HeaderBytes(h);
        for (int k = 0; k < 3; ++k) {
            Bytes rec = AreaRecord(c.recSize, "AREA" + std::to_string(k));
            // A tail of 'Z' would show in the next tag if the position went wrong.
            for (size_t i = 190; i < rec.size(); ++i) rec[i] = 'Z';
            Append(file, rec);
        }
        file.resize(file.size() - c.cutFromEnd);
        Load(file);
        SeekAreaRecords();
        for (int k = 0; k < 3; ++k) {
            bool whole = ReadArea();
            EXPECT_EQ(whole, k < c.wholeRecords) << k;
            if (whole) EXPECT_EQ(AreaTag(), "AREA" + std::to_string(k));
        }
    }
}

// A short record would leave Path and Description to earlier records, but when there are
// no areas at all the header is accepted whatever the size says.
TEST_F(FastEchoTest, NoAreasAcceptsAnyRecordSize) {
    for (uint16_t count : {uint16_t(0), uint16_t(0x8000), uint16_t(0xFFFF)}) {
        TearDown();
        SetUp();
        Header h;
        h.areaCount = count;
        h.areaRecSize = 0;
        Load(HeaderBytes(h));
        EXPECT_LE(fastEcho.AreaCount.gets(), 0);
    }
}

// Such a file is refused with exit code 1; a header cut short reads its missing size as 0.
TEST_F(FastEchoTest, ShortRecordSizeIsRefused) {
    struct Case {
        uint16_t recSize;
        size_t headerBytes;
    };
    for (Case c : {Case{120, 4644}, Case{177, 4644}, Case{190, 100}}) {
        Header h;
        h.areaCount = 1;
        h.areaRecSize = c.recSize;
        Bytes file = HeaderBytes(h);
        file.resize(c.headerBytes);
        EXPECT_EXIT(Load(file), ::testing::ExitedWithCode(1), "") << c.recSize << " " << c.headerBytes;
    }
}

}  // namespace
