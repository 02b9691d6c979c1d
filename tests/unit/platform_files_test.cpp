// The DOS namespace and the guarded file operations on a real temporary tree.
// Failures end the process, so they are run as death tests and told by the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console_test_terminal.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/dos_path.h"
#include "platform/file_operation.h"
#include "platform/files.h"
#include "platform/syscalls.h"

namespace fs = std::filesystem;

namespace {

// A temporary tree: drive C is <root>/c, drive D is <root>/d, the current directory is
// C:\TG. The test's own current directory and drive map are put back afterwards.
class DosNamespace : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        char pattern[] = "/tmp/zsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = fs::canonical(pattern).string();
        savedCwd = fs::current_path();
        if (const char* drives = std::getenv("ZORVA_DRIVES")) savedDrives = drives;
        MakeDir("c/TG/Data");
        MakeDir("d/FIDO");
        MapDrives("C=" + root + "/c;D=" + root + "/d");
        fs::current_path(Host("c/TG"));
    }

    void TearDown() override {
        fs::current_path(savedCwd);
        if (savedDrives) {
            setenv("ZORVA_DRIVES", savedDrives->c_str(), 1);
        } else {
            unsetenv("ZORVA_DRIVES");
        }
        fs::remove_all(root);
    }

    std::string Host(const std::string& relative) const { return root + "/" + relative; }
    void MakeDir(const std::string& relative) const { fs::create_directories(Host(relative)); }
    void Write(const std::string& relative, const std::string& bytes, mode_t mode = 0644) const {
        std::ofstream(Host(relative), std::ios::binary) << bytes;
        chmod(Host(relative).c_str(), mode);
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(Host(relative))); }
    static void MapDrives(const std::string& map) { setenv("ZORVA_DRIVES", map.c_str(), 1); }

    // The host file a DOS path opens, or the DOS error.
    static std::string Opened(const std::string& dosPath) {
        DosFile f;
        int error = TryOpenFile(f, dosPath, 1);
        if (error != 0) return "error " + std::to_string(error);
        std::string host = f.hostPath;
        CloseFile(f);
        return host;
    }

private:
    fs::path savedCwd;
    std::optional<std::string> savedDrives;
};

// The report of a failure goes to standard output; these tests only look at the code.
void Quietly(const std::function<void()>& operation) {
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    operation();
    std::exit(0);
}

