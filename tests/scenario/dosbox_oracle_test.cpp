// The DOS view against DOSBox itself: the test writes a tree, lets the real DOSBox list,
// type and copy files at DOS paths onto a drive of its own (O:), and compares what it
// shows with what Zorva finds, wrote and maps. One DOSBox start per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/letters.h"
#include "fixtures/writers.h"
#include "foreign/emulator_drives.h"
#include "harness/dosbox_run.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "tool_tree.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::string& path) {
    if (!fixtures::Exists(path)) return std::string();
    fixtures::Bytes b = fixtures::ReadFile(path);
    std::string text(b.begin(), b.end());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    fixtures::WriteFile(path, fixtures::Bytes(text.begin(), text.end()));
}

// Runs DOSBox with drive C on `cDrive` and O on dir/out, the lines given, then "exit".
void RunDosBoxLines(const std::string& dir, const std::string& cDrive, const std::vector<std::string>& lines) {
    fs::create_directories(dir + "/out");
    std::string conf = "[cpu]\ncycles=max\n[autoexec]\nmount c \"" + cDrive + "\"\nmount o \"" + dir + "/out\"\n";
    for (const std::string& line : lines) conf += line + "\n";
    conf += "exit\n";
    std::string problem;
    ASSERT_TRUE(harness::RunDosBox(dir, conf, problem)) << problem;
}

// The names a DOSBox DIR listing shows ("MAREAS   DAT" is MAREAS.DAT), "." and ".." left out.
std::vector<std::string> ListedNames(const std::string& listing) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = std::min(listing.find('\n', start), listing.size());
        std::string line = listing.substr(start, end - start);
        start = end + 1;
        if (line.size() < 13 || line.starts_with("Directory of") || line.starts_with(" ")) continue;
        auto trimmed = [](std::string s) {
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        };
        std::string base = trimmed(line.substr(0, 8)), extension = trimmed(line.substr(9, 3));
        if (base == "." || base == "..") continue;
        names.push_back(extension.empty() ? base : base + "." + extension);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ZORVA_DRIVES for the test's own lookups, put back afterwards.
struct DriveMapForTest {
    std::optional<std::string> saved;
    explicit DriveMapForTest(const std::string& value) {
        if (const char* now = std::getenv("ZORVA_DRIVES")) saved = now;
        setenv("ZORVA_DRIVES", value.c_str(), 1);
    }
    ~DriveMapForTest() {
        if (saved) {
            setenv("ZORVA_DRIVES", saved->c_str(), 1);
        } else {
            unsetenv("ZORVA_DRIVES");
        }
    }
};

std::string Opened(const std::string& dosPath) {
    DosFile f;
    if (int error = TryOpenFile(f, dosPath, 1)) return "error " + std::to_string(error);
    std::string host = f.hostPath;
    CloseFile(f);
    return host;
}

