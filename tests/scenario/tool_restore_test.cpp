// Restore points over a sysop's week: every import stays undoable whatever runs after
// it, each undo that --list offers gives back the files of its point byte for byte, what
// the files cannot prove is refused with the reason, and a cut-off undo is finished
// before anything builds on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

using fixtures::Bytes;
using tooltree::Tree;
namespace fs = std::filesystem;

struct Files {
    Bytes mareas, mscan;
};

Files Now(const Tree& t) { return {t.Read("MAREAS.DAT"), t.Read("MSCAN.DAT")}; }

bool Same(const Tree& t, const Files& f) { return t.Read("MAREAS.DAT") == f.mareas && t.Read("MSCAN.DAT") == f.mscan; }

std::string DataDir(const Tree& t) { return t.dir / "TG/DATA"; }

// zorva's import run with these arguments, `key` at the group screen ("\r" leaves it).
void Zorva(const Tree& t, std::vector<std::string> args, std::string_view key) {
    harness::RunOptions o = t.ZorvaOptions();
    o.args = std::move(args);
    harness::Session s(o);
    ASSERT_TRUE(s.WaitFor("Which Group would you like to import?"));
    s.Press(key);
    harness::ExitStatus end = s.WaitExit(60000);
    ASSERT_TRUE(end.exited);
    ASSERT_EQ(end.code, 0) << s.Dump();
}

