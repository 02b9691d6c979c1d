// MAREAS.DAT: counting, reading, appending, and the highest QWK index over its records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/import_state.h"
#include "foreign/telegard_config.h"
#include "import/marea.h"
#include "import/qwk_index.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records whose qwkindex (offset 335, 32-bit) holds the given values and whose name is
// "A<n>", followed by `extra` stray bytes.
Bytes MAreaRecords(const std::vector<uint32_t>& qwk, size_t extra = 0) {
    Bytes b(qwk.size() * 380 + extra, 0x5A);
    for (size_t n = 0; n < qwk.size(); ++n) {
        uint8_t* r = b.data() + n * 380;
        std::string name = "A" + std::to_string(n);
        r[0] = uint8_t(name.size());
        std::memcpy(r + 1, name.data(), name.size());
        for (int i = 0; i < 4; ++i) r[335 + i] = uint8_t(qwk[n] >> (8 * i));
    }
    return b;
}

class MAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZORVA_DRIVES");
        char pattern[] = "/tmp/zorva-marea-XXXXXX";
        dir = mkdtemp(pattern);
        std::memset(&config, 0, sizeof config);
        config.datapath.set(dir + "/");
        std::memset(&marea, 0, sizeof marea);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const Bytes& b) {
        std::ofstream(file(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                      std::streamsize(b.size()));
    }
    Bytes Read() {
        std::ifstream in(file(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string file() const { return dir + "/MAREAS.DAT"; }
    std::string dir;
};

TEST_F(MAreaTest, HighestQwkIndex) {
    struct Case {
        std::vector<uint32_t> qwk;
        int32_t high;
    };
    const Case cases[] = {
        {{5, 12, 7}, 12},
        {{0, 0, 0}, 0},
        {{2, 0xFFFFFFFFu, 3, 1}, 3},
        {{0xFFFFFFFBu}, -5},
        {{0xFFFFFFF9u, 0xFFFFFFFDu, 0xFFFFFFF7u}, -3},  // all negative: not 0
        {{0x80000000u, 0x7FFFFFFFu}, 0x7FFFFFFF},
        {{9, 9, 4}, 9},
    };
    for (const Case& c : cases) {
        // A partial record at the end is not counted and never read.
        Write(MAreaRecords(c.qwk, 100));
        highQwkIndex = 1234;
        FindHighQwkIndex();
        EXPECT_EQ(highQwkIndex, c.high);
        // The last record stays in the buffer for the import.
        EXPECT_EQ(marea.name.str(), "A" + std::to_string(c.qwk.size() - 1));
    }
}

TEST_F(MAreaTest, EmptyFileIsAReadError) {
    Write(MAreaRecords({}, 379));
    EXPECT_EXIT(FindHighQwkIndex(), ::testing::ExitedWithCode(100), "");
}

TEST_F(MAreaTest, AppendWritesOverAPartialRecord) {
    Write(MAreaRecords({1, 2}, 50));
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

    Bytes b = Read();
    ASSERT_EQ(b.size(), 4u * 380);
    Bytes before = MAreaRecords({1, 2});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), b.begin()));
    // Each appended record is the buffer as it stood: the old record with the new name.
    Bytes third(b.begin() + 760, b.begin() + 1140);
    Bytes expected(before.begin() + 380, before.end());
    expected[0] = 3;
    std::memcpy(expected.data() + 1, "NEW", 3);
    EXPECT_EQ(third, expected);
    EXPECT_EQ(b[1140], 5);
    EXPECT_EQ(std::string(b.begin() + 1141, b.begin() + 1146), "NEWER");
}

TEST_F(MAreaTest, ReadsRecordsInTurnFromTheStart) {
    Write(MAreaRecords({10, 20, 30}));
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