TEST_F(DosNamespace, FullPathPerBuild) {
    struct Case {
        std::string text, dos, os2;
    };
    const Case cases[] = {
        {"Config.Tg", "C:\\TG\\CONFIG.TG", "C:\\TG\\Config.Tg"},
        {"data\\..\\.\\Config.Tg", "C:\\TG\\CONFIG.TG", "C:\\TG\\Config.Tg"},
        {"\\fe/x.cfg", "C:\\FE\\X.CFG", "C:\\fe\\x.cfg"},
        {"c:Data", "C:\\TG\\DATA", "C:\\TG\\Data"},       // the current directory of the current drive
        {"d:fido", "D:\\FIDO", "D:\\fido"},               // another drive starts at its root
        {"c:\\..\\..\\tg\\", "C:\\TG\\", "C:\\tg\\"},     // ".." stops at the root
        {"q:\\x", "Q:\\X", "Q:\\x"},                      // textual: no drive needed
        {"/fe/x.cfg", "C:\\FE\\X.CFG", "C:\\fe\\x.cfg"},  // "/" is the current drive's root too
        {"/tg/../..//x/", "C:\\X\\", "C:\\x\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(FullPath(c.text), kOs2Build ? c.os2 : c.dos) << c.text;
}

// Under no drive there is no current drive: only a path with a drive names a file.
TEST_F(DosNamespace, CurrentDirectoryUnderNoDrive) {
    MapDrives("D=" + root + "/d");
    Write("c/TG/Here.dat", "x");
    Write("d/FIDO/Nodes.dat", "x");
    EXPECT_EQ(FullPath("Rel\\x"), "Rel\\x");  // nothing to expand it against
    EXPECT_EQ(FullPath("d:\\fido"), kUpperCaseFullPath ? "D:\\FIDO" : "D:\\fido");
    for (const char* text : {"here.DAT", "..\\..\\d\\FIDO\\Nodes.dat", "/d/FIDO/Nodes.dat", "\\tmp"})
        EXPECT_EQ(Opened(text), "error 3") << text;
    EXPECT_EQ(Opened("D:\\FIDO\\NODES.DAT"), Host("d/FIDO/Nodes.dat"));
    EXPECT_FALSE(IsExistingFile("here.dat"));
}

TEST_F(DosNamespace, UnsetMapIsDriveCOnTheHostRoot) {
    unsetenv("ZORVA_DRIVES");
    std::string expected = "C:" + root + "/c/TG/x.dat";
    for (char& ch : expected) ch = ch == '/' ? '\\' : ch;
    EXPECT_EQ(FullPath("x.dat"), kUpperCaseFullPath ? UpperCaseText(expected) : expected);
    Write("c/TG/x.dat", "x");
    EXPECT_EQ(Opened("C:" + root + "\\C\\tg\\X.DAT"), Host("c/TG/x.dat"));
}

TEST_F(DosNamespace, DosPathOfHostTakesTheLongestDrive) {
    MapDrives("C=" + root + ";D=" + root + "/d");
    EXPECT_EQ(DosPathOfHost(Host("d/FIDO/Nodes.dat")), "D:\\FIDO\\Nodes.dat");
    EXPECT_EQ(DosPathOfHost(Host("c/TG/")), "C:\\c\\TG\\");
    EXPECT_EQ(DosPathOfHost("Data/x"), "C:\\c\\TG\\Data\\x");  // relative to the host's directory
}

TEST_F(DosNamespace, DriveMappedThroughALink) {
    // The host reports its current directory and the executable's path link-free.
    fs::create_directory_symlink(Host("c"), Host("link"));
    MapDrives("C=" + root + "/link");
    EXPECT_EQ(FullPath("x"), kUpperCaseFullPath ? "C:\\TG\\X" : "C:\\TG\\x");
    EXPECT_EQ(DosPathOfHost(Host("c/TG/Data")), "C:\\TG\\Data");
    Write("c/TG/Data/x", "x");
    EXPECT_EQ(Opened("C:\\TG\\DATA\\X"), Host("link/TG/Data/x"));
}

TEST_F(DosNamespace, NamesFoundAsTheEmulatorShowsThem) {
    Write("c/TG/Data/MAREAS.DAT", "1");
    Write("c/TG/Data/mareas.dat", "2");
    Write("c/TG/Data/Mscan.dat", "3");
    Write("c/TG/Data/message-base.dat", "4");
    MakeDir("c/TG/telegard-data");
    Write("c/TG/telegard-data/CONFIG.TG", "5");
    MakeDir("c/TW/x");
    MakeDir("c/tw");
    struct Case {
        std::string text, host;  // host "error N" for a refusal
    };
    const std::string twins = "error 5";
    const Case cases[] = {
        {"data\\MSCAN.DAT", "c/TG/Data/Mscan.dat"},
        {"\\TG\\DATA\\MSCAN.DAT", "c/TG/Data/Mscan.dat"},
        {"/TG/data/MSCAN.dat", "c/TG/Data/Mscan.dat"},
        {"C:\\TG\\DATA\\MAREAS.DAT", twins},
        {"C:\\TG\\DATA\\mareas.dat", twins},  // an exact name is no way out of twins
        {"C:\\TW\\X\\ANY", twins},            // twins on the way
        {"C:\\TG\\TELEGA~1\\CONFIG.TG", "c/TG/telegard-data/CONFIG.TG"},
        {"C:\\TG\\DATA\\MESSAG~1.DAT", "c/TG/Data/message-base.dat"},
        {"C:\\TG\\TELEGARD-DATA\\CONFIG.TG", kOs2Build ? "c/TG/telegard-data/CONFIG.TG" : "error 3"},
        {"C:\\TG\\DATA\\MESSAGE-BASE.DAT", kOs2Build ? "c/TG/Data/message-base.dat" : "error 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Opened(c.text), c.host.starts_with("error") ? c.host : Host(c.host)) << c.text;
    }
    std::vector<std::string> found = TwinsOf("C:\\TG\\DATA\\MAREAS.DAT");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{Host("c/TG/Data/MAREAS.DAT"), Host("c/TG/Data/mareas.dat")}));
    EXPECT_EQ(TwinsOf("C:\\TW\\X\\ANY").size(), 2u);
    EXPECT_TRUE(TwinsOf("C:\\TG\\DATA\\MSCAN.DAT").empty());
    EXPECT_TRUE(TwinsOf("C:\\TG\\DATA\\NODES.DAT").empty());
    EXPECT_TRUE(IsExistingFile("c:\\tg\\data\\mscan.dat"));
    EXPECT_FALSE(IsExistingFile("c:\\tg\\data\\mareas.dat"));
    EXPECT_FALSE(IsExistingFile("c:\\tg\\data"));  // a directory is no file
    EXPECT_FALSE(IsExistingFile("c:\\tg\\data\\nodes.dat"));
}

// What DOS opens, as DOSBox 0.74 opens it: long names cut to 8.3 in the DOS build, final
// dots, device names, and paths up to the longest DOS takes.
TEST_F(DosNamespace, NamesAndPathsAsDosTakesThem) {
    MakeDir("c/TG/telegard");
    Write("c/TG/telegard/NETWORK.DAT", "short");
    MakeDir("c/TG/telegard-data");
    Write("c/TG/telegard-data/NETWORK.DAT", "long");
    MakeDir("c/TG/trail.");
    Write("c/TG/trail./F.TXT", "t");
    Write("c/TG/Data/file.", "f");
    Write("c/TG/Data/network.data", "n");
    MakeDir("c/TG/con");
    Write("c/TG/con/X.TXT", "c");
    Write("c/TG/Data/con.jhr", "j");
    Write("c/TG/Data/COM3", "3");
    struct Case {
        std::string text, host;  // host "error N" for a refusal
    };
    const Case cases[] = {
        {"C:\\TG\\TELEGARD-DATA\\NETWORK.DAT",
         kOs2Build ? "c/TG/telegard-data/NETWORK.DAT" : "c/TG/telegard/NETWORK.DAT"},
        {"C:\\TG\\TELEGARD\\NETWORK.DAT", "c/TG/telegard/NETWORK.DAT"},
        {"C:\\TG\\DATA\\NETWORK.DATA", kOs2Build ? "c/TG/Data/network.data" : "error 2"},
        {"C:\\TG\\TRAIL\\F.TXT", "c/TG/trail./F.TXT"},
        {"C:\\TG\\TRAIL.\\F.TXT", "c/TG/trail./F.TXT"},
        {"C:\\TG\\TRAIL..\\F.TXT", "error 3"},
        {"C:\\TG\\DATA\\FILE", "c/TG/Data/file."},
        {"C:\\TG\\DATA\\FILE.", "c/TG/Data/file."},
        {"C:\\TG\\DATA\\CON.JHR", "error 5"},  // DOS opens the console there
        {"C:\\TG\\DATA\\com3", "error 5"},
        {"C:\\TG\\CON\\X.TXT", "error 5"},  // a directory DOS could never hold
        {"C:\\TG\\NODIR\\CON", "error 3"},  // a device only in a directory that is there
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Opened(c.text), c.host.starts_with("error") ? c.host : Host(c.host)) << c.text;
    }
    Opened("C:\\TG\\DATA\\CON.JHR");
    EXPECT_NE(std::string(LastFileOperation().refusal).find("CON is a DOS device name"), std::string::npos);

    // A file made under a long name is made under the name DOS takes, in its letters' case.
    DosFile f;
    CreateFile(f, "C:\\TG\\DATA\\longfilename.text", 1);
    CloseFile(f);
    CreateFile(f, "C:\\TG\\DATA\\newfile.", 1);
    CloseFile(f);
    EXPECT_EQ(Exists("c/TG/Data/longfile.tex"), !kOs2Build);
    EXPECT_EQ(Exists("c/TG/Data/longfilename.text"), kOs2Build);
    EXPECT_TRUE(Exists("c/TG/Data/newfile"));

    // The longest path: 79 characters after the drive (81 with it), and 79 after the root
    // in full. Names of up to 8 under C:\TG up to the length wanted, then F.TXT.
    auto deep = [&](size_t length) {
        std::string dos = "C:\\TG", host = "c/TG";
        while (dos.size() + 6 < length) {
            const size_t left = length - 6 - dos.size() - 1;
            const std::string name(std::min<size_t>(left == 9 ? 7 : left, 8), 'N');
            dos += "\\" + name;
            host += "/" + name;
        }
        MakeDir(host);
        Write(host + "/F.TXT", std::to_string(length));
        EXPECT_EQ(dos.size() + 6, length);
        return std::pair{dos, host};
    };
    for (size_t length : {81, 82}) {
        const auto [dir, host] = deep(length);
        const bool opens = kOs2Build || length <= 81;
        EXPECT_EQ(Opened(dir + "\\F.TXT"), opens ? Host(host + "/F.TXT") : "error 3") << length;
        EXPECT_EQ(DosPathLengthProblem(dir + "\\F.TXT").empty(), opens) << length;
        // From the current directory DOS takes one more in full.
        fs::current_path(Host(host));
        EXPECT_EQ(Opened("F.TXT"), Host(host + "/F.TXT")) << length;
        fs::current_path(Host("c/TG"));
    }
    const auto [dir83, host83] = deep(83);
    fs::current_path(Host(host83));
    EXPECT_EQ(Opened("F.TXT"), kOs2Build ? Host(host83 + "/F.TXT") : "error 3");
    fs::current_path(Host("c/TG"));
    if (!kOs2Build) {
        EXPECT_EQ(DosPathLengthProblem(dir83 + "\\F.TXT"),
                  dir83 + "\\F.TXT is 83 characters long, more than the 81 DOS takes");
        // Without a drive the text holds 79, the full path is 81.
        EXPECT_EQ(DosPathLengthProblem(deep(81).first.substr(2) + "\\F.TXT"), "");
        EXPECT_NE(DosPathLengthProblem(deep(82).first.substr(2) + "\\F.TXT"), "");
        EXPECT_NE(NotFoundDetail(dir83 + "\\F.TXT").find("83 characters long"), std::string::npos);
    }
}

