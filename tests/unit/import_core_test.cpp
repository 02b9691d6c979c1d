// The import core's decisions as one table: what becomes of an area given what the run
// holds (names, free slots, QWK numbers, AKA choice), with the run's values after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "bbs/scan_flags.h"
#include "foreign/fastecho.h"
#include "import/import_core.h"

namespace {

// Checks the import decisions on records built in memory, with no files involved. The table test
// describes a run by its existing areas, notes them, begins the import and has one area decided;
// it then looks at the decision and at what the run remembers of it, since a taken area must count
// for the areas after it. The other tests take up the parts around a decision: the defaults a run
// works with, the merging of new areas' scan bits into a user's record, and the table of base
// names that finds duplicates.
void Put(char* field, size_t width, const std::string& text) {
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

FastEchoArea MakeArea(const std::string& tag, int group, int type, int format, const std::string& path, int address) {
    // The record starts zeroed because Put adds no NUL and cuts a text at the field's width. A
    // short text thus ends in NULs, while one that fills the field has none.
    FastEchoArea a{};
    Put(a.AreaTag, sizeof a.AreaTag, tag);
    Put(a.Path, sizeof a.Path, path);
    Put(a.Description, sizeof a.Description, "About " + tag);
    a.Group = uint8_t(group);
    // Type in the high four bits, format in the low four: type 1 with format 2 gives 0x12. Values
    // above 15 would spill over or be lost.
    a.TypeAndFormat = uint8_t(type << 4 | format);
    a.AddressIndex = uint8_t(address);
    return a;
}

struct Case {
    const char* name;
    // the run before the area
    bool importAll;
    int32_t existing;  // areas in MAREAS.DAT (the first is "GENERAL")
    uint32_t mscanRecordSize;
    int32_t highQwk;
    int defaultAka;
    // the area
    int group, type, format;
    std::string path;
    int address;
    // what must come of it
    AreaOutcome outcome;
    NotTaken notTaken;
    int32_t index;  // kImport: the record's index; kDuplicate: the owner's
    int32_t qwk;    // kImport
    int aka;        // kImport
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CoreTable : public ::testing::TestWithParam<Case> {};

TEST_P(CoreTable, DecidesAndUpdatesTheRun) {
    const Case& c = GetParam();
    ImportRun run;
    run.chosenGroup = 2;
    run.importAll = c.importAll;
    run.mscanRecordSize = c.mscanRecordSize;
    run.defaults.defaultAka = uint8_t(c.defaultAka);
    run.defaults.scanType = 0;
    for (int32_t k = 0; k < c.existing; ++k) {
        marearec r{};
        r.filename.set(k == 0 ? "general" : "OLD" + std::to_string(k));
        // The last existing area alone carries the highest number. The others get the smallest
        // possible value, so that they cannot raise the maximum and a negative one such as -9
        // still counts.
        r.qwkindex.set(uint32_t(k == c.existing - 1 ? c.highQwk : INT32_MIN));
        NoteExistingArea(run, k, r);
    }
    // Has to follow the setting of importAll and the default AKA: for an import of all groups it
    // replaces the AKA with 21, the choice by zone.
    BeginImport(run);

    networkrec network{};
    // Numbers are one above the array index: zone 2 is first found at number 2 and zone 4 at
    // number 7. Zone 9, used by an address below, has no AKA and falls back to number 1.
    network.aka[0].zone.set(1);
    network.aka[1].zone.set(2);
    network.aka[4].zone.set(2);  // a later AKA of the same zone never wins
    network.aka[6].zone.set(4);
    FastEchoFile fe;
    fe.addresses[0].Zone.set(2);
    fe.addresses[1].Zone.set(4);
    fe.addresses[2].Zone.set(9);
    // Indexes 0 to 2 are stored, so a row with address 3 asks for an address that does not exist.
    fe.addressesStored = 3;

    // The area as FASTECHO.CFG gives it to the core.
    auto source = [&](const std::string& tag) {
        return FastEchoSourceArea(fe, MakeArea(tag, c.group, c.type, c.format, c.path, c.address));
    };
    AreaDecision d = DecideArea(run, source("TAG"), network, 777);
    EXPECT_EQ(int(d.outcome), int(c.outcome));
    // The reason is set for kNotTaken alone; a duplicate, a path too long or a full table still
    // reports kTaken here.
    EXPECT_EQ(int(d.notTaken), int(c.notTaken));
    if (c.outcome == AreaOutcome::kImport) {
        EXPECT_EQ(d.index, c.index);
        EXPECT_EQ(d.record.qwkindex.gets(), c.qwk);
        EXPECT_EQ(run.highQwkIndex, c.qwk);
        EXPECT_EQ(d.record.akanum, c.aka);
        EXPECT_EQ(d.record.created.gets(), 777);
        EXPECT_EQ(run.lastNewArea, c.index);
        EXPECT_TRUE(run.scanTemplate.size() * 8 <= size_t(c.index) || (run.scanTemplate[size_t(c.index) / 8] != 0));
        // The same base name once more is now a duplicate of this import's area.
        AreaDecision again = DecideArea(run, source("TAG2"), network, 1);
        // The limit is tested before the names. In LastSlot the first call used bit 7, the last of
        // a 1-byte record, so the second call meets the limit and not the duplicate.
        EXPECT_TRUE(again.outcome == AreaOutcome::kDuplicate || again.outcome == AreaOutcome::kLimit);
        if (again.outcome == AreaOutcome::kDuplicate) {
            EXPECT_EQ(again.duplicateOf.index, c.index);
            EXPECT_EQ(again.duplicateOf.tag, "TAG");
        }
    } else {
        // Indexes count from 0, so with 3 areas the last one is still 2 after a skip.
        EXPECT_EQ(run.lastNewArea, c.existing - 1) << "a skipped area changed the run";
        if (c.outcome == AreaOutcome::kDuplicate) {
            EXPECT_EQ(d.duplicateOf.index, c.index);
            EXPECT_EQ(d.duplicateOf.tag, "");
        }
    }
}

// Three characters, 36 letters and the closing backslash make 40, the most the directory may have;
// the next constant is one longer.
const std::string kDir40 = "C:\\" + std::string(36, 'D') + "\\";
const std::string kDir41 = "C:\\" + std::string(37, 'D') + "\\";
constexpr auto kImport = AreaOutcome::kImport;

INSTANTIATE_TEST_SUITE_P(
    Rules, CoreTable,
    ::testing::Values(
        Case{"Imported", false, 3, 16, 12, 3, 2, 0, 3, "C:\\M\\NEW", 0, kImport, NotTaken::kTaken, 3, 13, 3},
        Case{"NetmailSquish", false, 3, 16, 12, 3, 2, 1, 2, "C:\\M\\NEW", 0, kImport, NotTaken::kTaken, 3, 13, 3},
        Case{"OtherGroup", false, 3, 16, 12, 3, 1, 0, 3, "C:\\M\\NEW", 0, AreaOutcome::kNotTaken, NotTaken::kGroup, 0,
             0, 0},
        Case{"AllTakesEveryGroup", true, 3, 16, 12, 3, 7, 0, 3, "C:\\M\\NEW", 1, kImport, NotTaken::kTaken, 3, 13, 7},
        Case{"Format", false, 3, 16, 12, 3, 2, 0, 4, "C:\\M\\NEW", 0, AreaOutcome::kNotTaken, NotTaken::kFormat, 0, 0,
             0},
        Case{"AreaType", false, 3, 16, 12, 3, 2, 2, 3, "C:\\M\\NEW", 0, AreaOutcome::kNotTaken, NotTaken::kAreaType, 0,
             0, 0},
        Case{"DuplicateInOtherCase", false, 3, 16, 12, 3, 2, 0, 3, "C:\\M\\General.MSG", 0, AreaOutcome::kDuplicate,
             NotTaken::kTaken, 0, 0, 0},
        Case{"Directory40Fits", false, 3, 16, 12, 3, 2, 0, 3, kDir40 + "NEW", 0, kImport, NotTaken::kTaken, 3, 13, 3},
        Case{"Directory41", false, 3, 16, 12, 3, 2, 0, 3, kDir41 + "NEW", 0, AreaOutcome::kPathTooLong,
             NotTaken::kTaken, 0, 0, 0},
        Case{"DuplicateBeforePath", false, 3, 16, 12, 3, 2, 0, 3, kDir41 + "GENERAL", 0, AreaOutcome::kDuplicate,
             NotTaken::kTaken, 0, 0, 0},
        Case{"DeviceName", false, 3, 16, 12, 3, 2, 0, 3, "C:\\M\\CON", 0, AreaOutcome::kDeviceName, NotTaken::kTaken, 0,
             0, 0},
        Case{"DeviceNameAnyCaseAndDot", false, 3, 16, 12, 3, 2, 0, 3, "C:\\M\\com9.x", 0, AreaOutcome::kDeviceName,
             NotTaken::kTaken, 0, 0, 0},
        Case{"DeviceNameBeforePath", false, 3, 16, 12, 3, 2, 0, 3, kDir41 + "CLOCK$", 0, AreaOutcome::kDeviceName,
             NotTaken::kTaken, 0, 0, 0},
        Case{"DeviceDirectory", false, 3, 16, 12, 3, 2, 0, 3, "C:\\M\\aux.x\\NEW", 0, AreaOutcome::kDeviceName,
             NotTaken::kTaken, 0, 0, 0},
        Case{"NoDeviceName", false, 3, 16, 12, 3, 2, 0, 3, "C:\\M\\CONSOLE", 0, kImport, NotTaken::kTaken, 3, 13, 3},
        Case{"LastSlot", false, 7, 1, 12, 3, 2, 0, 3, "C:\\M\\NEW", 0, kImport, NotTaken::kTaken, 7, 13, 3},
        Case{"LimitBeforeDuplicate", false, 8, 1, 12, 3, 2, 0, 3, "C:\\M\\GENERAL", 0, AreaOutcome::kLimit,
             NotTaken::kTaken, 0, 0, 0},
        Case{"MoreAreasThanBits", false, 20, 1, 12, 3, 2, 0, 3, "C:\\M\\NEW", 0, AreaOutcome::kLimit, NotTaken::kTaken,
             0, 0, 0},
        Case{"LimitOf32768", false, 32768, 8192, 12, 3, 2, 0, 3, "C:\\M\\NEW", 0, AreaOutcome::kLimit, NotTaken::kTaken,
             0, 0, 0},
        Case{"AkaMatchesZone", false, 3, 16, 12, 21, 2, 0, 3, "C:\\M\\NEW", 0, kImport, NotTaken::kTaken, 3, 13, 2},
        Case{"AkaOtherZone", false, 3, 16, 12, 21, 2, 0, 3, "C:\\M\\NEW", 1, kImport, NotTaken::kTaken, 3, 13, 7},
        Case{"AkaNoZoneMatches", false, 3, 16, 12, 21, 2, 0, 3, "C:\\M\\NEW", 2, kImport, NotTaken::kTaken, 3, 13, 1},
        Case{"AkaNoSuchAddress", false, 3, 16, 12, 21, 2, 0, 3, "C:\\M\\NEW", 3, kImport, NotTaken::kTaken, 3, 13, 1},
        Case{"AllMatchesZones", true, 3, 16, 12, 5, 2, 0, 3, "C:\\M\\NEW", 1, kImport, NotTaken::kTaken, 3, 13, 7},
        Case{"QwkWraps", false, 3, 16, INT32_MAX, 3, 2, 0, 3, "C:\\M\\NEW", 0, kImport, NotTaken::kTaken, 3, INT32_MIN,
             3},
        Case{"QwkAllNegative", false, 3, 16, -9, 3, 2, 0, 3, "C:\\M\\NEW", 0, kImport, NotTaken::kTaken, 3, -8, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportCore, ImportAllNeverChangesTheDefaultsItWasGiven) {
    ImportRun run;
    run.importAll = true;
    run.defaults.defaultAka = 5;
    // Copied before BeginImport, which rewrites the run's own defaults.
    ImportDefaults given = run.defaults;
    BeginImport(run);
    EXPECT_EQ(run.defaults.defaultAka, 21);
    EXPECT_EQ(given.defaultAka, 5);
}

TEST(ImportCore, ScanBitsMergeOnlyTheNewAreas) {
    ImportRun run;
    run.mscanRecordSize = 4;
    run.scanTemplate = {0x00, 0x00, 0b10100000, 0x00};
    run.firstNewArea = 16;
    run.lastNewArea = 18;
    std::vector<uint8_t> mask = NewAreaMask(NewAreaScanOf(run));
    EXPECT_EQ(mask, (std::vector<uint8_t>{0, 0, 0b11100000, 0}));
    uint8_t user[4] = {0xFF, 0x0F, 0b01011111, 0xAA};
    EXPECT_TRUE(MergeNewAreaBits(user, NewAreaScanOf(run), mask));
    EXPECT_EQ(user[0], 0xFF);
    EXPECT_EQ(user[1], 0x0F);
    EXPECT_EQ(user[2], 0b10111111);
    EXPECT_EQ(user[3], 0xAA);
    EXPECT_FALSE(MergeNewAreaBits(user, NewAreaScanOf(run), mask));
    // New areas past the record's bits touch nothing.
    run.lastNewArea = 100;
    mask = NewAreaMask(NewAreaScanOf(run));
    EXPECT_EQ(mask.size(), 4u);

    // Many bytes at once, from the middle of one byte to the middle of another: bit by
    // bit as SetScanBit would make them, and a change in any one of them is seen.
    run.mscanRecordSize = 40;
    run.scanTemplate.assign(40, 0);
    for (int k = 0; k < 320; ++k) SetScanBit(run.scanTemplate.data(), k, k % 3 == 0);
    for (auto [first, last] : {std::pair{13, 290}, std::pair{0, 319}, std::pair{64, 127}}) {
        run.firstNewArea = first;
        run.lastNewArea = last;
        mask = NewAreaMask(NewAreaScanOf(run));
        std::vector<uint8_t> record(40), want(40);
        for (size_t b = 0; b < 40; ++b) record[b] = uint8_t(b * 73 + 5);
        want = record;
        for (int k = first; k <= last; ++k) SetScanBit(want.data(), k, TestScanBit(run.scanTemplate.data(), k));
        EXPECT_EQ(MergeNewAreaBits(record.data(), NewAreaScanOf(run), mask), record != want);
        EXPECT_EQ(record, want) << first << "-" << last;
        EXPECT_FALSE(MergeNewAreaBits(record.data(), NewAreaScanOf(run), mask));
        SetScanBit(record.data(), last - 1, !TestScanBit(record.data(), last - 1));
        EXPECT_TRUE(MergeNewAreaBits(record.data(), NewAreaScanOf(run), mask));
    }
}

// The table of base names as it grows from nothing to Telegard's most areas: every name
// found under any letter case, the first owner of a name kept, and names that differ only
// in their length (a trailing NUL byte) or in one late letter told apart.
TEST(ImportCore, BaseNamesKeepTheirFirstOwnerAsTheTableGrows) {
    BaseNameTable table;
    auto name = [](int i) { return "A" + std::to_string(i); };  // up to 6 letters
    for (int i = 0; i < kMaxAreas; ++i) {
        NameOwner owner;
        owner.index = i;
        owner.fileName.set(name(i));
        NoteBaseName(table, KeyOfBaseName(name(i)), owner);
    }
    NameOwner late;
    late.index = -1;
    // Differs from an entry in letter case alone, so it must neither add an owner nor replace
    // index 77.
    NoteBaseName(table, KeyOfBaseName("a77"), late);
    ASSERT_EQ(table.owners.size(), size_t(kMaxAreas));
    for (int i = 0; i < kMaxAreas; i += 97) {
        std::string lower = name(i);
        lower[0] = 'a';
        const NameOwner* found = FindBaseName(table, KeyOfBaseName(lower));
        ASSERT_TRUE(found != nullptr) << lower;
        EXPECT_EQ(found->index, i);
    }
    EXPECT_EQ(FindBaseName(table, KeyOfBaseName("a77"))->index, 77);
    // The length is given because a string made from the pointer alone would stop at the NUL and
    // become the plain A77, which is in the table.
    EXPECT_EQ(FindBaseName(table, KeyOfBaseName(std::string("A77\0", 4))), nullptr);
    EXPECT_EQ(FindBaseName(table, KeyOfBaseName("A99999")), nullptr);
    // A table that has had no names yet must answer with null as well.
    EXPECT_EQ(FindBaseName(BaseNameTable{}, KeyOfBaseName("A1")), nullptr);
}

}  // namespace
