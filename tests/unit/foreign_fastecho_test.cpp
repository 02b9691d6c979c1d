// FASTECHO.CFG reader: the extension walk, the area records and their fields, read from
// files written byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/writers.h"
#include "foreign/fastecho.h"

namespace {

using fixtures::Bytes;

// One extension block written raw: the BlockSize is given apart from the data, so that a
// block can claim more or less than it holds.
Bytes Block(uint16_t type, const Bytes& data, uint32_t blockSize) {
    Bytes b(6);
    fixtures::PutU16(b, 0, type);
    fixtures::PutU32(b, 2, blockSize);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
Bytes Block(uint16_t type, const Bytes& data) { return Block(type, data, uint32_t(data.size())); }

// n group names "<prefix>0", "<prefix>1", ...: 36 bytes each, NUL-padded.
Bytes GroupNames(int n, const std::string& prefix = "G") {
    Bytes b(size_t(n) * 36);
    for (int k = 0; k < n; ++k) fixtures::PutChars(b, size_t(k) * 36, 36, prefix + std::to_string(k));
    return b;
}
// n address records with zones 100, 101, ...; the opaque bytes patterned.
Bytes Addresses(int n) {
    Bytes b = fixtures::Pattern(size_t(n) * 42, 0x42);
    for (int k = 0; k < n; ++k) fixtures::PutU16(b, size_t(k) * 42, uint16_t(100 + k));
    return b;
}

fixtures::FeArea Tagged(const std::string& tag) {
    fixtures::FeArea a;
    a.tag = tag;
    return a;
}

class FastEchoTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZORVA_DRIVES");
        std::memset(&area, 0, sizeof area);
    }
    void TearDown() override {
        if (fe.file.fd >= 0) CloseFile(fe.file);
    }
    // Writes the file and reads it as the start-up does.
    void Load(const Bytes& bytes) {
        if (fe.file.fd >= 0) CloseFile(fe.file);
        fe = ::FastEchoFile{};
        std::string path = dir / "FASTECHO.CFG";
        fixtures::WriteFile(path, bytes);
        OpenFastEchoConfig(fe, path);
        ReadHeader(fe);
        ReadExtensionTables(fe);
    }
    fixtures::TempDir dir;
    ::FastEchoFile fe;
    FastEchoArea area;
};

struct WalkCase {
    const char* name;
    long groupCount;
    long addressCount;
    std::vector<Bytes> blocks;
    long long extensionSizeDelta;  // added to the size of all blocks
    Bytes behind;                  // bytes after the extension area
    int groupsDefined;             // groups 0 .. groupsDefined-1 named "G0"..., the rest undefined
    int addressesExpected;         // addressesStored; their zones 100, 101, ...
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkTest : public FastEchoTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, FillsTablesFromTheWantedBlocksOnly) {
    const WalkCase& c = GetParam();
    Bytes ext = fixtures::Join(c.blocks);
    fixtures::FastEchoFile f;
    f.blocks = {};
    f.nodeCount = 0;
    f.groupCount = c.groupCount;
    f.addressCount = c.addressCount;
    f.extensionSize = (long long)ext.size() + c.extensionSizeDelta;
    Load(fixtures::Join({fixtures::FastEchoBytes(f), ext, c.behind}));

    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(IsGroupDefined(fe, k), k < c.groupsDefined) << k;
        EXPECT_EQ(GroupText(fe, k).size(), 36u);
        if (k < c.groupsDefined) { EXPECT_EQ(FieldText(GroupText(fe, k).data(), 36), "G" + std::to_string(k)); }
        EXPECT_EQ(AddressZone(fe, k), k < c.addressesExpected ? 100 + k : 0) << k;
    }
    EXPECT_EQ(fe.addressesStored, c.addressesExpected);
}

// A group-name block whose names would show if the walk read it.
const Bytes kIntruderGroups = Block(12, GroupNames(3, "X"));
const Bytes kOther = Block(3, fixtures::Pattern(17, 3));