TEST_F(DosNamespace, CurrentDirectoryUnderALongNameIsItsAlias) {
    MakeDir("c/TG/telegard-data");
    Write("c/TG/telegard-data/CONFIG.TG", "x");
    fs::current_path(Host("c/TG/telegard-data"));
    const std::string here = kOs2Build ? "C:\\TG\\telegard-data" : "C:\\TG\\TELEGA~1";
    EXPECT_EQ(DosPathOfHost(Host("c/TG/telegard-data")), here);
    EXPECT_EQ(FullPath("config.tg"), here + (kOs2Build ? "\\config.tg" : "\\CONFIG.TG"));
    EXPECT_EQ(Opened("config.tg"), Host("c/TG/telegard-data/CONFIG.TG"));
    EXPECT_EQ(Opened(FullPath("config.tg")), Host("c/TG/telegard-data/CONFIG.TG"));
}

TEST_F(DosNamespace, CreatedFileTakesAnExistingName) {
    Write("c/TG/Data/mareas.bak", "old");
    DosFile f;
    CreateFile(f, "C:\\TG\\DATA\\MAREAS.BAK", 1);
    WriteBlock(f, "new", 3);
    CloseFile(f);
    EXPECT_EQ(Read("c/TG/Data/mareas.bak"), "new");
    EXPECT_FALSE(Exists("c/TG/Data/MAREAS.BAK"));

    CreateFile(f, "data\\TGLOCK.1", 1);
    CloseFile(f);
    EXPECT_TRUE(Exists("c/TG/Data/TGLOCK.1"));
    EraseFile("DATA\\tglock.1");
    EXPECT_FALSE(Exists("c/TG/Data/TGLOCK.1"));

    // A second name of a file elsewhere becomes a file of its own; the other keeps its bytes.
    Write("d/FIDO/precious", "precious");
    ASSERT_EQ(link(Host("d/FIDO/precious").c_str(), Host("c/TG/Data/TGLOCK.1").c_str()), 0);
    CreateFile(f, "DATA\\TGLOCK.1", 1);
    WriteBlock(f, "lock", 4);
    CloseFile(f);
    EXPECT_EQ(Read("d/FIDO/precious"), "precious");
    EXPECT_EQ(Read("c/TG/Data/TGLOCK.1"), "lock");
}

