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
    std::vector<std::string> files = {
        "MAREAS.DAT",         "mareas.dat", "Mscan.Dat",    "telegard-data.cfg", "telegard-date.cfg",
        "long file name.txt", "index.html", "tele.dat.bak", "TELEGA~2.CFG",      "a.b.c"};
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
        const std::string path = a["record"]["msgpath"].get<std::string>() +
                                 a["record"]["filename"].get<std::string>() + (tag == "RU_SQUISH" ? ".SQD" : ".JHR");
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
            EXPECT_NE(a["reason"].get<std::string>().find("its path " + dir + "/" + b.name), std::string::npos)
                << a.dump();
            continue;
        }
        EXPECT_EQ(Text(root + "/dosbox/out/" + std::to_string(++k) + ".TXT"),
                  tag + (tag == "RU_SQUISH" ? " sqd" : " jhr"))
            << opened[tag];
    }
    EXPECT_EQ(k, 3u);
}

// Many lines in one DOSBox start: [autoexec] holds only some 4 KB, so the lines go into
// a batch file on a drive of their own (S:), called from there.
void RunDosBoxBatch(const std::string& dir, const std::string& cDrive, const std::vector<std::string>& lines) {
    std::string batch;
    for (const std::string& line : lines) batch += line + "\r\n";
    WriteText(dir + "/bat/RUN.BAT", batch);
    RunDosBoxLines(dir, cDrive, {"mount s \"" + dir + "/bat\"", "call s:\\run.bat"});
}

// A NETWORK.DAT record of printable bytes whose origin line names it: "@tag@" and dashes.
// DOSBox types it as it is; zorva-tool dump --type network shows the origin.
std::string TaggedRecord(const std::string& tag) {
    std::string record(1076, '.');
    record[780] = char(48);
    const std::string origin = "@" + tag + "@";
    record.replace(781, 48, origin + std::string(48 - origin.size(), '-'));
    return record;
}

// The "@tag@" in a text, or "".
std::string TagIn(const std::string& text) {
    const size_t at = text.find('@');
    const size_t end = at == std::string::npos ? at : text.find('@', at + 1);
    return end == std::string::npos ? std::string() : text.substr(at + 1, end - at - 1);
}

