// MAREAS.DAT: counting, reading, appending, and the highest QWK index over its records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/import_state.h"
#include "fixtures/writers.h"
#include "foreign/telegard_config.h"
#include "import/marea.h"
#include "import/qwk_index.h"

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
        std::memset(&config, 0, sizeof config);
        config.datapath.set(dir.path() + "/");
        std::memset(&marea, 0, sizeof marea);
    }
    std::string file() const { return dir / "MAREAS.DAT"; }
    fixtures::TempDir dir;
};

TEST_F(MAreaTest, HighestQwkIndex) {
    struct Case {
        std::vector<int32_t> qwk;
        int32_t high;
    };
    const Case cases[] = {
        {{5, 12, 7}, 12},
        {{0, 0, 0}, 0},
        {{2, -1, 3, 1}, 3},                     // -1 is stored as four 255 bytes
        {{-5}, -5},
        {{-7, -3, -9}, -3},                     // all negative: the highest of them, not 0
        {{INT32_MIN, INT32_MAX}, INT32_MAX},
        {{9, 9, 4}, 9},
    };
    for (const Case& c : cases) {
        // A partial record at the end is not counted and never read.
        fixtures::WriteFile(file(), fixtures::Join({fixtures::MAreasBytes(Areas(c.qwk)), Bytes(100, 0x7F)}));
        highQwkIndex = 1234;
        FindHighQwkIndex();
        EXPECT_EQ(highQwkIndex, c.high);
        // The last record stays in the buffer for the import.
        EXPECT_EQ(marea.name.str(), "A" + std::to_string(c.qwk.size() - 1));
    }
}

TEST_F(MAreaTest, EmptyFileIsAReadError) {
    fixtures::WriteFile(file(), Bytes(379, 1));
    EXPECT_EXIT(FindHighQwkIndex(), ::testing::ExitedWithCode(100), "");
}

TEST_F(MAreaTest, AppendWritesOverAPartialRecord) {
    Bytes before = fixtures::MAreasBytes(Areas({1, 2}));
    fixtures::WriteFile(file(), fixtures::Join({before, Bytes(50, 0xEE)}));
    DosFile f;
    OpenMAreas(f);
    EXPECT_EQ(CountMAreas(f), 2u);
    SeekMArea(f, 1);
    ReadNextMArea(f);
    EXPECT_EQ(marea.name.str(), "A1");
    marea.name.set("NEW");
    EXPECT_EQ(AppendMArea(f), 2u);
    EXPECT_EQ(CountMAreas(f), 3u);
    marea.name.set("NEWER");
    EXPECT_EQ(AppendMArea(f), 3u);
    CloseMAreas(f);

    Bytes after = fixtures::ReadFile(file());
    ASSERT_EQ(after.size(), 4u * 380);
    EXPECT_EQ(fixtures::Slice(after, 0, 760), before);
    // Each appended record is the buffer as it stood: record 1 with the new name written
    // over it, the rest of the old name left behind.
    Bytes expected = fixtures::Slice(before, 380, 380);
    fixtures::PutCounted(expected, 0, 40, "NEW");
    EXPECT_EQ(fixtures::Slice(after, 760, 380), expected);
    fixtures::PutCounted(expected, 0, 40, "NEWER");
    EXPECT_EQ(fixtures::Slice(after, 1140, 380), expected);
}

TEST_F(MAreaTest, ReadsRecordsInTurnFromTheStart) {
    fixtures::WriteFile(file(), fixtures::MAreasBytes(Areas({10, 20, 30})));
    DosFile f;
    OpenMAreas(f);
    for (int32_t want : {10, 20, 30}) {
        ReadNextMArea(f);
        EXPECT_EQ(marea.qwkindex.gets(), want);
    }
    EXPECT_EXIT(ReadNextMArea(f), ::testing::ExitedWithCode(100), "");
    CloseMAreas(f);
}

}  // namespace