INSTANTIATE_TEST_SUITE_P(
    Blocks, WalkTest,
    ::testing::Values(
        WalkCase{"GroupsThenAddresses", 3, 2, {Block(12, GroupNames(3)), Block(7, Addresses(2))}, 0, {}, 3, 2},
        WalkCase{"AddressesThenGroups", 3, 2, {Block(7, Addresses(2)), Block(12, GroupNames(3))}, 0, {}, 3, 2},
        WalkCase{"OtherBlockBefore", 3, 2, {kOther, Block(12, GroupNames(3)), Block(7, Addresses(2))}, 0, {}, 3, 2},
        WalkCase{"OtherBlockBetween", 3, 2, {Block(7, Addresses(2)), kOther, Block(12, GroupNames(3))}, 0, {}, 3, 2},
        // Behind the second wanted block: another group block, then a header cut short.
        WalkCase{"BlockBehindSecondNotRead",
                 3,
                 2,
                 {Block(12, GroupNames(3)), Block(7, Addresses(2)), kIntruderGroups, Bytes{12, 0, 0xFF}},
                 0,
                 {},
                 3,
                 2},
        WalkCase{"GroupCountZero", 0, 2, {Block(12, {}), Block(7, Addresses(2)), kIntruderGroups}, 0, {}, 0, 2},
        WalkCase{"FiveNames", 5, 1, {Block(12, GroupNames(5)), Block(7, Addresses(1))}, 0, {}, 5, 1},
        // The surplus records are passed over and the next block is still found behind them.
        WalkCase{"MoreThan32Records", 40, 35, {Block(12, GroupNames(40)), Block(7, Addresses(35))}, 0, {}, 32, 32},
        // The data of a wanted block is as long as its count says, whatever BlockSize holds.
        WalkCase{"CountsNotBlockSize", 3, 2, {Block(12, GroupNames(3), 9999), Block(7, Addresses(2), 1)}, 0, {}, 3, 2},
        // No address block inside the extension area: the one behind it is not read.
        WalkCase{"AddressesMissing", 3, 2, {Block(12, GroupNames(3))}, 0, Block(7, Addresses(2)), 3, 0},
        WalkCase{"GroupsMissing", 3, 2, {Block(7, Addresses(2)), kOther}, 0, {}, 0, 2},
        WalkCase{"EmptyExtension", 3, 2, {}, 0, Block(12, GroupNames(3)), 0, 0},
        // The extension area claims more than the file holds: the walk ends with the file.
        WalkCase{"FewerThanSixBytesLeft", 3, 2, {Block(12, GroupNames(3)), Bytes{7, 0, 0, 0, 0}}, 100000, {}, 3, 0},
        WalkCase{"SkipPastFileEnd", 3, 2, {Block(3, {}, 0xFFFFFFF0u), Block(12, GroupNames(3))}, 0, {}, 0, 0},
        // The file ends inside the address block: only whole records count as stored.
        WalkCase{"FileEndsInsideAddresses",
                 3,
                 4,
                 {Block(12, GroupNames(3)), Block(7, Addresses(2)), Bytes(20)},
                 1000,
                 {},
                 3,
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FastEchoTest, AreaRecordsStartBehindNodesIn32Bits) {
    fixtures::FastEchoFile f;
    f.nodeCount = 600;
    f.nodeRecSize = 200;
    f.areas = {Tagged("FAR.AWAY")};
    Load(fixtures::FastEchoBytes(f));
    SeekAreaRecords(fe);
    EXPECT_EQ(FilePos(fe.file), 4644u + fe.header.ExtensionSize.get() + 120000u);
    EXPECT_EQ(FilePos(fe.file), fixtures::FeAreaRecordsOffset(f));
    ASSERT_TRUE(ReadArea(fe, area));
    EXPECT_EQ(AreaTag(area), "FAR.AWAY");
}

TEST_F(FastEchoTest, AreaFields) {
    struct Case {
        fixtures::FeArea a;
        uint8_t byte62;
    };
    const Case cases[] = {
        {{std::string(52, 'T'), 5, 31, 1, 2, std::string(56, 'P'), std::string(40, 'D')}, 0x12},
        {{"FIDO.TEST", 0, 0, 0, 3, "C:\\MAIL\\FIDOTEST", "Fido test area"}, 0x03},
        {{"", 255, 7, 15, 15, "", ""}, 0xFF},
    };
    fixtures::FastEchoFile f;
    for (const Case& c : cases) f.areas.push_back(c.a);
    Bytes file = fixtures::FastEchoBytes(f);
    for (size_t k = 0; k < 3; ++k) ASSERT_EQ(file[fixtures::FeAreaRecordsOffset(f) + k * 190 + 62], cases[k].byte62);
    Load(file);
    SeekAreaRecords(fe);
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadArea(fe, area));
        EXPECT_EQ(AreaTag(area), c.a.tag);
        EXPECT_EQ(Path(area), c.a.path);
        EXPECT_EQ(Description(area), c.a.description);
        EXPECT_EQ(AddressIndex(area), c.a.addressIndex);
        EXPECT_EQ(Group(area), c.a.group);
        EXPECT_EQ(AreaType(area), c.byte62 >> 4);
        EXPECT_EQ(MsgBaseFormat(area), c.byte62 & 15);
    }
}