// The rules DOS keeps for names and paths, row by row, as DOSBox shows them and as
// zorva-tool opens them: each path is typed, tested with IF EXIST and (when DOSBox can
// copy it) copied to O: inside DOSBox, and dumped by zorva-tool. A view is the tag of
// the file opened, "none" when nothing is found, or "device" when DOS takes the name for
// a device (DOSBox: IF EXIST finds the name where no file has it), "file" when DOSBox
// takes such a name for an ordinary file. Both builds are held to
// DOSBox but where a row says otherwise: the OS/2 build keeps long names and has no DOS
// path limit, and Zorva refuses device names DOSBox as it comes takes for files.
TEST(DosBoxOracle, NamesAndPathsRowByRowAsDosBoxOpensThem) {
    tooltree::Tree tree;
    tree.Write();
    const std::string c = tree.dir.path();
    auto put = [&](const std::string& host, const std::string& tag) { WriteText(c + "/" + host, TaggedRecord(tag)); };
    put("N3/telegard/NETWORK.DAT", "SHORT");
    put("N3/telegard-data/NETWORK.DAT", "LONG");
    put("N3/longdirectory/NETWORK.DAT", "LONGDIR");
    put("X/network.data", "LONGEXT");
    put("X/Netw.Dat", "MIXED");
    put("trail./NETWORK.DAT", "TRAIL");
    put("X/file.", "FILEDOT");
    put("con/NETWORK.DAT", "CONDIR");
    // Paths of 81 and 82 characters: names of 8 under C:\ORACLE, then NETWORK.DAT.
    std::map<size_t, std::string> deep;
    for (size_t length : {81, 82}) {
        std::string dos = "C:\\ORACLE" + std::to_string(length), host = "ORACLE" + std::to_string(length);
        while (dos.size() + 12 < length) {
            const size_t left = length - 12 - dos.size() - 1;
            const std::string name(std::min<size_t>(left == 9 ? 7 : left, 8), 'P');
            dos += "\\" + name;
            host += "/" + name;
        }
        put(host + "/NETWORK.DAT", "DEEP" + std::to_string(length));
        deep[length] = dos + "\\NETWORK.DAT";
        ASSERT_EQ(deep[length].size(), length);
    }
    struct Row {
        std::string what, path;
        std::string dosbox;      // what DOSBox shows
        std::string os2 = "";    // the OS/2 build's view where it differs
        std::string zorva = "";  // both builds' view where they differ from DOSBox
    };
    std::vector<Row> rows = {
        {"a long name cut to 8.3 with a cut twin", "C:\\N3\\TELEGARD-DATA\\NETWORK.DAT", "SHORT", "LONG"},
        {"the 8.3 name itself", "C:\\N3\\TELEGARD\\NETWORK.DAT", "SHORT"},
        {"the alias of the long name", "C:\\N3\\TELEGA~1\\NETWORK.DAT", "LONG"},
        {"a long name cut to a name nothing has", "C:\\N3\\LONGDIRECTORY\\NETWORK.DAT", "none", "LONGDIR"},
        {"its alias", "c:\\n3\\longdi~1\\network.dat", "LONGDIR"},
        {"a long extension cut to 3", "C:\\X\\NETWORK.DATA", "none", "LONGEXT"},
        {"an 8.3 name in mixed case", "C:\\X\\NETW.DAT", "MIXED"},
        {"the same in lower case", "c:\\x\\netw.dat", "MIXED"},
        {"a folder trail. as TRAIL", "C:\\TRAIL\\NETWORK.DAT", "TRAIL"},
        {"a folder trail. as TRAIL.", "C:\\TRAIL.\\NETWORK.DAT", "TRAIL"},
        {"two final dots", "C:\\TRAIL..\\NETWORK.DAT", "none"},
        {"a file file. as FILE", "C:\\X\\FILE", "FILEDOT"},
        {"a file file. as FILE.", "C:\\X\\FILE.", "FILEDOT"},
        {"a path of 81 characters", deep[81], "DEEP81"},
        {"a path of 82 characters", deep[82], "none", "DEEP82"},
        {"a device name as a directory", "C:\\CON\\NETWORK.DAT", "CONDIR", "device", "device"},
    };
    // Device names as a file's name: DOSBox's own, and those it takes for files as it comes.
    for (const char* name : {"CON", "nul", "Aux", "PRN", "COM1", "lpt1", "CON.JHR", "nul.sqd"})
        rows.push_back({std::string("the device name ") + name, std::string("C:\\X\\") + name, "device"});
    for (const char* name : {"COM3", "lpt2.jdt", "CLOCK$", "Com9.Jhr"})
        rows.push_back({std::string("the device name ") + name + " that DOSBox takes for a file",
                        std::string("C:\\X\\") + name, "file", "device", "device"});

    std::vector<std::string> lines;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const std::string n = std::to_string(k);
        if (r.dosbox == "device" || r.dosbox == "file") {
            // No file has the name: IF EXIST finds it only as a device. (Reading CON would
            // wait for a key, writing to COM1 waits seconds.)
            lines.push_back("if exist " + r.path + " echo @Y@ > o:\\e" + n + ".txt");
            continue;
        }
        lines.push_back("type " + r.path + " > o:\\t" + n + ".txt");
        lines.push_back("if exist " + r.path + " echo @Y@ > o:\\e" + n + ".txt");
        // COPY of a path of 80 characters or more brings DOSBox 0.74-3 down.
        if (r.path.size() < 80) lines.push_back("copy " + r.path + " o:\\c" + n + ".dat > o:\\cc" + n + ".txt");
    }
    RunDosBoxBatch(c + "/dosbox", c, lines);
    const std::string out = c + "/dosbox/out/";

    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const std::string n = std::to_string(k);
        std::string dosbox;
        if (r.dosbox == "device" || r.dosbox == "file") {
            dosbox = TagIn(Text(out + "E" + n + ".TXT")) == "Y" ? "device" : "file";
        } else {
            const std::string typed = TagIn(Text(out + "T" + n + ".TXT"));
            const bool exists = TagIn(Text(out + "E" + n + ".TXT")) == "Y";
            dosbox = typed.empty() ? "none" : typed;
            if (exists != !typed.empty()) dosbox += " (but IF EXIST says " + std::string(exists ? "yes" : "no") + ")";
            if (r.path.size() < 80 && TagIn(Text(out + "C" + n + ".DAT")) != typed)
                dosbox += " (but COPY gave " + TagIn(Text(out + "C" + n + ".DAT")) + ")";
        }
        const tooltree::ToolResult dump = tree.Tool({"dump", r.path, "--type", "network", "--json"});
        std::string zorva;
        if (dump.code == 0) {
            zorva = TagIn(nlohmann::json::parse(dump.out)["networkrec"]["origin"].get<std::string>());
        } else if (dump.err.find("is a DOS device name") != std::string::npos) {
            zorva = "device";
        } else {
            zorva = dump.code == 66 ? "none" : "exit " + std::to_string(dump.code) + ": " + dump.err;
        }
        EXPECT_EQ(dosbox, r.dosbox) << r.what << ": " << r.path << "\n  DOSBox: " << dosbox
                                    << "\n  zorva-tool: " << zorva;
        const std::string expected = kOs2Build && !r.os2.empty() ? r.os2 : !r.zorva.empty() ? r.zorva : r.dosbox;
        EXPECT_EQ(zorva, expected) << r.what << ": " << r.path << "\n  DOSBox: " << dosbox
                                   << "\n  zorva-tool: " << zorva << "\n  " << dump.err;
    }
}