TEST(DosBoxOracle, NamesAliasesTwinsAndLongNamesAsDosBoxShowsThem) {
    fixtures::TempDir t;
    const std::string x = t / "c/X";
    std::vector<std::string> files = {"MAREAS.DAT",   "mareas.dat",        "Mscan.Dat",         "telegard-data.cfg",
                                      "telegard-date.cfg", "long file name.txt", "index.html", "tele.dat.bak",
                                      "TELEGA~2.CFG", "a.b.c"};
    for (int k = 1; k <= 11; ++k) files.push_back("message-base-" + std::to_string(k) + ".dat");
    for (const std::string& name : files) WriteText(x + "/" + name, name);
    WriteText(x + "/msg-bases/AREA1.TXT", "area1");

    std::vector<std::string> entries;
    ASSERT_EQ(SysListDirectory(x, entries), 0);
    const std::vector<std::string> shown = DosNamesOfEntries(entries);
    std::vector<std::string> lines = {"dir c:\\x > o:\\dir.txt"};
    for (size_t k = 0; k < entries.size(); ++k) {
        if (IsDosName(shown[k])) lines.push_back("type c:\\x\\" + shown[k] + " > o:\\t" + std::to_string(k) + ".txt");
        if (!IsDosName(entries[k]) && entries[k].find(' ') == std::string::npos && entries[k] != "msg-bases")
            lines.push_back("type c:\\x\\" + entries[k] + " > o:\\l" + std::to_string(k) + ".txt");
    }
    const std::string sub = shown[size_t(std::find(entries.begin(), entries.end(), "msg-bases") - entries.begin())];
    lines.push_back("type c:\\x\\" + sub + "\\area1.txt > o:\\sub.txt");
    RunDosBoxLines(t.path(), t / "c", lines);

    // The names DOSBox lists are the ones we show.
    std::vector<std::string> ours = shown;
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ListedNames(Text(t / "out/DIR.TXT")), ours);

    DriveMapForTest map("C=" + (t / "c"));
    const std::string out = t / "out";
    // Two entries that one DOS name fits: the plain name of MAREAS.DAT and mareas.dat, and
    // an alias that is also the host name TELEGA~2.CFG. DOSBox opens one of them; we
    // refuse both.
    auto isTwin = [&](const std::string& name) {
        int fits = 0;
        for (size_t j = 0; j < entries.size(); ++j) fits += shown[j] == name || UpperCaseText(entries[j]) == name;
        return fits > 1;
    };
    for (size_t k = 0; k < entries.size(); ++k) {
        const std::string dosPath = "C:\\X\\" + shown[k];
        if (fixtures::Exists(out + "/T" + std::to_string(k) + ".TXT") && entries[k] != "msg-bases") {
            // DOSBox opened this very entry under its DOS name, and so do we, but for twins.
            std::string typed = Text(out + "/T" + std::to_string(k) + ".TXT");
            if (isTwin(shown[k])) {
                EXPECT_EQ(UpperCaseText(typed).substr(0, 6), UpperCaseText(entries[k]).substr(0, 6)) << dosPath;
                EXPECT_EQ(Opened(dosPath), "error 5") << dosPath;
            } else {
                EXPECT_EQ(typed, entries[k]) << dosPath;
                EXPECT_EQ(Opened(dosPath), x + "/" + entries[k]) << dosPath;
            }
        }
        if (fixtures::Exists(out + "/L" + std::to_string(k) + ".TXT")) {
            // DOSBox cannot open a long name; the DOS build cannot either, the OS/2 build can.
            EXPECT_NE(Text(out + "/L" + std::to_string(k) + ".TXT").find("not found"), std::string::npos) << entries[k];
            EXPECT_EQ(Opened("C:\\X\\" + entries[k]), kOs2Build ? x + "/" + entries[k] : "error 2") << entries[k];
        }
    }
    EXPECT_EQ(TwinsOf("C:\\X\\MAREAS.DAT").size(), 2u);
    EXPECT_EQ(Text(out + "/SUB.TXT"), "area1");
    EXPECT_EQ(Opened("C:\\X\\" + sub + "\\AREA1.TXT"), x + "/msg-bases/AREA1.TXT");
}

