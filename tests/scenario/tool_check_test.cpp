// zorva-tool check: each fault planted in a sample BBS is found with its severity and
// file; the clean sample, before and after zorva's import, has no error and no warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

using fixtures::Bytes;
using tooltree::Tree;

// Parsing with exceptions off turns broken output into a discarded value instead of a throw, so
// callers must assert is_object() before they index the result. A wrong exit code is recorded here
// but does not stop the caller.
nlohmann::json Check(const Tree& t, int expectedCode) {
    tooltree::ToolResult r = t.Tool({"check", "--json"});
    EXPECT_EQ(r.code, expectedCode) << r.out << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
}

// No error and no warning among the findings.
void ExpectClean(const nlohmann::json& j) {
    // A fatal assertion leaves this helper alone, not the test that called it. It has to come
    // first, since indexing a const value that is not an object throws. An empty list of findings
    // passes.
    ASSERT_TRUE(j.is_object());
    for (const auto& f : j["findings"]) EXPECT_EQ(f["severity"], "note") << f.dump();
}

// Copying a sample area keeps its other fields plausible, so an added area differs just in name,
// file name and QWK number. A case plants a duplicate by passing a value the sample already uses,
// such as "general" or 5.
fixtures::MArea AreaLike(const fixtures::MArea& first, const std::string& file, int32_t qwk) {
    fixtures::MArea a = first;
    a.name = "Planted " + file;
    a.filename = file;
    a.qwkindex = qwk;
    return a;
}

// One row of a fault table. Either step may be nullptr, and a row with both null tests the sample
// as it is. The last three fields must all match within one finding.
struct Planted {
    const char* name;
    std::function<void(fixtures::Bbs&)> bbs;  // before the tree is written
    std::function<void(Tree&)> files;         // after
    const char* severity;
    const char* file;  // the end of the finding's file
    const char* text;  // in the finding
};

// The sample tree with the case's fault planted in it.
void Plant(Tree& t, const Planted& c) {
    // A nullptr step becomes an empty std::function, which throws when called, hence the tests.
    // Changes to t.bbs count only before Write(), while file damage needs the files to be there.
    if (c.bbs) c.bbs(t.bbs);
    t.Write();
    if (c.files) c.files(t);
}

// Whether check's report holds the case's finding.
bool Reports(const nlohmann::json& j, const Planted& c) {
    // Severity, file and text are compared on the same finding, so parts spread over several
    // findings do not pass. The file is matched by its end because the tree's directory comes
    // before it.
    for (const auto& f : j["findings"]) {
        const std::string file = f["file"], text = f["finding"];
        if (f["severity"] == c.severity && file.ends_with(c.file) && text.find(c.text) != std::string::npos)
            return true;
    }
    return false;
}

