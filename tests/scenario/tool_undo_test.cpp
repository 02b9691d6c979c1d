// zorva-tool undo after zorva's imports, whole and cut off: MAREAS.DAT and MSCAN.DAT come
// back byte for byte as they were before the import; every later change of another kind
// is refused with its reason and leaves the files alone; a second undo finds nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "scenario/kill_at_write.h"
#include "scenario/tool_tree.h"

namespace {

using fixtures::Bytes;
using tooltree::Tree;

void Append(const std::string& path, const Bytes& more) {
    Bytes b = fixtures::ReadFile(path);
    b.insert(b.end(), more.begin(), more.end());
    fixtures::WriteFile(path, b);
}

// Undo with --yes puts both files back as `mareas` and `mscan`; a second finds nothing.
// Returns what the first printed.
std::string ExpectUndone(const Tree& t, const Bytes& mareas, const Bytes& mscan) {
    tooltree::ToolResult r = t.Tool({"undo", "--yes"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Undone"), std::string::npos) << r.out;
    EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas) << "MAREAS.DAT is not the original";
    EXPECT_TRUE(t.Read("MSCAN.DAT") == mscan) << "MSCAN.DAT is not the original";
    for (const char* left : {"ZORVA.UND", "MAREAS.$$$", "MSCAN.$$$"})
        EXPECT_FALSE(fixtures::Exists(t.Data(left))) << left;
    EXPECT_FALSE(fixtures::Exists(t.Lock()));

    tooltree::ToolResult again = t.Tool({"undo", "--yes"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("Nothing to undo"), std::string::npos) << again.out;
    EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas);
    return r.out;
}

struct AfterCase {
    const char* name;
    std::function<void(Tree&)> before;  // after the tree is written, before zorva runs
    std::function<void(Tree&)> after;   // after zorva's import
};

TEST(ToolUndo, PutsBackWhatTheImportChanged) {
    const AfterCase cases[] = {
        {"a whole import", nullptr, nullptr},
        {"stray bytes past the last whole record, which the import wrote over",
         [](Tree& t) { Append(t.Data("MAREAS.DAT"), fixtures::Pattern(123, 0x5A)); }, nullptr},
        {"a torn last record, as a run cut off while appending leaves it", nullptr,
         [](Tree& t) {
             // Killed while writing the last record: its scan bits never given.
             fixtures::Truncate(t.Data("MAREAS.DAT"), fixtures::FileSize(t.Data("MAREAS.DAT")) - 200);
             fixtures::WriteFile(t.Data("MSCAN.DAT"), t.Read("MSCAN.BAK"));
         }},
        {"a scan-flag update cut off between users", nullptr,
         [](Tree& t) {
             // The first 20 users done, the others as before the import.
             Bytes now = t.Read("MSCAN.DAT");
             const Bytes before = t.Read("MSCAN.BAK");
             std::copy(before.begin() + 20 * t.bbs.config.mscanrecsize, before.end(),
                       now.begin() + 20 * t.bbs.config.mscanrecsize);
             fixtures::WriteFile(t.Data("MSCAN.DAT"), now);
         }},
    };
    for (const AfterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        t.Write();
        if (c.before) c.before(t);
        const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
        t.Import("A");
        ASSERT_NE(t.Read("MAREAS.DAT"), mareas);
        if (c.after) c.after(t);
        ExpectUndone(t, mareas, mscan);
    }
}

// A sample BBS big enough that a kill lands inside the import loop or the scan-flag update.
fixtures::Bbs BigBbs(int areas = 2500) {
    fixtures::Bbs b = fixtures::SampleBbs();
    b.config.mscanrecsize = 512;
    b.users = 40000;
    for (int i = 0; i < areas; ++i) {
        fixtures::FeArea a;
        char tag[16], path[40];
        std::snprintf(tag, sizeof tag, "BIG.%04d", i);
        std::snprintf(path, sizeof path, "C:\\FE\\MSGS\\BIG%04d", i);
        a.tag = tag;
        a.path = path;
        a.group = 0;
        b.fastecho.areas.push_back(a);
    }
    return b;
}

int64_t ModifiedNs(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Starts zorva's import of group A and kills it once `when` holds: a watcher looks
// every 200 microseconds while the session reads the screen (a screen nobody reads would
// hold the run up).
void KillImportWhen(Tree& t, const std::function<bool()>& when) {
    harness::Session s(t.ZorvaOptions());
    ASSERT_TRUE(s.WaitFor("Which Group would you like to import?"));
    std::atomic<bool> killed{false};
    s.Press("A");
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!when() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        s.Signal(SIGKILL);
        killed = true;
    });
    s.WaitUntil([&] { return killed.load(); }, "the kill", 70000);
    watcher.join();
    harness::ExitStatus end = s.WaitExit(10000);
    ASSERT_EQ(end.signal, SIGKILL) << "the run ended before it could be cut off";
}

TEST(ToolUndo, PutsBackARunKilledInTheImportLoop) {
    // Group A: the sample's 14 areas and 4,000 more, written a block at a time. The run is
    // held at a write of its records, looked at, and killed while records are still to
    // come; a run that got past the walk first is run again on a fresh tree.
    constexpr long long kAppended = 14 + 4000;
    for (int attempt = 0; attempt < 5; ++attempt) {
        Tree t(BigBbs(4000));
        t.Write();
        const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
        const std::string file = t.Data("MAREAS.DAT");
        const long long before = (long long)mareas.size();
        harness::Session s(t.ZorvaOptions());
        ASSERT_TRUE(s.WaitFor("Which Group would you like to import?"));
        {
            KillAtWrite hold(
                s.Pid(), file, [&] { return fixtures::FileSize(file) >= before + 100 * 380; }, SIGSTOP);
            ASSERT_TRUE(hold.Watching());
            s.Press("A");
            ASSERT_TRUE(s.WaitUntil([&] { return hold.Signalled(); }, "a write of the new records", 60000));
        }
        const long long grown = fixtures::FileSize(file) - before;
        const bool inTheWalk = grown < kAppended * 380 && t.Read("MSCAN.DAT") == mscan;
        s.Signal(SIGKILL);
        harness::ExitStatus end = s.WaitExit(10000);
        if (!inTheWalk) continue;
        ASSERT_EQ(end.signal, SIGKILL);
        EXPECT_EQ(t.Tool({"check"}).code, 1) << "check sees the cut-off run";
        ExpectUndone(t, mareas, mscan);
        return;
    }
    FAIL() << "the run was never held inside the walk";
}

TEST(ToolUndo, PutsBackARunKilledInTheScanFlagUpdate) {
    Tree t(BigBbs());
    t.Write();
    const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
    const int64_t untouched = ModifiedNs(t.Data("MSCAN.DAT"));
    KillImportWhen(t, [&] { return ModifiedNs(t.Data("MSCAN.DAT")) != untouched; });
    const Bytes cut = t.Read("MSCAN.DAT");
    ASSERT_FALSE(cut == mscan) << "the kill came before the scan-flag update";
    // Whether the kill came between users is the machine's to decide; say which it was.
    const size_t R = 512;
    size_t done = 0;
    for (size_t u = 0; u < cut.size() / R; ++u)
        done += !std::equal(cut.begin() + u * R, cut.begin() + (u + 1) * R, mscan.begin() + u * R);
    std::printf("scan-flag update cut off with %zu of %zu users' records changed\n", done, cut.size() / R);
    ExpectUndone(t, mareas, mscan);
}

struct Refusal {
    const char* name;
    std::function<void(Tree&)> change;
    int code;
    std::string reason;
};

TEST(ToolUndo, RefusesWhatTheBackupsCannotProve) {
    // The sample's group A: 14 areas appended to 5, areas 6-19; 36 users of 64 bytes.
    const Refusal cases[] = {
        {"a record edited",
         [](Tree& t) {
             Bytes b = t.Read("MAREAS.DAT");
             b[380 + 10] ^= 1;
             fixtures::WriteFile(t.Data("MAREAS.DAT"), b);
         },
         65, "MAREAS.DAT record 2 differs from MAREAS.BAK"},
        {"an area appended after the import, as Telegard's editor does",
         [](Tree& t) {
             Append(t.Data("MAREAS.DAT"), fixtures::MAreaBytes(fixtures::BareMArea("Added by hand", "HANDMADE", 9000)));
         },
         65, "MAREAS.DAT area 20 (Added by hand) is not one the imports since MAREAS.BAK appended"},
        {"a record removed", [](Tree& t) { fixtures::Truncate(t.Data("MAREAS.DAT"), 4 * 380); }, 65,
         "MAREAS.DAT has 1 record fewer than MAREAS.BAK"},
        {"users added", [](Tree& t) { Append(t.Data("MSCAN.DAT"), fixtures::MScanBytes(3, 64)); }, 65,
         "MSCAN.DAT has 3 users more than MSCAN.BAK"},
        {"a bit outside the appended areas",
         [](Tree& t) {
             Bytes b = t.Read("MSCAN.DAT");
             b[16 * 64] ^= 0x80;  // user 17, area 1
             fixtures::WriteFile(t.Data("MSCAN.DAT"), b);
         },
         65, "MSCAN.DAT user 17 differs outside the bits of areas 6-19"},
        {"a backup missing", [](Tree& t) { std::remove(t.Data("MSCAN.BAK").c_str()); }, 65, "no backup"},
        {"a node active",
         [](Tree& t) {
             fixtures::WriteFile(t.Data("NODES.DAT"), fixtures::NodesBytes({0, 0, 2}));
         },
         75, "node 3 is active"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        t.Write();
        t.Import("A");
        c.change(t);
        const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
        tooltree::ToolResult r = t.Tool({"undo", "--yes"});
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas);
        EXPECT_TRUE(t.Read("MSCAN.DAT") == mscan);
        EXPECT_FALSE(fixtures::Exists(t.Lock()));
    }
}

TEST(ToolUndo, AsksOnATerminalAndRefusesWithoutOne) {
    Tree t;
    t.Write();
    t.Import("A");
    const Bytes mareas = t.Read("MAREAS.DAT");

    tooltree::ToolResult r = t.Tool({"undo"});
    EXPECT_EQ(r.code, 64) << r.err;
    EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
    EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas);