TEST(DosBoxOracle, WhatAnImportWroteIsWhatDosBoxReads) {
    tooltree::Tree tree;
    tree.Write();
    const std::string root = tree.dir.path();
    // The data directory under a long name, reached by its alias, its files in other cases.
    const std::string data = root + "/TG/telegard-data";
    fs::rename(root + "/TG/DATA", data);
    fs::rename(data + "/MAREAS.DAT", data + "/mareas.dat");
    fs::rename(data + "/MSCAN.DAT", data + "/Mscan.Dat");
    fixtures::TelegardConfig config = tree.bbs.config;
    config.datapath = "C:\\TG\\TELEGA~1\\";
    fixtures::WriteFile(fixtures::ConfigTgPath(root), fixtures::ConfigTgBytes(config));
    const fixtures::Bytes mareasBefore = fixtures::ReadFile(data + "/mareas.dat");
    const fixtures::Bytes mscanBefore = fixtures::ReadFile(data + "/Mscan.Dat");

    tooltree::ToolResult import = tree.Tool({"import", "all", "--yes"});
    ASSERT_EQ(import.code, 0) << import.err;
    const fixtures::Bytes mareasAfter = fixtures::ReadFile(data + "/mareas.dat");
    ASSERT_GT(mareasAfter.size(), mareasBefore.size());
    const tooltree::ToolResult check = tree.Tool({"check"});

    std::set<std::string> msgpaths;
    for (size_t at = 0; at + fixtures::kMAreaSize <= mareasAfter.size(); at += fixtures::kMAreaSize)
        msgpaths.insert(UpperCaseText(fixtures::DecodeMArea(mareasAfter, at).msgpath));
    std::vector<std::string> lines;
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "MAREAS.BAK", "MSCAN.BAK"})
        lines.push_back(std::string("copy c:\\tg\\telega~1\\") + name + " o:\\" + name + " > o:\\copies.txt");
    lines.push_back("if exist c:\\tg\\sema\\tglock.1 echo lock > o:\\lock.txt");
    lines.push_back("type c:\\tg\\telegard-data\\mareas.dat > o:\\long.txt");
    int k = 0;
    for (const std::string& dir : msgpaths) {
        std::string bare = dir.size() > 3 && dir.back() == '\\' ? dir.substr(0, dir.size() - 1) : dir;
        lines.push_back("dir " + bare + " > o:\\m" + std::to_string(k++) + ".txt");
    }
    RunDosBoxLines(root + "/dosbox", root, lines);

    const std::string out = root + "/dosbox/out";
    EXPECT_EQ(fixtures::ReadFile(out + "/MAREAS.DAT"), mareasAfter);
    EXPECT_EQ(fixtures::ReadFile(out + "/MSCAN.DAT"), fixtures::ReadFile(data + "/Mscan.Dat"));
    EXPECT_EQ(fixtures::ReadFile(out + "/MAREAS.BAK"), mareasBefore);
    EXPECT_EQ(fixtures::ReadFile(out + "/MSCAN.BAK"), mscanBefore);
    // (DOSBox makes the file of a redirection before it tests the condition.)
    EXPECT_EQ(Text(out + "/LOCK.TXT"), "") << "TGLOCK.1 left after the run";
    EXPECT_NE(Text(out + "/LONG.TXT").find("not found"), std::string::npos);

    // A message base directory is there for check exactly when DOSBox lists it.
    k = 0;
    for (const std::string& dir : msgpaths) {
        bool dosbox = Text(out + "/M" + std::to_string(k++) + ".TXT").find("<DIR>") != std::string::npos;
        bool missing = check.out.find("the message base directory " + dir + " ") != std::string::npos;
        EXPECT_EQ(dosbox, !missing) << dir << "\n" << check.out;
    }

    // The long name that DOSBox cannot open, the DOS build cannot use; the OS/2 build can.
    config.datapath = "C:\\TG\\TELEGARD-DATA\\";
    fixtures::WriteFile(fixtures::ConfigTgPath(root), fixtures::ConfigTgBytes(config));
    tooltree::ToolResult plan = tree.Tool({"plan", "all"});
    EXPECT_EQ(plan.code, kOs2Build ? 0 : 66) << plan.err;
}

