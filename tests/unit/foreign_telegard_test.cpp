// CONFIG.TG and NETWORK.DAT: the fields read, the names built from the directories, the
// address texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixtures/writers.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"

namespace {

using fixtures::Bytes;

class TelegardTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("ZORVA_DRIVES"); }
    fixtures::TempDir dir;
    configrec config{};
    networkrec network{};
};

TEST_F(TelegardTest, NamesAreAppendedToTheDirectoryTexts) {
    config.datapath.set("C:\\TG\\DATA\\");
    config.semaphorepath.set("C:\\TG\\SEMA\\");
    EXPECT_EQ(DataFileName(config, "MAREAS.DAT"), "C:\\TG\\DATA\\MAREAS.DAT");
    EXPECT_EQ(LockFileName(config), "C:\\TG\\SEMA\\TGLOCK.1");
    // No separator is put in when the text lacks one.
    config.datapath.set("C:\\TG\\DATA");
    EXPECT_EQ(DataFileName(config, "NODES.DAT"), "C:\\TG\\DATANODES.DAT");
}

TEST_F(TelegardTest, ConfigIsReadFromTheFirstRecordOnly) {
    fixtures::TelegardConfig c;
    c.datapath = dir.path() + "/";
    c.mscanrecsize = 125;
    std::string path = dir / "CONFIG.TG";
    Bytes file = fixtures::ConfigTgBytes(c);
    fixtures::WriteFile(path, fixtures::Join({file, fixtures::Pattern(500, 0x99)}));
    DosFile f;
    ReadTelegardConfig(f, path, config);
    EXPECT_EQ(f.recordSize, 8612u);
    // The position counts records, not bytes: one record of 8612 bytes has been read, and the 500
    // bytes behind it are left alone.
    EXPECT_EQ(FilePos(f), 1u);
    CloseFile(f);
    EXPECT_EQ(config.datapath.str(), dir.path() + "/");
    EXPECT_EQ(LockFileName(config), "C:\\TG\\SEMA\\TGLOCK.1");
    EXPECT_EQ(config.mscanrecsize.get(), 125);
    EXPECT_EQ(0, std::memcmp(&config, file.data(), sizeof config));  // every byte as read
}

TEST_F(TelegardTest, ShortConfigIsAReadError) {
    std::string path = dir / "CONFIG.TG";
    Bytes file = fixtures::ConfigTgBytes({});
    file.pop_back();
    fixtures::WriteFile(path, file);
    DosFile f;
    // The reader ends the process with code 100 instead of returning, so gtest has to run this
    // call in a child process.
    EXPECT_EXIT(ReadTelegardConfig(f, path, config), ::testing::ExitedWithCode(100), "");
}

TEST_F(TelegardTest, NetworkRecordFromTheDataDirectory) {
    config.datapath.set(dir.path() + "/");
    fixtures::Network n;
    n.aka[0] = {2, 250, 17, 0};
    n.aka[19] = {7, 1, 2, 3};
    n.origin = "The origin";
    n.textcolor = 0x1E;
    Bytes file = fixtures::NetworkBytes(n);
    fixtures::WriteFile(dir / "network.dat", fixtures::Join({file, Bytes(40, 0xEE)}));  // any letter case
    DosFile f;
    ReadNetworkRecord(f, config, network);
    EXPECT_EQ(f.recordSize, 1076u);
    CloseFile(f);
    EXPECT_EQ(0, std::memcmp(&network, file.data(), sizeof network));
    EXPECT_EQ(AkaText(network, 1), "2:250/17");
    EXPECT_EQ(AkaText(network, 20), "7:1/2.3");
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
        {1, 2, 250, 17, 0, "2:250/17"}, {1, 2, 250, 17, 4, "2:250/17.4"},
        {5, 0, 0, 0, 0, "0:0/0"},       {20, 65535, 65535, 65535, 65535, "65535:65535/65535.65535"},
        {20, 1, 0, 0, 0, "1:0/0"},
    };
    for (const Case& c : cases) {
        akarec& a = network.aka[c.n - 1];
        a.zone.set(c.zone);
        a.net.set(c.net);
        a.node.set(c.node);
        a.point.set(c.point);
        EXPECT_EQ(AkaText(network, c.n), c.text);
    }
}

}  // namespace