    harness::RunOptions o = t.ZorvaOptions();
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.args = {"undo"};
    {
        harness::Session s(o);
        ASSERT_TRUE(s.WaitFor("Undo the import of 14 areas? [y/N]"));
        EXPECT_TRUE(s.Contains("area 6"));
        s.Press("n\r");
        EXPECT_EQ(s.WaitExit().code, 0);
        EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas);
    }
    harness::Session s(o);
    ASSERT_TRUE(s.WaitFor("Undo the import of 14 areas? [y/N]"));
    s.Press("y\r");
    EXPECT_EQ(s.WaitExit().code, 0);
    EXPECT_TRUE(t.Read("MAREAS.DAT") == t.Read("MAREAS.BAK"));
}

TEST(ToolUndo, JsonTellsWhatWasRemoved) {
    Tree t;
    t.Write();
    t.Import("A");
    tooltree::ToolResult r = t.Tool({"undo", "--yes", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["verdict"], "undoable");
    EXPECT_EQ(j["undone"], true);
    ASSERT_EQ(j["removed"].size(), 14u);
    EXPECT_EQ(j["removed"][0]["areaNumber"], 6);
    EXPECT_GT(j["usersChanged"].get<int>(), 0);
    nlohmann::json again = nlohmann::json::parse(t.Tool({"undo", "--json"}).out);
    EXPECT_EQ(again["verdict"], "nothingToUndo");
    EXPECT_EQ(again["removed"].size(), 0u);
}

// An undo cut off between its two renames: MSCAN.DAT is back, MAREAS.DAT not yet, the
// journal and the copy of MAREAS.BAK still there. The next undo finishes it; check tells.
TEST(ToolUndo, FinishesAnUndoCutOffBetweenItsRenames) {
    Tree t;
    t.Write();
    const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
    t.Import("A");
    fixtures::WriteFile(t.Data("MSCAN.DAT"), t.Read("MSCAN.BAK"));
    fixtures::WriteFile(t.Data("MAREAS.$$$"), fixtures::Pattern(77));  // a copy cut off while written
    fixtures::WriteText(t.Data("ZORVA.UND"), "zorva-tool undo\r\n");
    fixtures::WriteFile(t.Lock(), {});

    tooltree::ToolResult c = t.Tool({"check"});
    EXPECT_EQ(c.code, 1);
    EXPECT_NE(c.out.find("an undo was cut off"), std::string::npos) << c.out;

    const std::string out = ExpectUndone(t, mareas, mscan);
    EXPECT_NE(out.find("An earlier undo did not finish"), std::string::npos) << out;
}

}  // namespace