TEST(ToolCheck, FindsEachPlantedFault) {
    // The torn sizes give the numbers in the expected texts: 5 * 380 + 100 is 2000 bytes, so five
    // whole records end at offset 1900 and 100 bytes remain; 36 * 64 + 10 leaves 10 bytes after 36
    // scan records.
    const Planted cases[] = {
        {"a torn area record", nullptr, [](Tree& t) { fixtures::Truncate(t.Data("MAREAS.DAT"), 5 * 380 + 100); },
         "error", "MAREAS.DAT", "the last record is torn: 100 of 380 bytes at offset 1900"},
        {"a torn scan record", nullptr, [](Tree& t) { fixtures::Truncate(t.Data("MSCAN.DAT"), 36 * 64 + 10); }, "error",
         "MSCAN.DAT", "36 whole scan records of 64 bytes and 10 bytes more"},
        {"more areas than the scan records hold",
         [](fixtures::Bbs& b) {
             // With a scan record size of 1 the limit is 8 areas. The sample has 5, so 4 more make
             // 9, one too many.
             b.config.mscanrecsize = 1;
             for (int i = 0; i < 4; ++i) b.mareas.push_back(AreaLike(b.mareas[0], "MORE" + std::to_string(i), 20 + i));
         },
         nullptr, "error", "MAREAS.DAT", "holds 9 areas, more than the area limit of 8"},
        {"no room left",
         [](fixtures::Bbs& b) {
             // Here 5 + 3 = 8 areas fill the limit exactly, which is a warning and not an error,
             // so check must still exit with 0.
             b.config.mscanrecsize = 1;
             for (int i = 0; i < 3; ++i) b.mareas.push_back(AreaLike(b.mareas[0], "MORE" + std::to_string(i), 20 + i));
         },
         nullptr, "warning", "MAREAS.DAT", "leaves no room"},
        {"a message base file name twice",
         [](fixtures::Bbs& b) { b.mareas.push_back(AreaLike(b.mareas[0], "general", 30)); }, nullptr, "warning",
         "MAREAS.DAT", "area 6 (Planted general) uses the message base file name general of area 1"},
        {"a QWK number twice", [](fixtures::Bbs& b) { b.mareas.push_back(AreaLike(b.mareas[0], "OTHER", 5)); }, nullptr,
         "warning", "MAREAS.DAT", "has the QWK number 5 of area 3"},
        {"a message base directory missing",
         [](fixtures::Bbs& b) {
             b.mareas.push_back(AreaLike(b.mareas[0], "LOST", 31));
             b.mareas.back().msgpath = "C:\\NOWHERE\\";
         },
         [](Tree& t) { fixtures::RemoveTree(t.dir / "NOWHERE"); }, "warning", "MAREAS.DAT", "C:\\NOWHERE\\ of 1 area"},
        {"an empty AKA",
         [](fixtures::Bbs& b) {
             b.mareas.push_back(AreaLike(b.mareas[0], "AKA9", 32));
             b.mareas.back().akanum = 9;
         },
         nullptr, "warning", "MAREAS.DAT", "1 area uses AKA 9"},
        {"a stale TGLOCK.1", nullptr,
         [](Tree& t) {
             // The backups equal the current files, so the lock is the sole trace of a run and no
             // area was appended: a warning, unlike the next case.
             fixtures::WriteFile(t.Data("MAREAS.BAK"), t.Read("MAREAS.DAT"));
             fixtures::WriteFile(t.Data("MSCAN.BAK"), t.Read("MSCAN.DAT"));
             fixtures::WriteFile(t.Lock(), {});
         },
         "warning", "TGLOCK.1", "a stale lock"},
        {"a run cut off before its scan-flag update", nullptr,
         [](Tree& t) {
             // The import appends group A's 14 areas to the sample's 5, giving areas 6-19. Putting
             // the old MSCAN.DAT back beside the new MAREAS.DAT, with a lock, is the state between
             // the two updates.
             t.Import("A");
             fixtures::WriteFile(t.Data("MSCAN.DAT"), t.Read("MSCAN.BAK"));
             fixtures::WriteFile(t.Lock(), {});
         },
         "error", "TGLOCK.1", "a run was cut off; it appended areas 6-19"},
        {"a cut-off run undo cannot restore", nullptr,
         [](Tree& t) {
             t.Import("A");
             std::remove(t.Data("MAREAS.BAK").c_str());
             fixtures::WriteFile(t.Lock(), {});
         },
         "error", "TGLOCK.1", "undo cannot restore: no backup"},
        {"a partial copy left by a full disk", nullptr,
         [](Tree& t) { fixtures::WriteFile(t.Data("MSCAN.$$$"), fixtures::Pattern(1000)); }, "warning", "MSCAN.$$$",
         "a partial copy"},
        {"a restore point kept", nullptr,
         [](Tree& t) {
             // Two runs are needed: after the second there is one restore point besides the
             // current backups.
             t.Import("A");
             t.Import("A");
         },
         "note", "RESTORE", "keeps 1 restore point besides the backups (at most 5)"},
        {"an active node",
         [](fixtures::Bbs& b) {
             // The list is indexed from 0, so its second entry is node 2.
             b.nodeStatuses = {0, 2};
         },
         nullptr, "note", "NODES.DAT", "node 2 is active"},
        {"areas to import", nullptr, nullptr, "note", "FASTECHO.CFG",
         "group A (FidoNet Backbone): 14 FastEcho areas Telegard does not have yet"},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps one fault from showing up in the next.
        Tree t;
        Plant(t, c);
        // Read after planting, so the comparison below is with the damaged files, not with the
        // clean sample.
        const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
        // Only an error makes check exit with 1; warnings and notes leave it at 0.
        const bool error = std::string(c.severity) == "error";
        nlohmann::json j = Check(t, error ? 1 : 0);
        ASSERT_TRUE(j.is_object());
        EXPECT_TRUE(Reports(j, c)) << j.dump(2);
        EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas && t.Read("MSCAN.DAT") == mscan) << "check changed a file";
    }
}

TEST(ToolCheck, TheSampleBbsIsCleanBeforeAndAfterAnImport) {
    Tree t;
    t.Write();
    ExpectClean(Check(t, 0));
    // After this import no group may have areas left to offer, which the search for "does not have
    // yet" relies on.
    t.Import("!");
    nlohmann::json j = Check(t, 0);
    ExpectClean(j);
    // Nothing is left to import, and the backups could take the import back.
    const std::string text = j.dump();
    EXPECT_EQ(text.find("does not have yet"), std::string::npos) << j.dump(2);
    EXPECT_NE(text.find("zorva-tool undo takes that import back"), std::string::npos) << j.dump(2);

    tooltree::ToolResult lines = t.Tool({"check"});
    EXPECT_EQ(lines.code, 0);
    EXPECT_NE(lines.out.find("0 errors, 0 warnings"), std::string::npos) << lines.out;
}