// ZORVA.DAT beside an executable outside the drive map is reached by its host path;
// the same text read as a DOS path is a path on the current drive, never the host's.
TEST_F(DosNamespace, FileUnderNoDriveOpensByItsHostPathOnly) {
    MakeDir("opt/Zorva");
    Write("opt/Zorva/ZORVA.DAT", "defaults");
    std::string host = Host("opt/Zorva/ZORVA.DAT");
    EXPECT_EQ(DosPathOfHost(host), "");
    EXPECT_EQ(Opened(host), "error 3");
    EXPECT_FALSE(IsExistingFile(host));
    DosFile f;
    ASSERT_EQ(TryOpenHostFile(f, Host("opt/Zorva/zorva.dat"), 1), 0);  // any letter case
    EXPECT_EQ(f.hostPath, host);
    CloseFile(f);
    fs::current_path(Host("opt"));  // from under no drive, too
    ASSERT_EQ(TryOpenHostFile(f, host, 1), 0);
    CloseFile(f);
    CreateHostFile(f, Host("opt/Zorva/ZORVA.NEW"), 1);
    WriteBlock(f, "new", 3);
    CloseFile(f);
    RenameHostFile(Host("opt/Zorva/ZORVA.NEW"), host);
    EXPECT_EQ(Read("opt/Zorva/ZORVA.DAT"), "new");
    EXPECT_FALSE(Exists("opt/Zorva/ZORVA.NEW"));
}

