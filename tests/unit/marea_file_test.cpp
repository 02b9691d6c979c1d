// MAREAS.DAT: the one reading of a run (count, highest QWK index, names, last record)
// and writing a record at its index.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbs/marea.h"
#include "fixtures/writers.h"
#include "foreign/telegard_config.h"
#include "import/import_engine.h"

namespace {

using fixtures::Bytes;

// Records named "A0", "A1", ... with the given QWK index numbers.
std::vector<fixtures::MArea> Areas(const std::vector<int32_t>& qwk) {
    std::vector<fixtures::MArea> areas(qwk.size());
    for (size_t n = 0; n < qwk.size(); ++n) {
        areas[n].name = "A" + std::to_string(n);
        areas[n].qwkindex = qwk[n];
        areas[n].fill = uint8_t(0x40 + n);
    }
    return areas;
}

class MAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZORVA_DRIVES");
        config.datapath.set(dir.path() + "/");
    }
    std::string file() const { return dir / "MAREAS.DAT"; }
    fixtures::TempDir dir;
    configrec config{};
};

TEST_F(MAreaTest, HighestQwkIndex) {
    struct Case {
        std::vector<int32_t> qwk;
        int32_t high;
    };
    const Case cases[] = {
        {{5, 12, 7}, 12},
        {{0, 0, 0}, 0},
        {{2, -1, 3, 1}, 3},  // -1 is stored as four 255 bytes
        {{-5}, -5},
        {{-7, -3, -9}, -3},  // all negative: the highest of them, not 0
        {{INT32_MIN, INT32_MAX}, INT32_MAX},
        {{9, 9, 4}, 9},
    };
    for (const Case& c : cases) {
        // A partial record at the end is not counted and never read.
        fixtures::WriteFile(file(), fixtures::Join({fixtures::MAreasBytes(Areas(c.qwk)), Bytes(100, 0x7F)}));
        ImportRun run;
        run.highQwkIndex = 1234;
        ReadMAreas(config, run);
        EXPECT_EQ(run.highQwkIndex, c.high);
        EXPECT_EQ(run.existingAreas, int32_t(c.qwk.size()));
        // New records are built over the last one.
        EXPECT_EQ(run.builtOver.name.str(), "A" + std::to_string(c.qwk.size() - 1));
    }
}

TEST_F(MAreaTest, EmptyFileIsAReadError) {
    fixtures::WriteFile(file(), Bytes(379, 1));
    ImportRun run;
    EXPECT_EXIT(ReadMAreas(config, run), ::testing::ExitedWithCode(100), "");
}

TEST_F(MAreaTest, NamesKeepTheirFirstArea) {
    std::vector<fixtures::MArea> areas = Areas({1, 2, 3});
    areas[0].filename = "general";
    areas[1].filename = "OTHER";
    areas[2].filename = "GENERAL";
    fixtures::WriteFile(file(), fixtures::MAreasBytes(areas));
    ImportRun run;
    ReadMAreas(config, run);
    ASSERT_EQ(run.fileNames.owners.size(), 2u);
    const NameOwner* general = FindBaseName(run.fileNames, KeyOfBaseName("GENERAL"));
    const NameOwner* other = FindBaseName(run.fileNames, KeyOfBaseName("other"));
    ASSERT_TRUE(general != nullptr && other != nullptr);
    EXPECT_EQ(general->index, 0);
    EXPECT_EQ(general->fileName.str(), "general");
    EXPECT_EQ(other->index, 1);
    EXPECT_EQ(FindBaseName(run.fileNames, KeyOfBaseName("GENERA")), nullptr);
}