// Files check cannot read (short, not regular, too large, missing) are findings: check
// always ends with its report and exit code 1, never 65, 66 or 74 without one.
TEST(ToolCheck, AFileItCannotReadIsAFinding) {
    const Planted cases[] = {
        {"a short NETWORK.DAT", nullptr, [](Tree& t) { fixtures::Truncate(t.Data("NETWORK.DAT"), 100); }, "error",
         "NETWORK.DAT", "100 bytes, shorter than the NETWORK.DAT record of 1076 bytes"},
        {"a short CONFIG.TG", nullptr, [](Tree& t) { fixtures::Truncate(fixtures::ConfigTgPath(t.dir.path()), 100); },
         "error", "CONFIG.TG", "100 bytes, shorter than the CONFIG.TG record of 8612 bytes"},
        {"area records of 0 bytes", [](fixtures::Bbs& b) { b.fastecho.areaRecSize = 0; }, nullptr, "error",
         "FASTECHO.CFG", "its area records are 0 bytes"},
        {"MAREAS.DAT a directory", nullptr,
         [](Tree& t) {
             std::filesystem::remove(t.Data("MAREAS.DAT"));
             std::filesystem::create_directory(t.Data("MAREAS.DAT"));
         },
         "error", "MAREAS.DAT", "DOS error 5 (access denied), not a regular file"},
        {"NODES.DAT a FIFO", nullptr,
         [](Tree& t) {
             // Opening a FIFO for reading normally blocks until a writer comes, so a check that
             // simply opened it would hang here.
             std::filesystem::remove(t.Data("NODES.DAT"));
             mkfifo(t.Data("NODES.DAT").c_str(), 0644);
         },
         "error", "NODES.DAT", "not a regular file"},
        {"MSCAN.DAT of 4 GiB", nullptr, [](Tree& t) { fixtures::Truncate(t.Data("MSCAN.DAT"), 4LL << 30); }, "error",
         "MSCAN.DAT", "DOS error 100 (disk read error), 4 GiB or more"},
        {"NETWORK.DAT missing", nullptr, [](Tree& t) { std::filesystem::remove(t.Data("NETWORK.DAT")); }, "error",
         "NETWORK.DAT", "not found (host path tried: "},
        {"ZORVA.DAT missing", nullptr, [](Tree& t) { std::filesystem::remove(t.dir / "PROG/ZORVA.DAT"); }, "error",
         "ZORVA.DAT", "not found"},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        Plant(t, c);
        nlohmann::json j = Check(t, 1);
        ASSERT_TRUE(j.is_object());
        EXPECT_TRUE(Reports(j, c)) << j.dump(2);
        // One unreadable file must count as one error, without further errors from checks that
        // needed its contents.
        EXPECT_EQ(j["errors"], 1) << j.dump(2);
    }
}

// A sparse MAREAS.DAT of 2 GiB (zero bytes: 5.6 million empty areas) is checked within
// 64 MiB of address space, with a report of a few findings, not one per record.
TEST(ToolCheck, AHugeFileIsCheckedInLittleMemory) {
#if defined(ZORVA_SANITIZED_PROGRAMS)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address space limit";
#else
    Tree t;
    t.Write();
    // Truncate grows the file here. 2 GiB is 2147483648 bytes, which at 380 a record gives the
    // 5651272 whole areas expected below, with 288 bytes over. The LL keeps the shift from
    // overflowing an int.
    fixtures::Truncate(t.Data("MAREAS.DAT"), 2LL << 30);
    harness::RunOptions o;
    o.exe = "/bin/sh";
    o.copyExe = false;
    // ulimit -v counts in KiB, so 65536 is 64 MiB, and the limit survives exec. The shell takes
    // the argument after the script as $0 and the rest as "$@", which passes paths on without
    // quoting. With && the tool does not run if the limit cannot be set.
    o.args = {"-c",
              "ulimit -v 65536 && exec \"$0\" \"$@\"",
              harness::ToolExe(),
              "--defaults",
              t.dir / "PROG/ZORVA.DAT",
              "check",
              "--json"};
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())}};
    o.noTerminal = true;
    o.timeoutMs = 60000;
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(60000);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.code, 1) << s.Stderr();
    const std::string out = s.Stdout();
    // Even a few bytes per record would come to megabytes, so this bound fails if findings are
    // listed record by record.
    EXPECT_LT(out.size(), 64u * 1024) << out.substr(0, 2000);
    nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << out.substr(0, 2000) << s.Stderr();
    const std::string text = j.dump();
    EXPECT_NE(text.find("holds 5651272 areas, more than the area limit"), std::string::npos) << j.dump(2);
    // The zeroed records share one QWK number, so nearly all are duplicates and must be summed up
    // in a count.
    EXPECT_NE(text.find("more areas have the QWK number of an earlier area"), std::string::npos) << j.dump(2);
#endif
}

}  // namespace