TEST_F(DosNamespace, RecordsAndPositions) {
    Write("c/TG/rec.dat", std::string(25, 'a'));
    DosFile f;
    OpenFile(f, "REC.DAT", 10);
    EXPECT_EQ(FileSize(f), 2u);  // the part record is dropped
    char buffer[30];
    EXPECT_EQ(ReadBlock(f, buffer, 3), 2u);
    EXPECT_EQ(ReadBlock(f, buffer, 3), 0u);
    Seek(f, 1);
    WriteRecord(f, "0123456789");
    EXPECT_EQ(FilePos(f), 2u);
    Seek(f, 3);
    WriteBlock(f, "ABCDEFGHIJabcdefghij", 2);
    EXPECT_EQ(FileSize(f), 5u);
    Seek(f, 1);
    ReadRecord(f, buffer);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    FlushFile(f);
    CloseFile(f);
    EXPECT_EQ(f.fd, -1);
    EXPECT_EQ(Read("c/TG/rec.dat").size(), 50u);
}

// The handle's own position, size and read-ahead against the plain bytes of the file:
// each step is made on both, and every answer, position and size must agree.
// Records of 380 bytes do not divide the read-ahead block, so records straddle it.
TEST_F(DosNamespace, BufferedRecordsAgreeWithTheFileBytes) {
    constexpr uint32_t kSize = 380;
    constexpr uint32_t kPerBlock = kReadAheadBytes / kSize;  // whole records in one block
    enum Kind { kSeek, kRead, kWrite };
    struct Step {
        Kind kind;
        uint32_t n;  // the record sought, or how many are read or written
    };
    struct Case {
        const char* what;
        uint32_t records;  // in the file at the start
        uint32_t tail;     // and a part record behind them
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one by one across the blocks",
         3 * kPerBlock,
         0,
         {{kRead, 1}, {kRead, kPerBlock - 1}, {kRead, 1}, {kRead, 1}, {kRead, 2 * kPerBlock}, {kRead, 1}}},
        {"reads after writes in the block",
         2 * kPerBlock,
         0,
         {{kRead, 3},
          {kSeek, 1},
          {kWrite, 1},
          {kSeek, 0},
          {kRead, 3},
          {kSeek, kPerBlock},
          {kWrite, 2},
          {kSeek, kPerBlock - 1},
          {kRead, 4}}},
        {"read, write back, read on (the scan-flag walk)",
         2 * kPerBlock,
         0,
         {{kRead, 1},
          {kSeek, 0},
          {kWrite, 1},
          {kRead, 1},
          {kSeek, 1},
          {kWrite, 1},
          {kRead, kPerBlock},
          {kSeek, kPerBlock + 1},
          {kWrite, 1},
          {kSeek, kPerBlock},
          {kRead, 3}}},
        {"seeks back and forth",
         4 * kPerBlock,
         0,
         {{kSeek, 3 * kPerBlock + 5},
          {kRead, 1},
          {kSeek, 2},
          {kRead, 1},
          {kSeek, 2 * kPerBlock},
          {kRead, 2},
          {kSeek, 3 * kPerBlock + 6},
          {kRead, 1},
          {kSeek, 0},
          {kRead, 1}}},
        {"a file that grows by its writes",
         5,
         0,
         {{kRead, 9},
          {kWrite, 2},
          {kSeek, 4},
          {kRead, 9},
          {kSeek, 7},
          {kWrite, kPerBlock + 3},
          {kSeek, 6},
          {kRead, kPerBlock + 9}}},
        {"a write over the end of the block and past the file's end",
         kPerBlock + 2,
         0,
         {{kSeek, kPerBlock - 1}, {kRead, 1}, {kWrite, 4}, {kSeek, kPerBlock - 1}, {kRead, 6}}},
        {"positions past the end",
         3,
         100,
         {{kSeek, 9}, {kRead, 1}, {kSeek, 3}, {kRead, 1}, {kSeek, 6}, {kWrite, 1}, {kSeek, 2}, {kRead, 9}}},
        {"many records at once, from the block and beyond it",
         3 * kPerBlock,
         7,
         {{kRead, 1},
          {kRead, 2 * kPerBlock},
          {kSeek, 0},
          {kRead, 3 * kPerBlock + 1},
          {kSeek, 2},
          {kWrite, 2 * kPerBlock},
          {kSeek, 1},
          {kRead, 3 * kPerBlock}}},
    };
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        for (uint32_t k = 0; k < c.records * kSize + c.tail; ++k) bytes += char('a' + k % 23);
        Write("c/TG/BUFFER.DAT", bytes);
        DosFile f;
        OpenFile(f, "BUFFER.DAT", kSize);
        uint64_t pos = 0;
        for (const Step& step : c.steps) {
            std::vector<char> buffer(size_t(step.n) * kSize, '\0');
            if (step.kind == kSeek) {
                Seek(f, step.n);
                pos = uint64_t(step.n) * kSize;
            } else if (step.kind == kRead) {
                uint64_t got = pos < bytes.size() ? std::min<uint64_t>(buffer.size(), bytes.size() - pos) : 0;
                EXPECT_EQ(ReadBlock(f, buffer.data(), step.n), got / kSize);
                EXPECT_EQ(std::string(buffer.data(), got), got == 0 ? "" : bytes.substr(pos, got));
                pos += got;
            } else {
                for (char& b : buffer) b = char('A' + written++ % 26);
                WriteBlock(f, buffer.data(), step.n);
                if (bytes.size() < pos) bytes.resize(pos, '\0');
                bytes.replace(pos, buffer.size(), buffer.data(), buffer.size());
                pos += buffer.size();
            }
            EXPECT_EQ(FilePos(f), pos / kSize);
            EXPECT_EQ(FileSize(f), bytes.size() / kSize);
        }
        CloseFile(f);
        EXPECT_EQ(Read("c/TG/BUFFER.DAT"), bytes);
    }
}