// A fidoconfig names its bases by host paths; the tosser makes a base's files by adding
// an extension to the whole name. Each base imported must be one DOSBox opens under the
// path the record gives (directory, file name, the format's extension); one it cannot
// open under one such path is not imported, with the reason. DOSBox numbers the aliases
// of a long name's files one after the other, so such a base shows as several names.
TEST(DosBoxOracle, AFidoconfigBaseIsImportedAsDosBoxOpensIt) {
    if (kOs2Build) GTEST_SKIP() << "the OS/2 build keeps long names";
    tooltree::Tree tree;
    tree.Write();
    const std::string root = tree.dir.path();
    const std::string dir = root + "/fido/message-bases";
    struct Base {
        const char* tag;
        const char* name;
        const char* format;
        std::vector<const char*> files;  // what the tosser has made of it so far
        bool imported;
    };
    const Base bases[] = {
        {"FN_NEWBIE", "fnnewbie", "Jam", {}, true},
        {"RU_SQUISH", "rusqsh", "Squish", {"sqd", "sqi", "sql"}, true},
        {"R24_GENERAL", "R24Gen", "Jam", {"jhr", "jdt", "jdx", "jlr"}, true},
        {"FN_SYSOP_CHAT", "fidonet.sysop.chat", "Jam", {"jhr", "jdt", "jdx", "jlr"}, false},
        {"FN_HISTORY", "fnhistory", "Squish", {"sqd", "sqi", "sql"}, false},
        {"RU_LINUX", "ru.linux", "Jam", {}, false},
        {"TWO_CASES", "twins", "Jam", {"jhr"}, false},
    };
    std::string config;
    for (const Base& b : bases) {
        for (const char* ext : b.files) WriteText(dir + "/" + b.name + "." + ext, std::string(b.tag) + " " + ext);
        config += std::string("EchoArea ") + b.tag + " " + dir + "/" + b.name + " -b " + b.format + "\n";
    }
    WriteText(dir + "/TWINS.jhr", "the other twin");
    WriteText(root + "/fido/config", config);

    tooltree::ToolResult plan = tree.Tool({"plan", "all", "--json", "--from", root + "/fido/config"});
    ASSERT_EQ(plan.code, 0) << plan.err;
    const nlohmann::json j = nlohmann::json::parse(plan.out);
    tooltree::ToolResult import = tree.Tool({"import", "all", "--yes", "--from", root + "/fido/config"});
    ASSERT_EQ(import.code, 0) << import.err;
    // The base the tosser has not begun yet gets its first file now, under its own name.
    WriteText(dir + "/fnnewbie.jhr", "FN_NEWBIE jhr");

    std::vector<std::string> lines;
    std::map<std::string, std::string> opened;  // tag -> the DOS path DOSBox is asked for
    for (const nlohmann::json& a : j["areas"]) {
        if (a["outcome"] != "import") continue;
        const std::string tag = a["tag"];
        const std::string path = a["record"]["msgpath"].get<std::string>() + a["record"]["filename"].get<std::string>() +
                                 (tag == "RU_SQUISH" ? ".SQD" : ".JHR");
        opened[tag] = path;
        lines.push_back("type " + path + " > o:\\" + std::to_string(opened.size()) + ".txt");
    }
    lines.push_back("dir c:\\fido\\messag~1 > o:\\dir.txt");
    RunDosBoxLines(root + "/dosbox", root, lines);

    std::set<std::string> longStems;
    for (const std::string& name : ListedNames(Text(root + "/dosbox/out/DIR.TXT")))
        if (name.starts_with("FIDONE~")) longStems.insert(name.substr(0, name.find('.')));
    EXPECT_EQ(longStems.size(), 4u) << "DOSBox shows one base's four files under one name";

    size_t k = 0;
    for (const nlohmann::json& a : j["areas"]) {
        const std::string tag = a["tag"];
        const Base& b = *std::find_if(std::begin(bases), std::end(bases), [&](const Base& x) { return tag == x.tag; });
        EXPECT_EQ(a["outcome"] == "import", b.imported) << a.dump();
        if (!b.imported) {
            EXPECT_NE(a["reason"].get<std::string>().find("its path " + dir + "/" + b.name), std::string::npos) << a.dump();
            continue;
        }
        EXPECT_EQ(Text(root + "/dosbox/out/" + std::to_string(++k) + ".TXT"), tag + (tag == "RU_SQUISH" ? " sqd" : " jhr"))
            << opened[tag];
    }
    EXPECT_EQ(k, 3u);
}