namespace {

// Files of the runs' own that no run can use, planted after two imports (so that the
// backups and generation 1 are there): check names each; zorva, the import and undo
// refuse naming it, before TGLOCK.1 is made or anything changes.
TEST(ToolUndo, RefusesAJournalNoteOrGenerationNoRunCanUse) {
    struct Planted {
        const char* name;
        const char* file;  // below the data directory, as the refusal names it
        std::function<void(Tree&)> plant;
        const char* why;
    };
    auto fifo = [](const char* name) {
        return [name](Tree& t) {
            std::remove(t.Data(name).c_str());
            ASSERT_EQ(mkfifo(t.Data(name).c_str(), 0644), 0);
        };
    };
    auto directory = [](const char* name) {
        return [name](Tree& t) {
            std::remove(t.Data(name).c_str());
            fixtures::MakeDirs(t.Data(name));
        };
    };
    const Planted cases[] = {
        {"a FIFO for the journal", "ZORVA.UND", fifo("ZORVA.UND"), "is not a regular file"},
        {"a directory for the journal", "ZORVA.UND", directory("ZORVA.UND"), "is not a regular file"},
        {"a directory for the backups' note", "RESTORE\\BACKUPS.INF", directory("RESTORE/BACKUPS.INF"),
         "is not a regular file"},
        {"a FIFO for a generation's note", "RESTORE\\00000001.INF", fifo("RESTORE/00000001.INF"),
         "is not a regular file"},
        {"a directory for a generation's MAREAS", "RESTORE\\00000001.MAR", directory("RESTORE/00000001.MAR"),
         "is not a regular file"},
        {"a FIFO for KEEP.TXT", "RESTORE\\KEEP.TXT", fifo("RESTORE/KEEP.TXT"), "is not a regular file"},
        {"a generation numbered 99999999", "RESTORE\\99999999.INF",
         [](Tree& t) {
             for (const char* extension : {"MAR", "MSC", "INF"})
                 fixtures::WriteFile(t.Data(std::string("RESTORE/99999999.") + extension),
                                     t.Read(std::string("RESTORE/00000001.") + extension));
         },
         "holds generation 99999999, the last number a generation can have"},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        t.Write();
        t.Import("A");
        t.Import("B");
        ASSERT_TRUE(fixtures::Exists(t.Data("RESTORE/00000001.INF")));
        c.plant(t);
        const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
        const Bytes mareasBackup = t.Read("MAREAS.BAK");
        const std::string named = t.Data("") + c.file;
        auto unchanged = [&](const char* after) {
            EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas) << after;
            EXPECT_TRUE(t.Read("MSCAN.DAT") == mscan) << after;
            EXPECT_TRUE(t.Read("MAREAS.BAK") == mareasBackup) << after;
            EXPECT_FALSE(fixtures::Exists(t.Lock())) << "TGLOCK.1 left after " << after;
        };
        const std::string dosName = std::string("C:\\TG\\DATA\\") + c.file;

        tooltree::ToolResult check = t.Tool({"check"});
        EXPECT_EQ(check.code, 1) << check.out;
        EXPECT_NE(check.out.find(dosName), std::string::npos) << check.out;
        EXPECT_NE(check.out.find(c.why), std::string::npos) << check.out;

        for (std::vector<std::string> args :
             {std::vector<std::string>{"import", "C", "--yes"}, std::vector<std::string>{"undo", "--yes"},
              std::vector<std::string>{"undo", "--keep", "3"}}) {
            tooltree::ToolResult r = t.Tool(args);
            EXPECT_EQ(r.code, 65) << args[0] << ": " << r.out << r.err;
            EXPECT_NE(r.err.find(dosName + " ("), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
            unchanged(args[0].c_str());
        }
        EXPECT_NE(t.Tool({"plan", "C"}).out.find("An import now would be refused: " + dosName), std::string::npos);
        {
            harness::Session s(t.ZorvaOptions());
            harness::ExitStatus end = s.WaitExit(30000);
            EXPECT_EQ(end.code, 65) << s.Dump();
            EXPECT_EQ(s.RowTrimmed(8), "   " + dosName) << s.Dump();
            EXPECT_EQ(s.RowTrimmed(9), std::string("   ") + c.why + ".") << s.Dump();
            EXPECT_EQ(s.RowTrimmed(10), "   Nothing was changed. Move it out of the way; to look first, run");
            EXPECT_FALSE(s.Contains("Copying")) << s.Dump();
            unchanged("zorva");
        }
    }
}

// A point put back by force stays a point the files prove: after the force and another
// import, undo --to that point takes back just that import.
TEST(ToolUndo, APointPutBackByForceIsProvedAfterwards) {
    Tree t;
    t.Write();
    const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
    t.Import("A");
    t.Import("B");
    Bytes edited = t.Read("MAREAS.DAT");
    edited[380 + 10] ^= 1;
    fixtures::WriteFile(t.Data("MAREAS.DAT"), edited);
    tooltree::ToolResult forced = t.Tool({"undo", "--to", "1", "--force", "--yes"});
    ASSERT_EQ(forced.code, 0) << forced.err;
    ASSERT_TRUE(t.Read("MAREAS.DAT") == mareas);
    t.Import("A");
    const nlohmann::json list = nlohmann::json::parse(t.Tool({"undo", "--list", "--json"}).out);
    const nlohmann::json& oldest = list["restorePoints"].back();
    ASSERT_EQ(oldest["number"], 1);
    EXPECT_EQ(oldest["verdict"], "undoable") << oldest.dump();
    EXPECT_EQ(oldest["areasTakenBack"], 14);
    tooltree::ToolResult back = t.Tool({"undo", "--to", "1", "--yes"});
    EXPECT_EQ(back.code, 0) << back.err;
    EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas);
    EXPECT_TRUE(t.Read("MSCAN.DAT") == mscan);
}

}  // namespace

