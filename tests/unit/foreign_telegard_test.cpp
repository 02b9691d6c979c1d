// CONFIG.TG and NETWORK.DAT: the fields read, the names built from the directories, the
// address texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foreign/network.h"
#include "foreign/telegard_config.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutCounted(Bytes& b, size_t at, const std::string& s) {
    b[at] = uint8_t(s.size());
    std::memcpy(b.data() + at + 1, s.data(), s.size());
}

void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class TelegardTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZORVA_DRIVES");
        char pattern[] = "/tmp/zorva-telegard-XXXXXX";
        dir = mkdtemp(pattern);
        std::memset(&config, 0, sizeof config);
        std::memset(&network, 0, sizeof network);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(TelegardTest, NamesAreAppendedToTheDirectoryTexts) {
    config.datapath.set("C:\\TG\\DATA\\");
    config.semaphorepath.set("C:\\TG\\SEMA\\");
    EXPECT_EQ(DataFileName("MAREAS.DAT"), "C:\\TG\\DATA\\MAREAS.DAT");
    EXPECT_EQ(LockFileName(), "C:\\TG\\SEMA\\TGLOCK.1");
    // No separator is put in when the text lacks one.
    config.datapath.set("C:\\TG\\DATA");
    EXPECT_EQ(DataFileName("NODES.DAT"), "C:\\TG\\DATANODES.DAT");
}

TEST_F(TelegardTest, ConfigIsReadFromTheFirstRecordOnly) {
    Bytes b(8612 + 500, 0xAA);
    PutCounted(b, 2, dir + "/");
    PutCounted(b, 482, "C:\\TG\\SEMA\\");
    b[1240] = 125;
    b[1241] = 0;
    std::string path = dir + "/CONFIG.TG";
    WriteBytes(path, b);
    DosFile f;
    ReadTelegardConfig(f, path);
    EXPECT_EQ(f.recordSize, 8612u);
    EXPECT_EQ(FilePos(f), 1u);
    CloseFile(f);
    EXPECT_EQ(config.datapath.str(), dir + "/");
    EXPECT_EQ(LockFileName(), "C:\\TG\\SEMA\\TGLOCK.1");
    EXPECT_EQ(config.mscanrecsize.get(), 125);
    EXPECT_EQ(config.opaque0[0], 0xAA);  // carried as read
}

TEST_F(TelegardTest, ShortConfigIsAReadError) {
    std::string path = dir + "/CONFIG.TG";
    WriteBytes(path, Bytes(8611));
    DosFile f;
    EXPECT_EXIT(ReadTelegardConfig(f, path), ::testing::ExitedWithCode(100), "");
}

TEST_F(TelegardTest, NetworkRecordFromTheDataDirectory) {
    config.datapath.set(dir + "/");
    Bytes b(1076 + 40, 0);
    b[0] = 2;  // AKA 1 zone 2
    b[39 * 19] = 7;  // AKA 20 zone 7
    PutCounted(b, 780, "The origin");
    b[918] = 0x1E;
    WriteBytes(dir + "/network.dat", b);  // found whatever the letter case
    DosFile f;
    ReadNetworkRecord(f);
    EXPECT_EQ(f.recordSize, 1076u);
    CloseFile(f);
    EXPECT_EQ(network.aka[0].zone.get(), 2);
    EXPECT_EQ(network.aka[19].zone.get(), 7);
    EXPECT_EQ(network.origin.str(), "The origin");
    EXPECT_EQ(network.textcolor, 0x1E);
}

TEST_F(TelegardTest, AkaText) {
    struct Case {
        int n;
        uint16_t zone, net, node, point;
        const char* text;
    };
    const Case cases[] = {
        {1, 2, 250, 17, 0, "2:250/17"},
        {1, 2, 250, 17, 4, "2:250/17.4"},
        {5, 0, 0, 0, 0, "0:0/0"},
        {20, 65535, 65535, 65535, 65535, "65535:65535/65535.65535"},
        {20, 1, 0, 0, 0, "1:0/0"},
    };
    for (const Case& c : cases) {
        akarec& a = network.aka[c.n - 1];
        a.zone.set(c.zone);
        a.net.set(c.net);
        a.node.set(c.node);
        a.point.set(c.point);
        EXPECT_EQ(AkaText(c.n), c.text);
    }
}

}  // namespace
