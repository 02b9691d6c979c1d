// zorva-tool's areas from other tossers' lists: one BBS's areas written as FASTECHO.CFG and
// as each list, imported both ways, give the same MAREAS.DAT (time stamps aside) and
// MSCAN.DAT; run again, the list's import finds nothing new. Each list holds fewer facts
// than FASTECHO.CFG, so the BBS is first cut to what the list can say.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "fixtures/area_lists.h"
#include "fixtures/writers.h"
#include "import/base_name.h"
#include "platform/dos_path.h"
#include "scenario/tool_tree.h"

namespace {

using fixtures::Bytes;

struct Source {
    fixtures::Bbs bbs;
    fixtures::ZorvaDefaults defaults;
    std::string listName;  // written in FE/ of the list's tree
    std::function<std::string(const std::string& root)> listText;
    std::vector<std::vector<std::string>> selections;  // one import each, in turn
    std::vector<std::string> listOptions;              // for the list's imports
};

void ImportBothWays(const Source& s) {
    tooltree::Tree byFastEcho(s.bbs), byList(s.bbs);
    for (tooltree::Tree* t : {&byFastEcho, &byList}) {
        t->Write();
        fixtures::WriteZorvaDat(t->dir / "PROG", fixtures::ThisBuild(), s.defaults);
    }
    fixtures::WriteText(byList.dir / ("FE/" + s.listName), s.listText(byList.dir.path()));
    const std::string from = "C:\\FE\\" + s.listName;

    int imported = 0;
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<std::string>& selection : s.selections) {
            std::vector<std::string> fe = {"import", "--yes", "--json"}, list = fe;
            fe.insert(fe.end(), selection.begin(), selection.end());
            list.insert(list.end(), selection.begin(), selection.end());
            list.insert(list.end(), {"--from", from});
            list.insert(list.end(), s.listOptions.begin(), s.listOptions.end());
            tooltree::ToolResult a = byFastEcho.Tool(fe), b = byList.Tool(list);
            ASSERT_EQ(a.code, 0) << a.err;
            ASSERT_EQ(b.code, 0) << b.err;
            nlohmann::json ja = nlohmann::json::parse(a.out, nullptr, false), jb = nlohmann::json::parse(b.out, nullptr, false);
            ASSERT_FALSE(ja.is_discarded() || jb.is_discarded()) << a.out << b.out;
            EXPECT_EQ(ja["imported"], jb["imported"]) << selection[0];
            if (round == 0) imported += jb["imported"].get<int>();
            if (round == 1) {
                EXPECT_EQ(jb["imported"], 0) << "run again, the list's import found new areas";
            }
        }
        EXPECT_EQ(fixtures::Hex(fixtures::WithoutStamps(byFastEcho.Read("MAREAS.DAT"))),
                  fixtures::Hex(fixtures::WithoutStamps(byList.Read("MAREAS.DAT"))))
            << "round " << round + 1;
        EXPECT_EQ(fixtures::Hex(byFastEcho.Read("MSCAN.DAT")), fixtures::Hex(byList.Read("MSCAN.DAT"))) << "round " << round + 1;
    }
    EXPECT_GE(imported, 5) << "too few areas to prove anything";
}

// The sample's echomail areas only, none wanting an address (AKA 1 both ways).
fixtures::Bbs EchomailWithoutAddresses() {
    fixtures::Bbs bbs = fixtures::SampleBbs();
    std::vector<fixtures::FeArea> kept;
    for (fixtures::FeArea a : bbs.fastecho.areas) {
        if (a.areaType == 1) continue;
        a.addressIndex = 31;
        kept.push_back(a);
    }
    bbs.fastecho.areas = kept;
    return bbs;
}

// A fixed AKA, so that only the records' other fields and the scan bits are compared.
fixtures::ZorvaDefaults FixedAka(uint8_t importAreaTag) {
    fixtures::ZorvaDefaults d = fixtures::SampleDefaults();
    d.defaultAka = 2;
    d.importAreaTag = importAreaTag;
    return d;
}