// The DOS build's longest data directory: 61 characters, where a restore point's
// RESTORE\nnnnnnnn.INF is 81, the longest path DOSBox opens. There an import runs (twice,
// so that the second keeps the first one's backups as generation 1) and DOSBox opens
// every file it made; one character more and the import refuses before it changes
// anything, naming the path and its length, and DOSBox cannot open a file there at all.
// The OS/2 build has no such limit.
TEST(DosBoxOracle, TheLongestDataPathIsTheOneDosBoxOpensTheRunsFilesIn) {
    for (size_t length : {61, 62}) {
        SCOPED_TRACE("datapath of " + std::to_string(length) + " characters");
        tooltree::Tree tree;
        tree.Write();
        const std::string root = tree.dir.path();
        std::string datapath = "C:\\TG", host = root + "/TG";
        while (datapath.size() + 1 < length) {
            const size_t left = length - datapath.size() - 2;
            const std::string name(std::min<size_t>(left == 9 ? 7 : left, 8), 'Q');
            datapath += "\\" + name;
            host += "/" + name;
        }
        datapath += "\\";
        ASSERT_EQ(datapath.size(), length);
        fs::create_directories(fs::path(host).parent_path());
        fs::rename(root + "/TG/DATA", host);
        fixtures::TelegardConfig config = tree.bbs.config;
        config.datapath = datapath;
        fixtures::WriteFile(fixtures::ConfigTgPath(root), fixtures::ConfigTgBytes(config));
        const fixtures::Bytes mareasBefore = fixtures::ReadFile(host + "/MAREAS.DAT");
        const fixtures::Bytes mscanBefore = fixtures::ReadFile(host + "/MSCAN.DAT");
        const std::string point = datapath + "RESTORE\\00000001.INF";

        const tooltree::ToolResult first = tree.Tool({"import", "all", "--yes"});
        if (length > 61 && !kOs2Build) {
            EXPECT_EQ(first.code, 65) << first.err;
            EXPECT_NE(
                first.err.find(datapath + "RESTORE\\00000000.INF is 82 characters long, more than the 81 DOS takes"),
                std::string::npos)
                << first.err;
            EXPECT_EQ(fixtures::ReadFile(host + "/MAREAS.DAT"), mareasBefore);
            EXPECT_EQ(fixtures::ReadFile(host + "/MSCAN.DAT"), mscanBefore);
            EXPECT_FALSE(fixtures::Exists(host + "/MAREAS.BAK"));
            EXPECT_FALSE(fixtures::Exists(host + "/RESTORE"));
            // check names it as an error.
            const tooltree::ToolResult check = tree.Tool({"check", "--json"});
            bool named = false;
            const nlohmann::json findings = nlohmann::json::parse(check.out)["findings"];
            for (const nlohmann::json& f : findings)
                named = named || (f["severity"] == "error" && f["file"] == datapath + "RESTORE\\00000000.INF" &&
                                  f["finding"].get<std::string>().starts_with("is 82 characters long"));
            EXPECT_TRUE(named) << check.out;
            // A file there on the host: DOSBox does not open it either.
            WriteText(host + "/RESTORE/00000001.INF", "@ON THE HOST@");
        } else {
            ASSERT_EQ(first.code, 0) << first.err;
            const tooltree::ToolResult second = tree.Tool({"import", "all", "--yes"});
            ASSERT_EQ(second.code, 0) << second.err;
            ASSERT_TRUE(fixtures::Exists(host + "/RESTORE/00000001.INF"));
        }
        RunDosBoxBatch(root + "/dosbox", root,
                       {"type " + point + " > o:\\point.txt", "if exist " + point + " echo @Y@ > o:\\exists.txt",
                        "copy " + datapath + "MAREAS.BAK o:\\MAREAS.BAK > o:\\copies.txt",
                        "copy " + datapath + "MSCAN.BAK o:\\MSCAN.BAK >> o:\\copies.txt"});
        const std::string out = root + "/dosbox/out/";
        const std::string typed = Text(out + "POINT.TXT");
        const bool exists = TagIn(Text(out + "EXISTS.TXT")) == "Y";
        if (length > 61) {
            // DOSBox: not found, whichever build wrote the tree.
            EXPECT_NE(typed.find("not found"), std::string::npos) << point << ": DOSBox typed " << typed;
            EXPECT_FALSE(exists) << point;
            continue;
        }
        EXPECT_EQ(typed, Text(host + "/RESTORE/00000001.INF")) << point;
        EXPECT_TRUE(exists) << point;
        EXPECT_EQ(fixtures::ReadFile(out + "MAREAS.BAK"), fixtures::ReadFile(host + "/MAREAS.BAK"));
        EXPECT_EQ(fixtures::ReadFile(out + "MSCAN.BAK"), fixtures::ReadFile(host + "/MSCAN.BAK"));
    }
}

