// The fixture writers put each field where the file format has it, whatever src/ says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "fixtures/writers.h"

namespace {

using namespace fixtures;

// Builds input files with the fixture writers and looks at the bytes at literal offsets, so that
// the other tests can rely on that input. Where a decoder exists the bytes are also read back, but
// the offsets are checked apart from that, since a writer and a decoder could agree on the same
// wrong place. The later tests look at the sample BBS: first in memory, for the special cases it
// must contain, then written to disk under a temporary directory that has to remove itself again.
TEST(HarnessFixtures, TelegardFilesHaveTheirFieldsAtTheirOffsets) {
    Bytes cfg = ConfigTgBytes({"C:\\TG\\DATA\\", "C:\\TG\\SEMA\\", 128});
    ASSERT_EQ(cfg.size(), 8612u);
    // A counted text starts with its length byte: the directory has 11 characters, which begin at
    // offset 3.
    EXPECT_EQ(cfg[2], 11);
    EXPECT_EQ(GetCounted(cfg, 2, 79), "C:\\TG\\DATA\\");
    EXPECT_EQ(GetCounted(cfg, 482, 79), "C:\\TG\\SEMA\\");
    // Numbers are stored low byte first, so 128 puts its whole value in the first byte and 0 in
    // the second.
    EXPECT_EQ(cfg[1240], 128);
    EXPECT_EQ(cfg[1241], 0);
    EXPECT_EQ(cfg[0], Pattern(8612, 0x11)[0]);  // opaque bytes are filler, never zero
    EXPECT_EQ(std::count(cfg.begin() + 1242, cfg.end(), 0), 0);

    Network n;
    n.aka[0] = {2, 250, 17, 0};
    n.aka[19] = {21, 3, 110, 2};
    n.origin = "Origin";
    n.readacs = "s20";
    n.postacs = "s30v";
    n.kludgecolor = 0x13;
    n.textcolor = 0x8E;
    Bytes net = NetworkBytes(n);
    ASSERT_EQ(net.size(), 1076u);
    EXPECT_EQ(GetU16(net, 0), 2);
    EXPECT_EQ(GetU16(net, 2), 250);
    EXPECT_EQ(GetU16(net, 4), 17);
    // The address records are 39 bytes apart: the twentieth starts at 741 and its point lies 6
    // bytes further on, at 747.
    EXPECT_EQ(GetU16(net, 19 * 39), 21);
    EXPECT_EQ(GetU16(net, 19 * 39 + 6), 2);
    EXPECT_EQ(GetCounted(net, 780, 50), "Origin");
    // The origin takes one length byte and 50 characters from 780 on, so the colour follows
    // directly at 831.
    EXPECT_EQ(net[831], 0x13);
    EXPECT_EQ(GetCounted(net, 836, 40), "s20");
    EXPECT_EQ(GetCounted(net, 877, 40), "s30v");
    EXPECT_EQ(net[918], 0x8E);

    Bytes nodes = NodesBytes({0, 3, 5});
    ASSERT_EQ(nodes.size(), 3 * 317u);
    EXPECT_EQ(nodes[225], 0);
    EXPECT_EQ(nodes[317 + 225], 3);
    EXPECT_EQ(nodes[2 * 317 + 225], 5);
}

TEST(HarnessFixtures, MessageAreaRecordsRoundTripAndKeepTheirTails) {
    MArea a;
    a.name = "A long area name of thirty chars";
    a.msgpath = "C:\\FE\\MSGS\\";
    a.filename = "FNSYSOP";
    a.maxmsgs = 1000;
    a.maxdays = 65535;
    a.flags = 0x04BD;
    a.baseformat = 1;
    a.areatype = 3;
    a.origin = "Somewhere";
    a.akanum = 20;
    a.created = 788918400;
    a.qwkindex = -2;
    a.signatures = 2;
    Bytes rec = MAreaBytes(a);
    ASSERT_EQ(rec.size(), 380u);
    struct {
        size_t offset;
        uint8_t value;
    } bytes[] = {
        {82, 7},  {264, 0xE8}, {265, 0x03}, {266, 0xFF}, {268, 0xBD}, {269, 0x04}, {270, 1},
        {271, 3}, {329, 20},   {331, 0x80}, {334, 0x2F}, {335, 0xFE}, {338, 0xFF}, {341, 2},
    };
    for (auto b : bytes) EXPECT_EQ(rec[b.offset], b.value) << "offset " << b.offset;
    Bytes pattern = Pattern(380, a.fill);
    EXPECT_TRUE(std::equal(rec.begin() + 342, rec.end(), pattern.begin() + 342));
    EXPECT_EQ(rec[41 + 1 + 11], pattern[41 + 1 + 11]);  // msgpath tail untouched

    MArea back = DecodeMArea(MAreasBytes({MArea{}, a}), 380);
    EXPECT_EQ(back.name, a.name);
    EXPECT_EQ(back.filename, "FNSYSOP");
    EXPECT_EQ(back.flags, 0x04BD);
    EXPECT_EQ(back.qwkindex, -2);
    EXPECT_EQ(back.created, 788918400);
    EXPECT_EQ(back.raw, rec);
    EXPECT_EQ(DecodeMAreas(Bytes(380 * 2 + 100)).size(), 2u);
}

TEST(HarnessFixtures, ScanBitsCountFromTheTopBit) {
    Bytes scan(16, 0);
    // Area 120 is the first of byte 15 (120 / 8), and so its top bit, 0x80. Area 122 is two bits
    // lower, 0x20, and the clear bit between them is area 121.
    scan[15] = 0x80 | 0x20;
    EXPECT_TRUE(ScanBit(scan, 0, 120));
    EXPECT_FALSE(ScanBit(scan, 0, 121));
    EXPECT_TRUE(ScanBit(scan, 0, 122));
    Bytes users = MScanBytes(3, 16);
    ASSERT_EQ(users.size(), 48u);
    EXPECT_EQ(Slice(users, 16, 16), Pattern(16, 0x56));
}

TEST(HarnessFixtures, FastEchoHeaderBlocksAndAreas) {
    FastEchoFile f;
    f.groupNames = {"One", "Two"};
    f.addresses = {{2, 250, 17, 0}, {21, 1, 101, 0}, {1, 396, 45, 0}};
    f.blocks = {OtherBlock(3, 10), GroupBlock(), AddressBlock()};
    f.nodeCount = 2;
    f.nodeRecSize = 100;
    f.areaRecSize = 200;
    FeArea area;
    area.tag = std::string(52, 'T');
    area.group = 5;
    area.addressIndex = 2;
    area.areaType = 1;
    area.format = 2;
    area.path = "C:\\FE\\MSGS\\NET.MSG";
    area.description = std::string(40, 'D');
    f.areas = {area, area};
    Bytes b = FastEchoBytes(f);

    // Each block has a 6-byte header before its data: 6 + 10 for the other block, 6 + 72 for two
    // names and 6 + 126 for three addresses, 226 bytes in all.
    size_t ext = 16 + 6 + 2 * 36 + 6 + 3 * 42;
    EXPECT_EQ(GetU16(b, 6), 2);
    EXPECT_EQ(GetU16(b, 8), 2);
    EXPECT_EQ(b[3250], 3);
    EXPECT_EQ(b[3816], 2);
    EXPECT_EQ(GetU16(b, 4630), 200);
    EXPECT_EQ(GetU16(b, 4638), 100);
    EXPECT_EQ(GetU32(b, 4640), ext);
    EXPECT_EQ(GetU16(b, 4644), 3);
    EXPECT_EQ(GetU32(b, 4646), 10u);
    size_t groups = 4644 + 16;
    EXPECT_EQ(GetU16(b, groups), 12);
    EXPECT_EQ(GetU32(b, groups + 2), 72u);
    EXPECT_EQ(GetChars(b, groups + 6 + 36, 36), "Two");
    size_t addrs = groups + 6 + 72;
    EXPECT_EQ(GetU16(b, addrs), 7);
    EXPECT_EQ(GetU16(b, addrs + 6 + 42), 21);

    size_t areas = FeAreaRecordsOffset(f);
    EXPECT_EQ(areas, 4644 + ext + 200);
    ASSERT_EQ(b.size(), areas + 400);
    // The second area is the one examined, because a wrong record length would not show in the
    // first. Here the records are 200 bytes long.
    size_t second = areas + 200;
    EXPECT_EQ(GetChars(b, second, 52), std::string(52, 'T'));
    EXPECT_EQ(b[second + 60], 2);
    EXPECT_EQ(b[second + 61], 5);
    EXPECT_EQ(b[second + 62], 0x12);
    EXPECT_EQ(GetChars(b, second + 82, 56), "C:\\FE\\MSGS\\NET.MSG");
    EXPECT_EQ(GetChars(b, second + 138, 40), std::string(40, 'D'));
    EXPECT_NE(b[second + 178], 0);  // the rest is filler

    FeArea echo;
    echo.format = 3;
    // The area type is left at its default of 0, so the high half of the byte is clear and the
    // format 3 stands alone.
    EXPECT_EQ(FeAreaBytes(echo, 190)[62], 0x03);

    // Large node tables put the areas beyond 64 KiB; counts can be forced.
    f.nodeCount = 600;
    f.nodeRecSize = 200;
    // The forced counts change the header fields and nothing else: the file still holds two areas,
    // and the blocks keep their size, so ext is still valid below.
    f.areaCount = 32768;
    f.groupCount = 0;
    Bytes big = FastEchoBytes(f);
    EXPECT_EQ(FeAreaRecordsOffset(f), 4644 + ext + 120000);
    EXPECT_EQ(GetU16(big, 8), 32768);
    EXPECT_EQ(big[3816], 0);
}

TEST(HarnessFixtures, ZorvaDatInBothLayouts) {
    ZorvaDefaults d;
    d.importAreaTag = 1;
    d.originLine = "Origin";
    struct Case {
        Layout layout;
        // The layouts differ in their two path fields, 80 bytes each in the first and 256 in the
        // second. Each path therefore moves what follows by 176: readAcs goes from 166 to 518, and
        // all later offsets and the size grow by 352.
        size_t size, fastEcho, readAcs, echoFlags, defaultAka, maxDays, tag;
    } cases[] = {
        {Layout::Dos, 410, 86, 166, 335, 344, 407, 409},
        {Layout::Os2, 762, 262, 518, 687, 696, 759, 761},
    };
    for (const Case& c : cases) {
        Bytes b = ZorvaDatBytes(d, c.layout);
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(Slice(b, 0, 6), (Bytes{4, '1', '.', '0', '2', 0}));
        EXPECT_EQ(GetCounted(b, 6, 255), "C:\\TG\\CONFIG.TG");
        EXPECT_EQ(GetCounted(b, c.fastEcho, 255), "C:\\FE\\FASTECHO.CFG");
        EXPECT_EQ(b[c.readAcs], 0);
        EXPECT_EQ(Slice(b, c.echoFlags, 4), (Bytes{0x20, 0x00, 0xBD, 0x04}));
        EXPECT_EQ(b[c.defaultAka], 0x15);
        // Two 16-bit values side by side, low byte first: 1000 and then 65535, the second one at
        // maxDays.
        EXPECT_EQ(Slice(b, c.maxDays - 2, 4), (Bytes{0xE8, 0x03, 0xFF, 0xFF}));
        EXPECT_EQ(b[c.tag], 1);
        EXPECT_TRUE(DecodeZorvaDat(b, c.layout) == d);
    }
}

TEST(HarnessFixtures, SampleBbsHasTheCasesAnImportMeets) {
    Bbs b = SampleBbs();
    const auto& areas = b.fastecho.areas;
    EXPECT_GE(areas.size(), 55u);
    EXPECT_EQ(b.fastecho.groupNames.size(), 5u);  // A-E named, F not

    std::set<int> formats, types, groups;
    bool tag52 = false, longDir = false, dotted = false;
    for (const FeArea& a : areas) {
        formats.insert(a.format);
        types.insert(a.areaType);
        groups.insert(a.group);
        tag52 |= a.tag.size() == 52;
        size_t slash = a.path.rfind('\\');
        longDir |= slash + 1 > 40;
        dotted |= a.path.find('.', slash) != std::string::npos;
        EXPECT_LE(a.path.size(), 56u) << a.tag;
        EXPECT_LE(a.description.size(), 40u) << a.tag;
        EXPECT_LT(a.addressIndex, b.fastecho.addresses.size()) << a.tag;
    }
    EXPECT_TRUE(tag52 && longDir && dotted);
    EXPECT_TRUE(formats.count(2) && formats.count(3) && formats.size() > 2);
    EXPECT_TRUE(types.count(0) && types.count(1) && types.size() > 2);
    EXPECT_TRUE(groups.count(5));  // the unnamed group F has areas

    auto upper = [](std::string s) {
        for (char& c : s) c = char(std::toupper((unsigned char)c));
        return s;
    };
    int duplicates = 0, caseOnly = 0;
    for (const MArea& m : b.mareas) {
        for (const FeArea& a : areas) {
            std::string base = a.path.substr(a.path.rfind('\\') + 1);
            if (upper(base) == upper(m.filename)) {
                ++duplicates;
                caseOnly += base != m.filename;
            }
        }
    }
    EXPECT_EQ(duplicates, 2);
    EXPECT_EQ(caseOnly, 1);
    std::set<int> zones;
    for (const Aka& k : b.network.aka)
        if (k.zone) zones.insert(k.zone);
    EXPECT_EQ(zones.size(), 3u);
    for (uint8_t s : b.nodeStatuses) EXPECT_LE(s, 1);
}

TEST(HarnessFixtures, SampleTreeOnDisk) {
    TempDir dir;
    std::vector<std::string> written = WriteSampleBbs(dir.path());
    EXPECT_EQ(written.size(), 7u);
    EXPECT_EQ(FileSize(dir / "TG/CONFIG.TG"), 8612);
    EXPECT_EQ(FileSize(dir / "TG/DATA/NETWORK.DAT"), 1076);
    EXPECT_EQ(FileSize(dir / "TG/DATA/MAREAS.DAT") % 380, 0);
    EXPECT_EQ(FileSize(dir / "TG/DATA/MSCAN.DAT"), 36 * 64);
    EXPECT_EQ(FileSize(dir / "TG/DATA/NODES.DAT") % 317, 0);
    EXPECT_TRUE(Exists(dir / "TG/SEMA"));
    EXPECT_EQ(ReadFile(dir / "FE/FASTECHO.CFG"), FastEchoBytes(SampleBbs().fastecho));

    std::string dat = WriteZorvaDat(dir.path(), ThisBuild());
    EXPECT_EQ(FileSize(dat), long(ZorvaDatSize(ThisBuild())));
    EXPECT_TRUE(DecodeZorvaDat(ReadFile(dat), ThisBuild()) == SampleDefaults());
    EXPECT_EQ(DrivesValue(dir.path()), "C=" + dir.path());

    // Leaves a read-only file behind on purpose, so the directory's clean-up has to cope with it
    // here as well.
    SetWritable(dat, false);
    EXPECT_EQ(FileSize(dat), long(ZorvaDatSize(ThisBuild())));
}

TEST(HarnessFixtures, TempDirRemovesReadOnlyContents) {
    std::string kept;
    {
        TempDir dir;
        kept = dir.path();
        WriteText(dir / "SUB/FILE.TXT", "x");
        SetWritable(dir / "SUB/FILE.TXT", false);
        // On POSIX, deleting a file needs write permission on its directory, so the locked SUB is
        // a greater obstacle than the locked file. It is locked last, after the file inside has
        // been made.
        SetWritable(dir / "SUB", false);
    }
    // The directory object is gone by now, which is why its path was copied out first.
    EXPECT_FALSE(Exists(kept));
}

}  // namespace