nlohmann::json List(const Tree& t) {
    tooltree::ToolResult r = t.Tool({"undo", "--list", "--json"});
    EXPECT_EQ(r.code, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
}

// undo --list offers exactly the points of `offered`, lists every other one with its
// reason, and undo --to each offered point gives back its files byte for byte (tried on
// the files as they are, which are put back afterwards).
void ExpectOffers(const Tree& t, const std::map<int, Files>& offered, const char* step) {
    SCOPED_TRACE(step);
    const nlohmann::json list = List(t);
    ASSERT_TRUE(list.is_object());
    EXPECT_EQ(list["formatVersion"], 1);
    size_t undoable = 0;
    for (const nlohmann::json& p : list["restorePoints"]) {
        const int n = p["number"];
        if (p["verdict"] != "undoable") {
            EXPECT_EQ(offered.count(n), 0u) << "point " << n << " not offered: " << p["reason"];
            if (p["verdict"] == "refused") { EXPECT_TRUE(p["reason"].is_string()) << p.dump(); }
            continue;
        }
        undoable += 1;
        auto want = offered.find(n);
        if (want == offered.end()) {
            ADD_FAILURE() << "point " << n << " offered: " << p.dump();
            continue;
        }
        const std::string aside = t.dir / "ASIDE";
        fs::remove_all(aside);
        fs::copy(DataDir(t), aside, fs::copy_options::recursive);
        tooltree::ToolResult r = t.Tool({"undo", "--to", std::to_string(n), "--yes"});
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_TRUE(Same(t, want->second)) << "undo --to " << n << " did not give back the files of that point";
        fs::remove_all(DataDir(t));
        fs::rename(aside, DataDir(t));
    }
    EXPECT_EQ(undoable, offered.size()) << list.dump(2);
}

void AppendAreaByHand(const Tree& t) {
    Bytes b = t.Read("MAREAS.DAT");
    const Bytes area = fixtures::MAreaBytes(fixtures::BareMArea("Added by hand", "HANDMADE", 9000));
    b.insert(b.end(), area.begin(), area.end());
    fixtures::WriteFile(t.Data("MAREAS.DAT"), b);
}

TEST(RestorePoints, AWeekOfRunsKeepsEveryImportUndoable) {
    Tree t;
    t.Write();
    const Files s0 = Now(t);

    Zorva(t, {}, "A");
    const Files s1 = Now(t);
    ASSERT_NE(s1.mareas, s0.mareas);
    ExpectOffers(t, {{1, s0}}, "after import A");

    // Runs that change nothing: each replaces the backups, none may lose the way back.
    Zorva(t, {}, "A");
    ASSERT_TRUE(Same(t, s1));
    ExpectOffers(t, {{1, s0}}, "after a run with nothing to import");
    Zorva(t, {}, "\r");
    ExpectOffers(t, {{1, s0}}, "after Enter at the group screen");
    Zorva(t, {"/X"}, "\r");
    ExpectOffers(t, {{1, s0}}, "after zorva /X");
    EXPECT_EQ(t.Tool({"import", "A", "--yes"}).code, 0);
    ExpectOffers(t, {{1, s0}}, "after a cron import that found nothing");

    Zorva(t, {}, "B");
    const Files s2 = Now(t);
    ASSERT_NE(s2.mareas, s1.mareas);
    ExpectOffers(t, {{1, s0}, {2, s1}}, "after import B");

    // An area Telegard's editor appended: no undo may take it away.
    AppendAreaByHand(t);
    const Files s3 = Now(t);
    ExpectOffers(t, {}, "after an area added by hand");
    tooltree::ToolResult refused = t.Tool({"undo", "--yes"});
    EXPECT_EQ(refused.code, 65);
    EXPECT_NE(refused.err.find("(Added by hand) is not one the imports since"), std::string::npos) << refused.err;
    EXPECT_TRUE(Same(t, s3));

    // Back to the first point by force, cut off between its renames by a directory where
    // MAREAS.$$$ is written: MSCAN.DAT is back, MAREAS.DAT not yet.
    fixtures::MakeDirs(t.Data("MAREAS.$$$"));
    tooltree::ToolResult cut = t.Tool({"undo", "--to", "1", "--force", "--yes"});
    EXPECT_EQ(cut.code, 74) << cut.err;
    EXPECT_TRUE(t.Read("MSCAN.DAT") == s0.mscan);
    EXPECT_TRUE(t.Read("MAREAS.DAT") == s3.mareas);
    ASSERT_TRUE(fixtures::Exists(t.Data("ZORVA.UND")));
    const Files half = Now(t);

    tooltree::ToolResult import = t.Tool({"import", "A", "--yes"});
    EXPECT_EQ(import.code, 65) << import.out << import.err;
    EXPECT_NE(import.err.find("did not finish"), std::string::npos) << import.err;
    {
        harness::Session s(t.ZorvaOptions());
        ASSERT_TRUE(s.WaitFor("did not finish"));
        EXPECT_EQ(s.WaitExit().code, 65);
    }
    EXPECT_TRUE(Same(t, half));
    EXPECT_NE(t.Tool({"undo", "--list"}).out.find("An earlier undo did not finish"), std::string::npos);

    fs::remove(t.Data("MAREAS.$$$"));
    tooltree::ToolResult finish = t.Tool({"undo", "--yes"});
    EXPECT_EQ(finish.code, 0) << finish.err;
    EXPECT_NE(finish.out.find("An earlier undo did not finish"), std::string::npos) << finish.out;
    EXPECT_TRUE(Same(t, s0));
    for (const char* left : {"ZORVA.UND", "MAREAS.$$$", "MSCAN.$$$"})
        EXPECT_FALSE(fixtures::Exists(t.Data(left))) << left;
    EXPECT_FALSE(fixtures::Exists(t.Lock()));

    // The files the force replaced were kept as point 2: nothing is lost, it can be put back.
    ExpectOffers(t, {}, "after the forced undo was finished");
    tooltree::ToolResult nothing = t.Tool({"undo", "--yes"});
    EXPECT_EQ(nothing.code, 0);
    EXPECT_NE(nothing.out.find("Nothing to undo"), std::string::npos) << nothing.out;
    EXPECT_EQ(t.Tool({"undo", "--to", "2", "--force", "--yes"}).code, 0);
    EXPECT_TRUE(Same(t, s3));
}

// Notes made before the wide digest keep FNV-1a digests of the files and of each record
// appended: they still prove their points, next to the points of newer notes.
TEST(RestorePoints, NotesOfTheFirstFormStillProve) {
    auto fnv = [](const uint8_t* bytes, size_t count) {
        uint64_t hash = 14695981039346656037ull;
        for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", (unsigned long long)hash);
        return std::string(text);
    };
    Tree t;
    t.Write();
    const Files s0 = Now(t);
    t.Import("A");
    const Files s1 = Now(t);
    const Bytes mareas = t.Read("MAREAS.BAK"), mscan = t.Read("MSCAN.BAK");
    std::string note = "zorva 1.02 DOS 2026-12-01 10:00:00 process 1\r\nMAREAS " + std::to_string(mareas.size()) + " " +
                       fnv(mareas.data(), mareas.size()) + " MSCAN " + std::to_string(mscan.size()) + " " +
                       fnv(mscan.data(), mscan.size()) + "\r\n";
    const size_t first = mareas.size() / 380, areas = s1.mareas.size() / 380;
    note += "appended " + std::to_string(areas - first) + "\r\n";
    for (size_t k = first; k < areas; ++k) note += fnv(s1.mareas.data() + k * 380, 380) + "\r\n";
    fixtures::WriteText(t.Data("RESTORE/BACKUPS.INF"), note);

    EXPECT_EQ(List(t)["restorePoints"].back()["madeBy"], "zorva 1.02 DOS");
    ExpectOffers(t, {{1, s0}}, "with the note of the first form");
    EXPECT_EQ(t.Tool({"import", "B", "--yes"}).code, 0);
    ExpectOffers(t, {{1, s0}, {2, s1}}, "kept as a generation, before a point of the wide form");
}

// A MAREAS.DAT cut to nothing stops the run with error 100 after the backups are made
// from it; the backups it replaced stay a restore point, and force brings them back.
TEST(RestorePoints, ADamagedMAreasNeverTakesTheOnlyGoodCopy) {
    for (const bool tool : {false, true}) {
        for (const long long size : {0LL, 1LL}) {
            SCOPED_TRACE(std::string(tool ? "zorva-tool import" : "zorva") + ", MAREAS.DAT of " + std::to_string(size));
            Tree t;
            t.Write();
            const Files s0 = Now(t);
            t.Import("A");
            fixtures::Truncate(t.Data("MAREAS.DAT"), size);
            if (tool) {
                EXPECT_NE(t.Tool({"import", "B", "--yes"}).code, 0);
            } else {
                harness::Session s(t.ZorvaOptions());
                EXPECT_EQ(s.WaitExit(60000).code, 100) << s.Dump();
            }
            // The oldest point holds the files before the import, whether the run made its
            // backups from the damaged file (and kept the good pair) or refused before them.
            const nlohmann::json list = List(t);
            ASSERT_FALSE(list["restorePoints"].empty()) << list.dump(2);
            const int oldest = list["restorePoints"].back()["number"];
            EXPECT_EQ(list["restorePoints"].back()["verdict"], "refused");
            tooltree::ToolResult back = t.Tool({"undo", "--to", std::to_string(oldest), "--force", "--yes"});
            EXPECT_EQ(back.code, 0) << back.err;
            EXPECT_TRUE(Same(t, s0));
        }
    }
}

// TGLOCK.1 and ZORVA.UND as second names of a file outside the drive map: each run makes
// its own file under the name and leaves the other file as it was.
TEST(RestorePoints, SecondNamesAreReplacedNotWrittenThrough) {
    struct Case {
        const char* name;
        std::vector<std::string> tool;  // zorva-tool's arguments; empty: zorva's import of group A
        bool importFirst;
        bool journal;  // the name is ZORVA.UND (of a cut-off undo), not TGLOCK.1
    };
    const Case cases[] = {
        {"TGLOCK.1, zorva", {}, false, false},
        {"TGLOCK.1, zorva-tool import", {"import", "A", "--yes"}, false, false},
        {"TGLOCK.1, zorva-tool undo", {"undo", "--yes"}, true, false},
        {"ZORVA.UND of a cut-off undo, zorva-tool undo", {"undo", "--yes"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        t.Write();
        const Files s0 = Now(t);
        if (c.importFirst) t.Import("A");
        const std::string outside = t.dir / "OUTSIDE/precious.txt";
        fixtures::WriteText(outside, "not this program's file\r\n");
        const Bytes precious = fixtures::ReadFile(outside);
        const std::string name = c.journal ? t.Data("ZORVA.UND") : t.Lock();
        ASSERT_EQ(link(outside.c_str(), name.c_str()), 0) << name;
        if (c.tool.empty()) {
            t.Import("A");
        } else {
            tooltree::ToolResult r = t.Tool(c.tool);
            EXPECT_EQ(r.code, 0) << r.out << r.err;
        }
        EXPECT_TRUE(fixtures::ReadFile(outside) == precious) << "written through " << name;
        if (c.importFirst) { EXPECT_TRUE(Same(t, s0)); }
        EXPECT_FALSE(fixtures::Exists(name));
    }
}

}  // namespace