// Device names as message base names: whether DOSBox finds the base's first file
// (TAG.JHR, which no file has) as a device, beside what plan makes of the area. Where
// DOSBox finds a device, the area is not imported; where DOSBox as it comes takes the
// name for a file (COM3, CLOCK$), the area is not imported all the same, as other DOS
// systems open a device there.
TEST(DosBoxOracle, ADeviceNameAsTheBaseNameIsADeviceInDosBox) {
    tooltree::Tree tree;
    struct Row {
        const char* base;
        const char* dosbox;  // "device" or "file"
    };
    const Row rows[] = {{"CON", "device"},  {"nul", "device"},  {"Aux", "device"},  {"PRN", "device"},
                        {"COM1", "device"}, {"COM2", "device"}, {"lpt1", "device"}, {"COM3", "file"},
                        {"LPT2", "file"},   {"CLOCK$", "file"}, {"CONSOLE", "file"}};
    tree.bbs.fastecho.areas.clear();
    for (const Row& r : rows) {
        fixtures::FeArea a;
        a.tag = std::string("TAG_") + r.base;
        a.path = std::string("C:\\MB\\") + r.base;
        a.format = 3;
        a.addressIndex = 31;
        tree.bbs.fastecho.areas.push_back(a);
    }
    tree.Write();
    const std::string root = tree.dir.path();
    std::vector<std::string> lines;
    for (size_t k = 0; k < std::size(rows); ++k)
        lines.push_back(std::string("if exist C:\\MB\\") + rows[k].base + ".JHR echo @Y@ > o:\\e" + std::to_string(k) +
                        ".txt");
    RunDosBoxBatch(root + "/dosbox", root, lines);

    const tooltree::ToolResult plan = tree.Tool({"plan", "all", "--json"});
    ASSERT_EQ(plan.code, 0) << plan.err;
    const nlohmann::json j = nlohmann::json::parse(plan.out);
    ASSERT_EQ(j["areas"].size(), std::size(rows));
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row& r = rows[k];
        const std::string found = Text(root + "/dosbox/out/E" + std::to_string(k) + ".TXT");
        const std::string dosbox = TagIn(found) == "Y" ? "device" : "file";
        const std::string zorva = j["areas"][k]["outcome"];
        EXPECT_EQ(dosbox, r.dosbox) << r.base << "\n  DOSBox: " << dosbox << "\n  plan: " << zorva;
        EXPECT_EQ(zorva, std::string(r.base) == "CONSOLE" ? "import" : "deviceName")
            << r.base << "\n  DOSBox: " << dosbox << "\n  plan: " << zorva << " " << j["areas"][k].dump();
    }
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
        "mount a " + d + "/a",           // plain
        "mount B \"" + d + "/dir a/\"",  // quoted, a blank, a final slash
        "mount c " + d + "/c",           // C, unmounted and mounted again below
        "mount c " + d + "/b",           // already mounted: the first stays
        "mount -u c:",
        "mount c " + d + "/e",
        "mount d: " + d + "/f/",  // letter with colon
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
        "mount u " + d + "/M",  // not the name's letter case: nothing
        "mount.com v " + d + "/M2",
        "mount w " + d + "/m -t overlay",  // an overlay with no base drive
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
        EXPECT_EQ(ours.count(letter) ? ours[letter] : std::string(), expected)
            << letter << ": DOSBox typed \"" << typed << "\"\n"
            << notes;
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