namespace {

// Every combination of undo's options either works or is a usage error (exit 64, on
// standard error) that changes nothing; with --json each gives one document, the error
// document for a refusal.
TEST(ToolUndo, EveryCombinationOfOptionsWorksOrIsAUsageError) {
    struct Combination {
        std::vector<std::string> args;
        int code;
        const char* said;  // in standard output (0) or standard error (64)
    };
    const Combination cases[] = {
        {{"--yes"}, 0, "Undone"},
        {{"--to", "1", "--yes"}, 0, "Undone"},
        {{"--to", "1", "--force", "--yes"}, 0, "Undone"},  // proved: no force needed
        {{"--list"}, 0, "Restore points, newest first"},
        {{"--list", "--yes"}, 0, "Restore points, newest first"},  // nothing is asked
        {{"--keep", "3"}, 0, "Up to 3 generations are kept"},
        {{"--keep", "0", "--yes"}, 0, "Up to 0 generations are kept"},
        {{"--force", "--yes"}, 64, "--force requires --to"},
        {{"--list", "--to", "1"}, 64, "--list excludes --to"},
        {{"--list", "--to", "1", "--force"}, 64, "excludes"},
        {{"--list", "--keep", "3"}, 64, "--list excludes --keep"},
        {{"--keep", "3", "--to", "1", "--yes"}, 64, "excludes --keep"},
        {{"--keep", "3", "--to", "1", "--force"}, 64, "excludes"},
        {{"--to", "0", "--yes"}, 64, "--to"},
        {{"--to", "100000000", "--yes"}, 64, "--to"},
        {{"--keep", "1000"}, 64, "--keep"},
        {{"--keep", "-1"}, 64, "--keep"},
        {{"--to", "1"}, 64, "give --yes"},  // no terminal: the question cannot be asked
    };
    for (const Combination& c : cases) {
        for (const bool json : {false, true}) {
            std::vector<std::string> args = {"undo"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            if (json) args.push_back("--json");
            std::string line;
            for (const std::string& a : args) line += a + " ";
            SCOPED_TRACE(line);
            Tree t;
            t.Write();
            ASSERT_EQ(t.Tool({"import", "A", "--yes"}).code, 0);
            ASSERT_EQ(t.Tool({"import", "B", "--yes"}).code, 0);
            const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
            tooltree::ToolResult r = t.Tool(args);
            EXPECT_EQ(r.code, c.code) << r.out << r.err;
            if (json) {
                const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
                ASSERT_FALSE(j.is_discarded()) << "not one JSON document: " << r.out;
                EXPECT_EQ(j["command"], "undo");
                EXPECT_EQ(j.contains("error"), c.code != 0) << r.out;
                if (c.code != 0) { EXPECT_EQ(j["error"]["exitCode"], c.code); }
            } else {
                EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.said), std::string::npos) << r.out << r.err;
            }
            if (c.code != 0) {
                EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas);
                EXPECT_TRUE(t.Read("MSCAN.DAT") == mscan);
                EXPECT_FALSE(fixtures::Exists(t.Data("RESTORE/KEEP.TXT")));
            }
        }
    }
}