// A part record at the end fails the read that reaches it, and no earlier one, also
// when the records before it came out of the read-ahead block.
TEST_F(DosNamespace, ShortLastRecordIsErrorOneHundredWhereItStands) {
    constexpr uint32_t kSize = 380;
    const uint32_t whole = 2 * kReadAheadBytes / kSize + 3;
    Write("c/TG/SHORT.DAT", std::string(whole * kSize + 100, 'r'));
    DosFile f;
    OpenFile(f, "SHORT.DAT", kSize);
    EXPECT_EQ(FileSize(f), whole);
    char record[kSize];
    for (uint32_t k = 0; k < whole; ++k) ReadRecord(f, record);
    EXPECT_EXIT(Quietly([&] { ReadRecord(f, record); }), ::testing::ExitedWithCode(100), "");
    Seek(f, whole + 1);
    EXPECT_EXIT(Quietly([&] { ReadRecord(f, record); }), ::testing::ExitedWithCode(100), "");
    CloseFile(f);
}

// What the console's throttle held back goes out before a file is opened or created,
// never before the reads, writes, seeks and queries of a regular file.
TEST_F(DosNamespace, HeldBackScreenGoesOutBeforeOpeningNotBeforeRecords) {
    using T = ScriptedTerminal;
    T::Start();
    Write("c/TG/REC.DAT", std::string(40, 'x'));
    DosFile f;
    OpenFile(f, "REC.DAT", 4);
    // Writes straight after a flush are held back (tried again should the clock jump).
    for (int tries = 0; tries < 5; ++tries) {
        FlushTerminal();
        T::output.clear();
        WriteText("held");
        if (T::output.empty()) break;
    }
    ASSERT_EQ(T::output, "");
    char record[4];
    ReadRecord(f, record);
    ReadBlock(f, record, 1);
    Seek(f, 9);
    WriteRecord(f, "abcd");
    WriteBlock(f, "efgh", 1);
    EXPECT_EQ(FilePos(f), 11u);
    EXPECT_EQ(FileSize(f), 11u);
    EXPECT_EQ(T::output, "");
    DosFile other;
    CreateFile(other, "OTHER.DAT", 1);
    EXPECT_NE(T::output.find("held"), std::string::npos);
    CloseFile(other);
    CloseFile(f);
}

