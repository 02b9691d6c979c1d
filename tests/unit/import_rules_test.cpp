// The pure rules of the import: the path split, the creation stamp, the scan bits
// and the area limit.
#include <gtest/gtest.h>

#include <vector>

#include "bbs/scan_flags.h"
#include "common/calendar.h"
#include "import/area_construction.h"
#include "import/base_name.h"
#include "import/import_core.h"
#include "platform/build_profile.h"

namespace {

// Feeds tables of inputs and expected results to the import's small calculations, with plain
// values and memory buffers and no file touched. Each test keeps its own data and shares no state
// with the others. Where the two builds differ, as in cutting the file name out of a path, a row
// carries both answers and a build constant picks one.
struct SplitCase {
    const char* path;
    const char* directory;
    const char* dosName;
    const char* os2Name;
};

TEST(ImportRules, SplitAreaPath) {
    // The cases keep pointers into this string, so it has to outlive them.
    const std::string longDirectory = "C:\\" + std::string(40, 'D') + "\\";
    const SplitCase cases[] = {
        {"C:\\MAIL\\ECHO\\LOCALNEW", "C:\\MAIL\\ECHO\\", "LOCALNEW", "LOCALNEW"},
        {"C:\\MAIL\\LOCALNEWS", "C:\\MAIL\\", "LOCALNEW", "LOCALNEW"},
        {"C:\\MAIL\\NET.X.Y", "C:\\MAIL\\", "NET", "NET.X"},
        {"C:\\MAIL.D\\AREA.MSG", "C:\\MAIL.D\\", "AREA", "AREA"},
        {"LOCALNEWSGROUP", "", "LOCALNEW", "LOCALNEW"},
        {"D:AREA", "D:", "AREA", "AREA"},
        {"C:/MAIL/ECHO/AREA", "C:/MAIL/ECHO/", "AREA", "AREA"},
        {"C:\\MAIL\\", "C:\\MAIL\\", "", ""},
        {".HIDDEN", "", "", ""},
        {"", "", "", ""},
        {longDirectory.c_str(), longDirectory.c_str(), "", ""},
    };
    for (const SplitCase& c : cases) {
        AreaPathParts parts = SplitAreaPath(c.path);
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        // The name ends at its first dot in one build and at its last in the other, and is cut to
        // eight characters: NET.X.Y gives NET or NET.X, LOCALNEWS gives LOCALNEW.
        EXPECT_EQ(parts.fileName, kBaseNameAtLastDot ? c.os2Name : c.dosName) << c.path;
    }
    // A directory of 3 + 40 + 1 = 44 characters comes back whole, so its length still shows that
    // it exceeds kMaxMsgPath.
    AreaPathParts tooLong = SplitAreaPath(longDirectory + "AREA");
    EXPECT_EQ(tooLong.directory.size(), 44u);
    EXPECT_GT(tooLong.directory.size(), kMaxMsgPath);
}

TEST(ImportRules, SecondsSince1970) {
    struct Case {
        DateTime t;
        int32_t seconds;
    };
    // The seventh field does not count: with 99 there the result is still 86400 + 1. Seconds above
    // 2147483647 wrap to negative numbers, and the loop does not read those back.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0, 0, 4}, 0},
        {{1970, 1, 2, 0, 0, 1, 99, 5}, 86401},
        {{1999, 2, 9, 20, 54, 0, 0, 2}, 918593640},
        {{1972, 3, 1, 0, 0, 0, 0, 3}, (365 + 365 + 31 + 29) * 86400},
        {{2000, 3, 1, 0, 0, 0, 0, 3}, 951868800},
        // 2100 counts as a leap year, so March 1 lies one day later than a calendar's.
        {{2100, 3, 1, 0, 0, 0, 0, 1}, int32_t(uint32_t(4107542400u + 86400u))},
        {{2038, 1, 19, 3, 14, 8, 0, 2}, int32_t(0x80000000u)},
        {{2024, 12, 31, 23, 59, 59, 0, 2}, 1735689599},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsSince1970(c.t), c.seconds) << c.t.year << "-" << c.t.month << "-" << c.t.day;
        // dump reads a stamp back in the same calendar.
        if (c.seconds < 0) continue;
        const StampDate d = DateOfStamp(c.seconds);
        EXPECT_TRUE(d.year == c.t.year && d.month == c.t.month && d.day == c.t.day && d.hour == c.t.hour &&
                    d.minute == c.t.minute && d.second == c.t.second)
            << c.seconds << " read back as " << d.year << "-" << d.month << "-" << d.day;
    }
}