// "Nothing to undo" names the point the files are at, the backups or a generation, and
// its JSON says so with the verdict its exit code tells.
TEST(ToolUndo, NothingToUndoNamesWhatTheFilesMatch) {
    Tree t;
    t.Write();
    t.Import("A");
    t.Import("B");
    ASSERT_EQ(t.Tool({"undo", "--to", "1", "--yes"}).code, 0);
    tooltree::ToolResult text = t.Tool({"undo", "--yes"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("Nothing to undo: MAREAS.DAT and MSCAN.DAT are as restore point 1 holds them "
                            "(RESTORE\\00000001.MAR and RESTORE\\00000001.MSC)."),
              std::string::npos)
        << text.out;
    nlohmann::json j = nlohmann::json::parse(t.Tool({"undo", "--yes", "--json"}).out);
    EXPECT_EQ(j["verdict"], "nothingToUndo");
    EXPECT_EQ(j["restorePoint"], 1);
    EXPECT_EQ(j["undone"], false);
    EXPECT_TRUE(j["reason"].is_null());

    // Back at the backups' point after another import and its undo: the backups are named.
    t.Import("C");
    ASSERT_EQ(t.Tool({"undo", "--yes"}).code, 0);
    text = t.Tool({"undo", "--yes"});
    EXPECT_NE(text.out.find("Nothing to undo: MAREAS.DAT and MSCAN.DAT are as MAREAS.BAK and MSCAN.BAK hold them."),
              std::string::npos)
        << text.out;
    j = nlohmann::json::parse(t.Tool({"undo", "--json", "--yes"}).out);
    EXPECT_EQ(j["verdict"], "nothingToUndo");
    EXPECT_EQ(j["restorePoint"],
              nlohmann::json::parse(t.Tool({"undo", "--list", "--json"}).out)["restorePoints"][0]["number"]);
}

}  // namespace