// A copy goes byte for byte from each file's own position on, inside the host or, from
// one file system to another (/dev/shm, when the host has it), through a buffer; the
// copy's read-ahead never serves the bytes it held before they were copied over.
TEST_F(DosNamespace, CopyBlockFromPositionToPosition) {
    std::vector<std::string> targets = {"d/FIDO"};
    char shm[] = "/dev/shm/zorva-copy-XXXXXX";
    const bool otherFileSystem = fs::is_directory("/dev/shm") && mkdtemp(shm) != nullptr;
    if (otherFileSystem) {
        MapDrives("C=" + root + "/c;D=" + root + "/d;E=" + shm);
        targets.push_back("E");
    }
    for (const std::string& target : targets) {
        for (uint32_t size : {0u, 1u, 6u, 70000u, 300000u}) {
            SCOPED_TRACE(target + ", " + std::to_string(size) + " bytes");
            std::string bytes;
            for (uint32_t k = 0; k < size; ++k) bytes += char('a' + k % 23);
            Write("c/TG/FROM.DAT", bytes);
            const std::string to = target == "E" ? "E:\\TO.DAT" : "D:\\FIDO\\TO.DAT";
            DosFile from, copy;
            OpenFile(from, "FROM.DAT", 1);
            CreateFile(copy, to, 1);
            char head[10];
            WriteBlock(copy, "0123456789", 10);
            Seek(copy, 0);
            ASSERT_EQ(ReadBlock(copy, head, 10), 10u);  // the read-ahead holds them now
            const uint32_t skip = std::min(size, 5u);
            Seek(from, skip);
            Seek(copy, 3);
            uint64_t copied = 0;
            while (uint32_t n = CopyBlock(from, copy, 65536)) copied += n;
            EXPECT_EQ(copied, size - skip);
            EXPECT_EQ(FilePos(from), size);
            EXPECT_EQ(FilePos(copy), 3 + size - skip);
            std::string want = "012" + bytes.substr(skip);
            if (want.size() < 10) want += std::string("0123456789").substr(want.size());
            std::vector<char> back(want.size() + 1);
            Seek(copy, 0);
            EXPECT_EQ(ReadBlock(copy, back.data(), uint32_t(back.size())), want.size());
            EXPECT_EQ(std::string(back.data(), want.size()), want);
            EXPECT_EQ(FileSize(copy), want.size());
            CloseFile(from);
            CloseFile(copy);
        }
    }
    if (otherFileSystem) fs::remove_all(shm);
}

TEST_F(DosNamespace, RenameReplacesTheTarget) {
    Write("c/TG/ZORVA.NEW", "new");
    Write("c/TG/zorva.dat", "old");
    RenameFile("ZORVA.NEW", "ZORVA.DAT");
    EXPECT_EQ(Read("c/TG/zorva.dat"), "new");
    EXPECT_FALSE(Exists("c/TG/ZORVA.NEW"));
    EXPECT_FALSE(Exists("c/TG/ZORVA.DAT"));
}