// Every form of mount line we know of, each on a letter of its own; each mounted
// directory holds ID.TXT with its own name, which DOSBox types from every letter.
TEST(DosBoxOracle, DrivesMapsWhatDosBoxMounts) {
    fixtures::TempDir t;
    const std::string d = t.path();
    for (const char* name : {"a", "b", "c", "e", "f", "g", "h", "i", "j", "k", "m", "dir a", "home/hd", "M2"})
        WriteText(d + "/" + name + "/ID.TXT", name);
    WriteText(d + "/file.img", "image");
    const std::vector<std::string> forms = {
        "mount a " + d + "/a",                    // plain
        "mount B \"" + d + "/dir a/\"",           // quoted, a blank, a final slash
        "mount c " + d + "/c",                    // C, unmounted and mounted again below
        "mount c " + d + "/b",                    // already mounted: the first stays
        "mount -u c:",
        "mount c " + d + "/e",
        "mount d: " + d + "/f/",                  // letter with colon
        "@mount e " + d + "/g",
        "Z:\\MOUNT.COM f " + d + "/h",
        "mount -t floppy g " + d + "/i",          // options before the letter
        "mount h " + d + "/j -t cdrom -label X",  // and after
        "mount\ti\t" + d + "/k",                  // tabs: nothing
        "mount j m",                              // relative to the current directory
        "mount k " + d + "/nonexist",
        "mount l " + d + "/file.img",
        "mount m ~/hd",
        "mount n   " + d + "/m  extra words",
        "MOUNT P " + d + "/m > nul",
        "mount q " + d + "/m|echo x",
        "rem mount r " + d + "/m",
        ":: mount s " + d + "/m",
        "echo mount t " + d + "/m",
        "mount u " + d + "/M",                    // not the name's letter case: nothing
        "mount.com v " + d + "/M2",
        "mount w " + d + "/m -t overlay",         // an overlay with no base drive
        "mount x " + d + "/m -t iso",
    };
    std::string conf = "[autoexec]\nmount o \"" + d + "/out\"\n";
    for (const std::string& line : forms) conf += line + "\n";
    conf += "[sdl]\nfullscreen=false\n[AUTOEXEC]\n mount y " + d + "/m\nmount > o:\\mount.txt\n";
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        if (letter != 'O') conf += std::string("type ") + letter + ":\\id.txt > o:\\" + letter + ".txt\n";
    }
    conf += "exit\nmount r " + d + "/m\n";  // after exit: never runs
    fs::create_directories(d + "/out");
    std::string problem;
    ASSERT_TRUE(harness::RunDosBox(d, conf, problem)) << problem;

    DrivesHost host;
    host.home = d + "/home";
    host.currentDirectory = d;
    DriveMap map = ReadDriveMap(Emulator::kDosBox, {d + "/dosbox.conf"}, host);
    std::map<char, std::string> ours;
    for (const MappedDrive& drive : map.drives) ours[drive.letter] = drive.hostDirectory;
    std::string notes;
    for (const DriveNote& note : map.notes) notes += std::to_string(note.line) + ": " + note.text + "\n";
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        if (letter == 'O') continue;
        std::string typed = Text(d + "/out/" + letter + ".TXT");
        bool mounted = fixtures::Exists(d + "/" + typed + "/ID.TXT") && !typed.empty();
        std::string expected = mounted ? SysRealPath(d + "/" + typed) : std::string();
        EXPECT_EQ(ours.count(letter) ? ours[letter] : std::string(), expected) << letter << ": DOSBox typed \"" << typed
                                                                               << "\"\n" << notes;
    }
    // Every drive DOSBox lists as a directory is in the map, with that directory.
    std::string listing = Text(d + "/out/MOUNT.TXT");
    for (const std::string& kind : {std::string("local directory "), std::string("CDRom ")}) {
        for (size_t at = listing.find(kind); at != std::string::npos; at = listing.find(kind, at + 1)) {
            char letter = listing[at - 7];  // "C      local directory /srv/c/"
            size_t end = listing.find("/ ", at);
            std::string dir = listing.substr(at + kind.size(), end - at - kind.size());
            if (letter == 'Z' || letter == 'O') continue;
            EXPECT_EQ(ours[letter], SysRealPath(dir.starts_with("/") ? dir : d + "/" + dir)) << letter;
        }
    }
}

}  // namespace