// A large file is taken in a block at a time: names met again in a later block, in
// another letter case, keep the area that had them first; the highest QWK index and the
// last record are found wherever they fall.
TEST_F(MAreaTest, BlocksOfRecordsReadAsOne) {
    for (size_t count : {size_t(63), size_t(64), size_t(65), size_t(129), size_t(300)}) {
        std::vector<int32_t> qwk(count);
        for (size_t k = 0; k < count; ++k) qwk[k] = int32_t(k);
        qwk[count / 2] = 5000;
        std::vector<fixtures::MArea> areas = Areas(qwk);
        for (size_t k = 0; k < count; ++k)
            areas[k].filename = (k / 50 % 2 == 0 ? "base" : "BASE") + std::to_string(k % 50);
        fixtures::WriteFile(file(), fixtures::Join({fixtures::MAreasBytes(areas), Bytes(20, 0x7F)}));
        ImportRun run;
        ReadMAreas(config, run);
        SCOPED_TRACE(count);
        EXPECT_EQ(run.existingAreas, int32_t(count));
        EXPECT_EQ(run.highQwkIndex, 5000);
        EXPECT_EQ(run.builtOver.name.str(), "A" + std::to_string(count - 1));
        ASSERT_EQ(run.fileNames.owners.size(), std::min<size_t>(count, 50));
        for (size_t k = 0; k < std::min<size_t>(count, 50); ++k) {
            const NameOwner* owner = FindBaseName(run.fileNames, KeyOfBaseName("Base" + std::to_string(k)));
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(owner->index, int32_t(k));
            EXPECT_EQ(owner->fileName.str(), "base" + std::to_string(k));
        }
    }
}

TEST_F(MAreaTest, WriteGoesOverAPartialRecord) {
    Bytes before = fixtures::MAreasBytes(Areas({1, 2}));
    fixtures::WriteFile(file(), fixtures::Join({before, Bytes(50, 0xEE)}));
    ImportRun run;
    ReadMAreas(config, run);
    ASSERT_EQ(run.existingAreas, 2);
    marearec record = run.builtOver;
    record.name.set("NEW");
    DosFile f;
    OpenMAreas(config, f);
    WriteMArea(f, 2, record);
    record.name.set("NEWER");
    WriteMArea(f, 3, record);
    CloseFile(f);

    Bytes after = fixtures::ReadFile(file());
    ASSERT_EQ(after.size(), 4u * 380);
    EXPECT_EQ(fixtures::Slice(after, 0, 760), before);
    // Each record is record 1 with the new name written over it, the rest of the old
    // name left behind.
    Bytes expected = fixtures::Slice(before, 380, 380);
    fixtures::PutCounted(expected, 0, 40, "NEW");
    EXPECT_EQ(fixtures::Slice(after, 760, 380), expected);
    fixtures::PutCounted(expected, 0, 40, "NEWER");
    EXPECT_EQ(fixtures::Slice(after, 1140, 380), expected);
}

// Gathered records reach the file only when written, each at its index: a record that
// does not follow on, or a full block, writes what came before it first.
TEST_F(MAreaTest, GatheredRecordsAreWrittenAtTheirPlaces) {
    const Bytes before = fixtures::MAreasBytes(Areas({1, 2}));
    fixtures::WriteFile(file(), fixtures::Join({before, Bytes(50, 0xEE)}));
    marearec record{};
    auto named = [&](int32_t index) {
        record.name.set("N" + std::to_string(index));
        return record;
    };
    const int32_t last = 9 + int32_t(kMAreaBlockRecords) + 5;  // beyond one full block
    DosFile f;
    OpenMAreas(config, f);
    MAreaBlock block;
    GatherMArea(f, block, 2, named(2));
    GatherMArea(f, block, 3, named(3));
    EXPECT_EQ(fixtures::FileSize(file()), 2 * 380 + 50) << "written before its time";
    GatherMArea(f, block, 9, named(9));  // a gap: records 2 and 3 go first
    EXPECT_EQ(fixtures::FileSize(file()), 4 * 380);
    for (int32_t k = 10; k <= last; ++k) GatherMArea(f, block, k, named(k));
    EXPECT_EQ(fixtures::FileSize(file()), int64_t(9 + kMAreaBlockRecords) * 380) << "a full block waits";
    WriteGathered(f, block);
    WriteGathered(f, block);  // nothing left: nothing written
    CloseFile(f);

    const Bytes after = fixtures::ReadFile(file());
    ASSERT_EQ(after.size(), size_t(last + 1) * 380);
    EXPECT_EQ(fixtures::Slice(after, 0, 760), before);
    for (int32_t k : {2, 3, 9, 10, 9 + int32_t(kMAreaBlockRecords) - 1, 9 + int32_t(kMAreaBlockRecords), last}) {
        EXPECT_EQ(fixtures::GetCounted(after, size_t(k) * 380, 40), "N" + std::to_string(k));
    }
    EXPECT_EQ(fixtures::Slice(after, 4 * 380, 5 * 380), Bytes(5 * 380, 0)) << "the gap";
}

}  // namespace