// Each failing operation, the DOS error it ends with, and what must be left unchanged.
TEST_F(DosNamespace, ErrorTable) {
    Write("c/TG/CONFIG.TG", "config");
    Write("c/TG/readonly.dat", "keep", 0444);
    Write("c/TG/short.dat", "123");
    MakeDir("c/TG/DIR.DAT");
    struct Case {
        const char* what;
        std::function<void()> operation;
        int error;
    };
    DosFile f;
    char record[4];
    const Case cases[] = {
        {"open, file missing", [&] { OpenFile(f, "MISSING.DAT", 1); }, 2},
        {"open, directory missing", [&] { OpenFile(f, "NODIR\\CONFIG.TG", 1); }, 3},
        {"open, a file on the way", [&] { OpenFile(f, "CONFIG.TG\\X", 1); }, 3},
        {"open, unmapped drive", [&] { OpenFile(f, "Q:\\CONFIG.TG", 1); }, 3},
        {"open, read-only", [&] { OpenFile(f, "READONLY.DAT", 1); }, 5},
        {"open, a directory", [&] { OpenFile(f, "DIR.DAT", 1); }, 5},
        {"create, read-only", [&] { CreateFile(f, "READONLY.DAT", 1); }, 5},
        {"create, a directory", [&] { CreateFile(f, "dir.dat", 1); }, 5},
        {"create, directory missing", [&] { CreateFile(f, "NODIR\\NEW.DAT", 1); }, 3},
        {"erase, read-only", [&] { EraseFile("READONLY.DAT"); }, 5},
        {"erase, a directory", [&] { EraseFile("DIR.DAT"); }, 5},
        {"erase, file missing", [&] { EraseFile("TGLOCK.1"); }, 2},
        {"erase, directory missing", [&] { EraseFile("NODIR\\TGLOCK.1"); }, 3},
        {"make a directory where a file is", [&] { MakeDirectory("CONFIG.TG"); }, 5},
        {"rename over read-only", [&] { RenameFile("CONFIG.TG", "READONLY.DAT"); }, 5},
        {"short record read",
         [&] {
             OpenFile(f, "SHORT.DAT", 4);
             ReadRecord(f, record);
         },
         100},
        {"read, file not open", [&] { ReadRecord(f, record); }, 103},
        {"close, file not open", [&] { CloseFile(f); }, 103},
        {"close twice",
         [&] {
             OpenFile(f, "SHORT.DAT", 1);
             CloseFile(f);
             CloseFile(f);
         },
         103},
        {"no handles left",
         [&] {
             rlimit none{0, 0};
             setrlimit(RLIMIT_NOFILE, &none);
             OpenFile(f, "CONFIG.TG", 1);
         },
         4},
        {"disk full",
         [&] {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small{10, 10};
             setrlimit(RLIMIT_FSIZE, &small);
             CreateFile(f, "BIG.DAT", 4);
             WriteBlock(f, "123456789abcdef", 3);
         },
         101},
    };
    for (const Case& c : cases) { EXPECT_EXIT(Quietly(c.operation), ::testing::ExitedWithCode(c.error), "") << c.what; }
    // Nothing was harmed by the refusals, root or not.
    EXPECT_EQ(Read("c/TG/readonly.dat"), "keep");
    EXPECT_EQ(Read("c/TG/CONFIG.TG"), "config");
    EXPECT_TRUE(fs::is_directory(Host("c/TG/DIR.DAT")));
    EXPECT_FALSE(Exists("c/TG/NODIR"));
}

TEST(HostErrors, OneMappingToDosNumbers) {
    struct Case {
        int hostError;
        HostAccess access;
        int dos;
    };
    const Case cases[] = {
        {ENOENT, HostAccess::kReading, 2},       {ENOTDIR, HostAccess::kReading, 3},
        {ENAMETOOLONG, HostAccess::kReading, 3}, {ELOOP, HostAccess::kReading, 3},
        {EMFILE, HostAccess::kReading, 4},       {ENFILE, HostAccess::kReading, 4},
        {EACCES, HostAccess::kWriting, 5},       {EPERM, HostAccess::kWriting, 5},
        {EROFS, HostAccess::kWriting, 5},        {EISDIR, HostAccess::kReading, 5},
        {ETXTBSY, HostAccess::kWriting, 5},      {EBUSY, HostAccess::kWriting, 5},
        {ENOSPC, HostAccess::kWriting, 101},     {EFBIG, HostAccess::kWriting, 101},
        {EDQUOT, HostAccess::kWriting, 101},     {EIO, HostAccess::kWriting, 160},
        {EIO, HostAccess::kReading, 161},        {EINVAL, HostAccess::kReading, 162},
        {EXDEV, HostAccess::kWriting, 162},
    };
    for (const Case& c : cases) EXPECT_EQ(DosErrorOfHost(c.hostError, c.access), c.dos) << c.hostError;
}

#ifdef ZORVA_FAULT_INJECTION
TEST_F(DosNamespace, InjectedFaultStrikesTheNthOperationBeforeItActs) {
    EXPECT_EXIT(Quietly([] {
                    setenv("ZORVA_FAULT", "3:29", 1);
                    DosFile f;
                    CreateFile(f, "FIRST.DAT", 1);
                    IsExistingFile("FIRST.DAT");  // unguarded: not counted
                    CloseFile(f);
                    CreateFile(f, "SECOND.DAT", 1);
                }),
                ::testing::ExitedWithCode(29), "");
    EXPECT_TRUE(Exists("c/TG/FIRST.DAT"));
    EXPECT_FALSE(Exists("c/TG/SECOND.DAT"));
}
#endif

}  // namespace