// The sample's areas whose paths DOS can open as written: a fidoconfig names host paths,
// a host name DOS cannot open reaches Telegard by the alias the emulator shows, and the
// tosser makes a base's files by adding an extension to the whole base name.
fixtures::Bbs WithDosPathsOnly() {
    fixtures::Bbs bbs = fixtures::SampleBbs();
    std::vector<fixtures::FeArea> kept;
    for (const fixtures::FeArea& a : bbs.fastecho.areas) {
        bool dos = true;
        for (size_t at = 3; at < a.path.size();) {
            const size_t end = std::min(a.path.find('\\', at), a.path.size());
            const std::string name = a.path.substr(at, end - at);
            dos = dos && IsDosName(name) && (end < a.path.size() || name.find('.') == std::string::npos);
            at = end + 1;
        }
        if (dos) kept.push_back(a);
    }
    bbs.fastecho.areas = kept;
    return bbs;
}

TEST(ToolLists, FidoconfigImportsAsFastEchoDoes) {
    Source s;
    s.bbs = WithDosPathsOnly();
    s.defaults = FixedAka(0);
    s.listName = "config";
    const fixtures::FastEchoFile fe = s.bbs.fastecho;
    s.listText = [fe](const std::string& root) {
        return fixtures::FidoconfigText(fe, [&](const std::string& dos) {
            std::string host = root + "/" + dos.substr(3);
            for (char& c : host) c = c == '\\' ? '/' : c;
            return host;
        });
    };
    s.selections = {{"A"}, {"b"}, {"C"}};
    ImportBothWays(s);
}

TEST(ToolLists, AreasBbsImportsAsFastEchoDoes) {
    Source s;
    s.bbs = EchomailWithoutAddresses();
    s.defaults = FixedAka(1);  // AREAS.BBS names no description: the tag is the name
    s.listName = "AREAS.BBS";
    const fixtures::FastEchoFile fe = s.bbs.fastecho;
    s.listText = [fe](const std::string&) { return fixtures::AreasBbsText(fe); };
    s.selections = {{"all"}};
    ImportBothWays(s);
}

TEST(ToolLists, NaListImportsAsFastEchoDoes) {
    Source s;
    s.bbs = EchomailWithoutAddresses();
    // What the .NA import makes of each tag: a JAM base in C:\FE\NA\ named from the tag,
    // free of the names in use.
    std::set<std::string> taken;
    for (const fixtures::MArea& m : s.bbs.mareas) {
        std::string upper = m.filename;
        for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        taken.insert(upper);
    }
    for (fixtures::FeArea& a : s.bbs.fastecho.areas) {
        std::string name = BaseNameForTag(a.tag, [&](const std::string& n) { return taken.count(n) != 0; });
        taken.insert(name);
        a.path = "C:\\FE\\NA\\" + name;
        a.format = 3;
        if (a.areaType > 1) a.areaType = 0;
    }
    s.defaults = FixedAka(0);
    s.listName = "ECHOLIST.NA";
    const fixtures::FastEchoFile fe = s.bbs.fastecho;
    s.listText = [fe](const std::string&) { return fixtures::NaListText(fe); };
    s.selections = {{"all"}};
    s.listOptions = {"--base-dir", "C:\\FE\\NA", "--base-format", "jam"};
    ImportBothWays(s);
}

}  // namespace

