// zorva-tool check: each fault planted in a sample BBS is found with its severity and
// file; the clean sample, before and after zorva's import, has no error and no warning.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

using fixtures::Bytes;
using tooltree::Tree;

nlohmann::json Check(const Tree& t, int expectedCode) {
    tooltree::ToolResult r = t.Tool({"check", "--json"});
    EXPECT_EQ(r.code, expectedCode) << r.out << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
}

// No error and no warning among the findings.
void ExpectClean(const nlohmann::json& j) {
    ASSERT_TRUE(j.is_object());
    for (const auto& f : j["findings"])
        EXPECT_EQ(f["severity"], "note") << f.dump();
}

fixtures::MArea AreaLike(const fixtures::MArea& first, const std::string& file, int32_t qwk) {
    fixtures::MArea a = first;
    a.name = "Planted " + file;
    a.filename = file;
    a.qwkindex = qwk;
    return a;
}

struct Planted {
    const char* name;
    std::function<void(fixtures::Bbs&)> bbs;  // before the tree is written
    std::function<void(Tree&)> files;         // after
    const char* severity;
    const char* file;  // the end of the finding's file
    const char* text;  // in the finding
};

TEST(ToolCheck, FindsEachPlantedFault) {
    const Planted cases[] = {
        {"a torn area record", nullptr,
         [](Tree& t) { fixtures::Truncate(t.Data("MAREAS.DAT"), 5 * 380 + 100); }, "error", "MAREAS.DAT",
         "partial record of 100 bytes"},
        {"a torn scan record", nullptr,
         [](Tree& t) { fixtures::Truncate(t.Data("MSCAN.DAT"), 36 * 64 + 10); }, "error", "MSCAN.DAT",
         "36 whole scan records of 64 bytes and 10 bytes more"},
        {"more areas than the scan records hold",
         [](fixtures::Bbs& b) {
             b.config.mscanrecsize = 1;
             for (int i = 0; i < 4; ++i) b.mareas.push_back(AreaLike(b.mareas[0], "MORE" + std::to_string(i), 20 + i));
         },
         nullptr, "error", "MAREAS.DAT", "holds 9 areas, more than the area limit of 8"},
        {"no room left",
         [](fixtures::Bbs& b) {
             b.config.mscanrecsize = 1;
             for (int i = 0; i < 3; ++i) b.mareas.push_back(AreaLike(b.mareas[0], "MORE" + std::to_string(i), 20 + i));
         },
         nullptr, "warning", "MAREAS.DAT", "leaves no room"},
        {"a message base file name twice", [](fixtures::Bbs& b) { b.mareas.push_back(AreaLike(b.mareas[0], "general", 30)); },
         nullptr, "warning", "MAREAS.DAT", "area 6 (Planted general) uses the message base file name general of area 1"},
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
             fixtures::WriteFile(t.Data("MAREAS.BAK"), t.Read("MAREAS.DAT"));
             fixtures::WriteFile(t.Data("MSCAN.BAK"), t.Read("MSCAN.DAT"));
             fixtures::WriteFile(t.Lock(), {});
         },
         "warning", "TGLOCK.1", "a stale lock"},
        {"a run cut off before its scan-flag update", nullptr,
         [](Tree& t) {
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
        {"an active node", [](fixtures::Bbs& b) { b.nodeStatuses = {0, 2}; }, nullptr, "note", "NODES.DAT",
         "node 2 is active"},
        {"areas to import", nullptr, nullptr, "note", "FASTECHO.CFG",
         "group A (FidoNet Backbone): 14 FastEcho areas Telegard does not have yet"},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        if (c.bbs) c.bbs(t.bbs);
        t.Write();
        if (c.files) c.files(t);
        const Bytes mareas = t.Read("MAREAS.DAT"), mscan = t.Read("MSCAN.DAT");
        const bool error = std::string(c.severity) == "error";
        nlohmann::json j = Check(t, error ? 1 : 0);
        ASSERT_TRUE(j.is_object());
        bool found = false;
        for (const auto& f : j["findings"]) {
            const std::string file = f["file"], text = f["finding"];
            found = found || (f["severity"] == c.severity && file.ends_with(c.file) &&
                              text.find(c.text) != std::string::npos);
        }
        EXPECT_TRUE(found) << j.dump(2);
        EXPECT_TRUE(t.Read("MAREAS.DAT") == mareas && t.Read("MSCAN.DAT") == mscan) << "check changed a file";
    }
}

TEST(ToolCheck, TheSampleBbsIsCleanBeforeAndAfterAnImport) {
    Tree t;
    t.Write();
    ExpectClean(Check(t, 0));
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

}  // namespace