TEST(ImportRules, ScanBits) {
    struct Case {
        int32_t k;
        size_t byte;
        uint8_t mask;
    };
    // Bit k lies in byte k / 8, counted from the high bit: 122 is 15 * 8 + 2, so its mask is 0x80
    // >> 2 = 0x20.
    const Case cases[] = {{0, 0, 0x80}, {7, 0, 0x01}, {8, 1, 0x80}, {122, 15, 0x20}, {32767, 4095, 0x01}};
    for (const Case& c : cases) {
        std::vector<uint8_t> set(4096, 0x00);
        SetScanBit(set.data(), c.k, true);
        EXPECT_EQ(set[c.byte], c.mask) << c.k;
        EXPECT_TRUE(TestScanBit(set.data(), c.k));
        std::vector<uint8_t> expected(4096, 0x00);
        expected[c.byte] = c.mask;
        EXPECT_EQ(set, expected) << c.k;

        std::vector<uint8_t> full(4096, 0xFF);
        SetScanBit(full.data(), c.k, false);
        EXPECT_EQ(full[c.byte], uint8_t(~c.mask)) << c.k;
        EXPECT_FALSE(TestScanBit(full.data(), c.k));
        SetScanBit(full.data(), c.k, true);
        // Setting the bit again restores the full buffer only if clearing it touched no other bit.
        EXPECT_EQ(full, std::vector<uint8_t>(4096, 0xFF)) << c.k;
    }
}

TEST(ImportRules, AreaSlotsLeft) {
    struct Case {
        uint32_t recordSize, areas;
        int32_t left;
    };
    const Case cases[] = {
        {125, 1000, 0},       {125, 998, 2},    {125, 1200, -200}, {128, 1, 1023},
        {4096, 20000, 12768}, {8192, 1, 32767}, {65535, 32768, 0}, {0, 5, -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaSlotsLeft(c.recordSize, c.areas), c.left) << c.recordSize << " " << c.areas;
}

TEST(ImportRules, BaseNameForTag) {
    struct Case {
        const char* tag;
        std::vector<std::string> taken;
        const char* name;
    };
    std::vector<std::string> nines;
    for (int n = 2; n <= 9; ++n) nines.push_back("FIDOTES" + std::to_string(n));
    nines.push_back("FIDOTEST");
    const Case cases[] = {
        {"FN_SYSOP", {}, "FN_SYSOP"},    {"fidotest", {}, "FIDOTEST"}, {"ru.linux.develop", {}, "RULINUXD"},
        {"R24-TECH", {}, "R24-TECH"},    {"...", {}, "AREA"},          {"FIDOTEST.XYZ", {"FIDOTEST"}, "FIDOTES2"},
        {"FIDOTEST", nines, "FIDOTE10"}, {"AB", {"AB", "AB2"}, "AB3"},
    };
    for (const Case& c : cases) {
        auto taken = [&](const std::string& name) {
            for (const std::string& t : c.taken)
                if (t == name) return true;
            return false;
        };
        EXPECT_EQ(BaseNameForTag(c.tag, taken), c.name) << c.tag;
    }
    EXPECT_EQ(BaseNameForTag("X", [](const std::string&) { return true; }), "");
}

// A directory's name that DOS takes for a device, as DOS parses the path: after the
// drive, in any case, with an extension; nothing after a NUL byte.
TEST(ImportRules, DeviceNameInDirectory) {
    const std::pair<std::string, const char*> cases[] = {
        {"C:\\FE\\MSGS\\", ""},
        {"C:\\FE\\CON\\", "CON"},
        {"C:CON\\", "CON"},
        {"con", "con"},
        {"C:\\fe\\aux.dir\\x\\", "aux.dir"},
        {"/fe/Com1/", "Com1"},
        {"C:\\CONFIG\\COM10\\", ""},
        {std::string("C:\\FE\0CON\\", 10), ""},
        {"D:\\A:CON\\", ""},
    };
    for (const auto& [directory, device] : cases) EXPECT_EQ(DeviceNameInDirectory(directory), device) << directory;
}

// The address an area wants picks the AKA: the very address, then its zone, then AKA 1.
TEST(ImportRules, MatchAkaFor) {
    networkrec net{};
    const uint16_t akas[][4] = {{2, 250, 17, 0}, {1, 396, 45, 0}, {2, 5020, 1, 0}, {2, 5020, 1, 4}};
    for (int n = 0; n < 4; ++n) {
        net.aka[n].zone.set(akas[n][0]);
        net.aka[n].net.set(akas[n][1]);
        net.aka[n].node.set(akas[n][2]);
        net.aka[n].point.set(akas[n][3]);
    }
    struct Case {
        const char* address;  // nullptr: no address; "zone N": a zone alone
        int aka;
    };
    // Results count from 1. 2:5020/2 has no exact match and goes to the first AKA of zone 2, not
    // to the third, which shares its net. Zone 0 finds the fifth entry, the first one left at
    // zero.
    const Case cases[] = {
        {"2:5020/1", 3}, {"2:5020/1.4", 4}, {"2:5020/2", 1}, {"1:1/1", 2}, {"3:1/1", 1},
        {"zone 2", 1},   {"zone 1", 2},     {"zone 0", 5},   {nullptr, 1},
    };
    for (const Case& c : cases) {
        WantedAddress wanted;
        std::string text = c.address != nullptr ? c.address : "";
        if (text.rfind("zone ", 0) == 0) {
            wanted.given = wanted.zoneOnly = true;
            wanted.zone = uint16_t(std::stoi(text.substr(5)));
        } else if (!text.empty()) {
            ASSERT_TRUE(ParseFtnAddress(text, wanted));
        }
        EXPECT_EQ(MatchAkaFor(net, wanted), c.aka) << text;
    }
}

}  // namespace