namespace {

// The command line's errors and the kind found, each on a list in FE/ of the sample BBS.
TEST(ToolLists, SaysWhatItReadsAndRefusesWhatDoesNotFit) {
    tooltree::Tree t;
    t.Write();
    fixtures::WriteText(t.dir / "FE/AREAS.BBS", fixtures::AreasBbsText(t.bbs.fastecho));
    fixtures::WriteText(t.dir / "FE/ECHO.NA", fixtures::NaListText(t.bbs.fastecho));
    // A list is only read: one without write permission is read as any other.
    fixtures::WriteText(t.dir / "FE/RO.BBS", fixtures::AreasBbsText(t.bbs.fastecho));
    ASSERT_EQ(chmod((t.dir / "FE/RO.BBS").c_str(), 0444), 0);
    fixtures::WriteText(t.dir / "FE/broken.cfg", "EchoArea GOOD " + t.dir.path() + "/FE/MSGS/GOOD -b Jam -g A\n"
                                                  "include /nowhere/areas\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // a part of standard error
    };
    const Case cases[] = {
        {{"plan", "all", "--from", "C:\\FE\\AREAS.BBS"}, 0,
         "reading C:\\FE\\AREAS.BBS (" + t.dir.path() + "/FE/AREAS.BBS) as areas-bbs (line 3 begins with a message base path)"},
        {{"plan", "A", "--from", "C:\\FE\\AREAS.BBS"}, 64, "has no groups: give all, or --tag PATTERN"},
        {{"plan", "all", "--from", "C:\\FE\\RO.BBS"}, 0, "reading C:\\FE\\RO.BBS"},
        // Each --tag takes one pattern: the word after it is GROUP again.
        {{"plan", "--tag", "FN_*", "A", "--from", "C:\\FE\\AREAS.BBS"}, 64, "has no groups"},
        {{"plan", "--tag", "FN_*", "--from", t.dir.path() + "/FE/AREAS.BBS", "--from-format", "areas-bbs"}, 0, ""},
        {{"plan", "all", "--from", "C:\\FE\\ECHO.NA"}, 64, "give --base-dir DOSDIR and --base-format jam|squish"},
        {{"plan", "all", "--from", "C:\\FE\\AREAS.BBS", "--base-dir", "C:\\X"}, 64, "--base-dir and --base-format are for .NA lists"},
        {{"plan", "all", "--from", "C:\\FE\\NOWHERE"}, 66, "--from C:\\FE\\NOWHERE not found (host path " + t.dir.path() + "/FE/NOWHERE)"},
        {{"plan", "all", "--from", "/nowhere/AREAS.BBS"}, 66,
         "--from /nowhere/AREAS.BBS not found (host path /nowhere/AREAS.BBS)"},
        {{"plan", "Z", "--from", "C:\\FE\\broken.cfg"}, 64, "no area of C:\\FE\\broken.cfg"},
        {{"plan", "a", "--from", "C:\\FE\\broken.cfg"}, 0, "includes /nowhere/areas, which cannot be read"},
        {{"import", "a", "--yes", "--from", "C:\\FE\\broken.cfg"}, 65, "1 line it cannot read (above): nothing imported"},
        {{"plan"}, 64, "give GROUP (a group, or all), or --tag PATTERN"},
    };
    for (const Case& c : cases) {
        tooltree::ToolResult r = t.Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.err << "\n" << r.err;
    }
    EXPECT_EQ(fixtures::Hex(t.Read("MAREAS.DAT")), fixtures::Hex(fixtures::MAreasBytes(t.bbs.mareas))) << "a refusal changed MAREAS.DAT";
}

// The address an area of a fidoconfig wants picks the AKA with that very address before
// the first of its zone.
TEST(ToolLists, FidoconfigAddressPicksTheVeryAka) {
    tooltree::Tree t;
    t.Write();
    std::string text;
    for (size_t n = 0; n < t.bbs.network.aka.size(); ++n) {
        const fixtures::Aka& a = t.bbs.network.aka[n];
        if (a.zone == 0) continue;
        std::string address = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) +
                              (a.point != 0 ? "." + std::to_string(a.point) : "");
        text += "EchoArea AKA" + std::to_string(n + 1) + " " + t.dir.path() + "/FE/MSGS/AKA" + std::to_string(n + 1) +
                " -b Jam -a " + address + "\n";
    }
    fixtures::WriteText(t.dir / "FE/config", text);
    tooltree::ToolResult r = t.Tool({"plan", "all", "--json", "--from", "C:\\FE\\config"});
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_FALSE(j["areas"].empty());
    for (const nlohmann::json& a : j["areas"]) {
        ASSERT_EQ(a["outcome"], "import") << a.dump();
        EXPECT_EQ("AKA" + std::to_string(a["record"]["akanum"].get<int>()), a["tag"].get<std::string>()) << a.dump();
    }
}

}  // namespace