// The area as the import core takes it: the codes kept as their numbers, the group as its
// label, the address as the zone of its index (none for an index with no stored address).
TEST_F(FastEchoTest, AreaAsSourceArea) {
    fixtures::FastEchoFile f;
    f.addresses = {{2, 250, 17, 0}, {21, 1, 101, 0}};
    f.areas = {{"FIDO.TEST", 1, 0, 0, 3, "C:\\MAIL\\FIDOTEST", "Fido test"},
               {"NET", 0, 27, 1, 2, "C:\\MAIL\\NET", ""},
               {"ODD", 5, 40, 2, 0, "", "Odd"},
               {"MSG", 0, 25, 0, 1, "C:\\MAIL\\MSG", ""},
               {"OTHER", 0, 1, 3, 7, "C:\\MAIL\\OTHER", ""}};
    Load(fixtures::FastEchoBytes(f));
    SeekAreaRecords(fe);
    const char* expected[] = {
        "FIDO.TEST \"Fido test\" C:\\MAIL\\FIDOTEST JAM 3 echomail 0 A zone 21 @1",
        "NET \"\" C:\\MAIL\\NET Squish 2 netmail 1 2 zone 2 @2",
        "ODD \"Odd\"  Hudson 0 other 2 40  @3",
        "MSG \"\" C:\\MAIL\\MSG *.MSG 1 echomail 0 Z zone 2 @4",
        "OTHER \"\" C:\\MAIL\\OTHER other 7 other 3 B zone 2 @5",
    };
    for (const char* e : expected) {
        ASSERT_TRUE(ReadArea(fe, area));
        SourceArea s = FastEchoSourceArea(fe, area);
        EXPECT_EQ(s.tag + " \"" + s.description + "\" " + s.dosPath + " " + SourceFormatName(s.format) + " " +
                      s.formatText + " " + SourceAreaTypeName(s.type) + " " + s.typeText + " " + s.group + " " +
                      WantedAddressText(s.address) + " @" + std::to_string(s.line),
                  e);
    }
}

TEST_F(FastEchoTest, RecordSizesAndShortFiles) {
    struct Case {
        const char* name;
        uint16_t recSize;
        size_t cutFromEnd;  // bytes missing from the last of three records
        int wholeRecords;   // ReadArea calls that report a whole record
    };
    const Case cases[] = {
        {"Exact", 190, 0, 3},
        {"Shortest", 178, 0, 3},
        {"LongerThanBuffer", 300, 0, 3},
        {"EndsInsideRecord", 190, 50, 2},
        {"EndsInsideSkippedTail", 300, 50, 2},
        {"EndsOneByteShort", 300, 1, 2},
        {"LastRecordMissing", 190, 190, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::FastEchoFile f;
        f.areaRecSize = c.recSize;
        f.areas = {Tagged("AREA0"), Tagged("AREA1"), Tagged("AREA2")};
        Bytes file = fixtures::FastEchoBytes(f);
        file.resize(file.size() - c.cutFromEnd);
        Load(file);
        SeekAreaRecords(fe);
        for (int k = 0; k < 3; ++k) {
            bool whole = ReadArea(fe, area);
            EXPECT_EQ(whole, k < c.wholeRecords) << k;
            if (whole) { EXPECT_EQ(AreaTag(area), "AREA" + std::to_string(k)); }
        }
    }
}

// With no areas at all the header is accepted whatever the record size says.
TEST_F(FastEchoTest, NoAreasAcceptsAnyRecordSize) {
    for (long count : {0L, 0x8000L, 0xFFFFL}) {
        fixtures::FastEchoFile f;
        f.areaCount = count;
        f.areaRecSize = 0;
        Load(fixtures::FastEchoBytes(f));
        EXPECT_LE(fe.header.AreaCount.gets(), 0);
    }
}

// Records too short to hold Path and Description would take them from earlier records:
// refused. A header cut short reads its missing size as 0.
TEST_F(FastEchoTest, ShortRecordSizeIsRefused) {
    struct Case {
        uint16_t recSize;
        size_t headerBytes;
        bool refused;
    };
    for (Case c : {Case{120, 4644, true}, Case{177, 4644, true}, Case{190, 100, true}, Case{178, 4644, false}}) {
        fixtures::FastEchoFile f;
        f.areaRecSize = c.recSize;
        f.areas = {Tagged("AREA0")};
        Bytes file = fixtures::FastEchoBytes(f);
        file.resize(c.headerBytes);
        Load(file);
        EXPECT_EQ(AreaRecordsTooShort(fe.header), c.refused) << c.recSize << " " << c.headerBytes;
    }
}

}  // namespace