namespace {

// check compares Telegard's areas with the list both ways: the list's areas plan would
// import, and each Telegard area whose base the list does not name.
TEST(ToolLists, CheckComparesBothWays) {
    tooltree::Tree t;
    t.Write();
    fixtures::WriteText(t.dir / "FE/AREAS.BBS", fixtures::AreasBbsText(t.bbs.fastecho));
    tooltree::ToolResult plan = t.Tool({"plan", "all", "--json", "--from", "C:\\FE\\AREAS.BBS"});
    ASSERT_EQ(plan.code, 0) << plan.err;
    const int imported = nlohmann::json::parse(plan.out)["imported"].get<int>();
    ASSERT_GT(imported, 0);

    tooltree::ToolResult check = t.Tool({"check", "--json", "--from", "C:\\FE\\AREAS.BBS"});
    ASSERT_EQ(check.code, 0) << check.err << check.out;
    nlohmann::json j = nlohmann::json::parse(check.out);
    std::set<std::string> notCarried;
    bool lacking = false;
    for (const nlohmann::json& f : j["findings"]) {
        const std::string text = f["finding"];
        if (text == std::to_string(imported) + " areas of the list Telegard does not have yet") lacking = true;
        if (text.find("is in no area of C:\\FE\\AREAS.BBS") != std::string::npos) notCarried.insert(text.substr(0, text.find(" (")));
    }
    EXPECT_TRUE(lacking) << check.out;
    // Every Telegard area whose base no echomail area of the list names, and no other.
    std::set<std::string> expected;
    for (size_t k = 0; k < t.bbs.mareas.size(); ++k) {
        const fixtures::MArea& m = t.bbs.mareas[k];
        bool named = false;
        for (const fixtures::FeArea& a : t.bbs.fastecho.areas) {
            std::string upper = a.path, mine = m.msgpath + m.filename;
            for (char* text : {upper.data(), mine.data()})
                for (char* p = text; *p; ++p) *p = char(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
            // Hudson boards (format 0) name no path in AREAS.BBS.
            named = named || (a.areaType == 0 && a.format != 0 && upper.rfind(mine, 0) == 0);
        }
        if (!named) expected.insert("area " + std::to_string(k + 1));
    }
    EXPECT_EQ(notCarried, expected) << check.out;
}

// An area of the list whose base no DOS path can be given for may be the very base of a
// Telegard area made by hand: check does not call such an area, named as the list's one,
// no longer carried; an area the list does not have at all still is.
TEST(ToolLists, CheckDoesNotCallAnUnplacedBaseGone) {
    tooltree::Tree t;
    fixtures::MArea lost;
    lost.name = "LOST.AREA";
    lost.msgpath = "D:\\ELSEWHERE\\";
    lost.filename = "LOST";
    fixtures::MArea gone = lost;
    gone.name = "GONE.AREA";
    gone.filename = "GONE";
    t.bbs.mareas.push_back(lost);
    t.bbs.mareas.push_back(gone);
    t.Write();
    fixtures::WriteText(t.dir / "FE/config", "EchoArea LOST.AREA /nowhere/lost -b Jam\n"
                                             "EchoArea HERE " + t.dir.path() + "/FE/MSGS/HERE -b Jam\n");
    tooltree::ToolResult check = t.Tool({"check", "--json", "--from", "C:\\FE\\config"});
    ASSERT_EQ(check.code, 0) << check.err << check.out;
    bool lostNoted = false, goneNoted = false;
    const nlohmann::json j = nlohmann::json::parse(check.out);
    for (const nlohmann::json& f : j["findings"]) {
        const std::string text = f["finding"];
        lostNoted = lostNoted || text.find("(LOST.AREA): its message base") != std::string::npos;
        goneNoted = goneNoted || text.find("(GONE.AREA): its message base") != std::string::npos;
    }
    EXPECT_FALSE(lostNoted) << check.out;
    EXPECT_TRUE(goneNoted) << check.out;
}

}  // namespace
