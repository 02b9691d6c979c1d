// zorva-tool's areas from other tossers' lists: one BBS's areas written as FASTECHO.CFG and
// as each list, imported both ways, give the same MAREAS.DAT (time stamps aside) and
// MSCAN.DAT; run again, the list's import finds nothing new. Each list holds fewer facts
// than FASTECHO.CFG, so the BBS is first cut to what the list can say.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "common/letters.h"
#include "fixtures/area_lists.h"
#include "fixtures/writers.h"
#include "harness/pty_screen.h"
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
            nlohmann::json ja = nlohmann::json::parse(a.out, nullptr, false),
                           jb = nlohmann::json::parse(b.out, nullptr, false);
            ASSERT_FALSE(ja.is_discarded() || jb.is_discarded()) << a.out << b.out;
            EXPECT_EQ(ja["imported"], jb["imported"]) << selection[0];
            if (round == 0) imported += jb["imported"].get<int>();
            if (round == 1) { EXPECT_EQ(jb["imported"], 0) << "run again, the list's import found new areas"; }
        }
        EXPECT_EQ(fixtures::Hex(fixtures::WithoutStamps(byFastEcho.Read("MAREAS.DAT"))),
                  fixtures::Hex(fixtures::WithoutStamps(byList.Read("MAREAS.DAT"))))
            << "round " << round + 1;
        EXPECT_EQ(fixtures::Hex(byFastEcho.Read("MSCAN.DAT")), fixtures::Hex(byList.Read("MSCAN.DAT")))
            << "round " << round + 1;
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
    fixtures::WriteText(t.dir / "FE/broken.cfg", "EchoArea GOOD " + t.dir.path() +
                                                     "/FE/MSGS/GOOD -b Jam -g A\n"
                                                     "include /nowhere/areas\n");
    // Lists of no kind zorva-tool reads, and one of a kind read as another.
    fixtures::WriteText(t.dir / "FE/TIMED.CFG",
                        "; Generated by CrashExport 1.7\n\n"
                        "EchoArea \"Soptunnan\" R20_TRASHCAN /var/spool/ftn/msg/R20_TRASHCAN -P2:200/108.7 -J\n");
    std::string withNul = fixtures::AreasBbsText(t.bbs.fastecho);
    withNul.insert(withNul.size() / 2, 1, '\0');
    fixtures::WriteText(t.dir / "FE/NULBYTE.BBS", withNul);
    fixtures::WriteText(t.dir / "FE/EMPTY.NA", "; nothing yet\n");
    const std::string choices =
        "if it is one, say which with --from-format (fastecho, areas-bbs, na, fidoconfig, crashmail)";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // a part of standard error
    };
    const Case cases[] = {
        {{"plan", "all", "--from", "C:\\FE\\AREAS.BBS"},
         0,
         "reading C:\\FE\\AREAS.BBS (" + t.dir.path() +
             "/FE/AREAS.BBS) as areas-bbs (line 3 begins with a message base path)"},
        {{"plan", "A", "--from", "C:\\FE\\AREAS.BBS"}, 64, "has no groups: give all, or --tag PATTERN"},
        {{"plan", "all", "--from", "C:\\FE\\RO.BBS"}, 0, "reading C:\\FE\\RO.BBS"},
        // Each --tag takes one pattern: the word after it is GROUP again.
        {{"plan", "--tag", "FN_*", "A", "--from", "C:\\FE\\AREAS.BBS"}, 64, "has no groups"},
        {{"plan", "--tag", "FN_*", "--from", t.dir.path() + "/FE/AREAS.BBS", "--from-format", "areas-bbs"}, 0, ""},
        {{"plan", "all", "--from", "C:\\FE\\ECHO.NA"}, 64, "give --base-dir DOSDIR and --base-format jam|squish"},
        {{"plan", "all", "--from", "C:\\FE\\AREAS.BBS", "--base-dir", "C:\\X"},
         64,
         "--base-dir and --base-format are for .NA lists"},
        {{"plan", "all", "--from", "C:\\FE\\NOWHERE"},
         66,
         "--from C:\\FE\\NOWHERE not found (host path " + t.dir.path() + "/FE/NOWHERE)"},
        {{"plan", "all", "--from", "/nowhere/AREAS.BBS"},
         66,
         "--from /nowhere/AREAS.BBS not found (host path /nowhere/AREAS.BBS)"},
        {{"plan", "Z", "--from", "C:\\FE\\broken.cfg"}, 64, "no area of C:\\FE\\broken.cfg"},
        {{"plan", "a", "--from", "C:\\FE\\broken.cfg"}, 0, "includes /nowhere/areas, which cannot be read"},
        {{"import", "a", "--yes", "--from", "C:\\FE\\broken.cfg"},
         65,
         "1 line it cannot read (above): nothing imported"},
        {{"plan"}, 64, "give GROUP (a group, or all), or --tag PATTERN"},
        {{"plan", "all", "--from", "C:\\FE\\TIMED.CFG"},
         65,
         "C:\\FE\\TIMED.CFG (" + t.dir.path() +
             "/FE/TIMED.CFG) is none of the lists zorva-tool reads: line 3 is a timEd area line (a description in "
             "quotes before the tag); " +
             choices},
        {{"import", "all", "--yes", "--from", "C:\\FE\\NULBYTE.BBS"},
         65,
         "C:\\FE\\NULBYTE.BBS (" + t.dir.path() +
             "/FE/NULBYTE.BBS) is none of the lists zorva-tool reads: it holds a NUL byte (at byte " +
             std::to_string(withNul.size() / 2) + ") but does not begin as FASTECHO.CFG does; " + choices},
        {{"check", "--from", "C:\\FE\\EMPTY.NA"},
         1,
         "EMPTY.NA) is none of the lists zorva-tool reads: it holds no area line"},
        {{"plan", "all", "--from", "C:\\FE\\NULBYTE.BBS", "--from-format", "areas-bbs"},
         0,
         "holds control characters: not a line of text"},
        {{"import", "all", "--yes", "--from", "C:\\FE\\AREAS.BBS", "--from-format", "crashmail"},
         65,
         "lines it cannot read (above): nothing imported"},
        {{"import", "all", "--yes", "--from", "C:\\FE\\broken.cfg", "--from-format", "crashmail"},
         65,
         "broken.cfg:1: begins with a word that is no crashmail keyword"},
    };
    for (const Case& c : cases) {
        tooltree::ToolResult r = t.Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.err << "\n" << r.err;
    }
    EXPECT_EQ(fixtures::Hex(t.Read("MAREAS.DAT")), fixtures::Hex(fixtures::MAreasBytes(t.bbs.mareas)))
        << "a refusal changed MAREAS.DAT";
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
        if (text.find("is in no area of C:\\FE\\AREAS.BBS") != std::string::npos)
            notCarried.insert(text.substr(0, text.find(" (")));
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
    fixtures::WriteText(t.dir / "FE/config",
                        "EchoArea LOST.AREA /nowhere/lost -b Jam\n"
                        "EchoArea HERE " +
                            t.dir.path() + "/FE/MSGS/HERE -b Jam\n");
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

namespace {

// What crashmail's own reader takes of a crashmail.prefs: crashexport writes the areas it
// reads as a GoldED list, "AREADEF TAG "description" GROUP TYPE FORMAT PATH AKA (...)".
struct CrashmailArea {
    std::string description, group, type, format, path, aka;
};

std::map<std::string, CrashmailArea> CrashexportAreas(const std::string& prefs, const std::string& out,
                                                      const std::string& groups = "") {
    const std::string command = "crashexport '" + prefs + "' '" + out + "' GOLDED" +
                                (groups.empty() ? "" : " GROUP " + groups) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const fixtures::Bytes bytes = fixtures::ReadFile(out);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::map<std::string, CrashmailArea> areas;
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("AREADEF ", 0) != 0) continue;
        std::istringstream words(line.substr(8));
        std::string tag;
        CrashmailArea a;
        words >> tag >> std::quoted(a.description) >> a.group >> a.type >> a.format >> a.path >> a.aka;
        areas[tag] = a;
    }
    return areas;
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return text;
}

// A crashmail.prefs of the sample BBS's tosser, node and password lines among its areas,
// read by zorva-tool and by crashmail's own crashexport: the same areas with the same
// tags, descriptions, groups, AKAs, formats and bases; what crashmail never tosses into
// (BAD, the DEFAULT templates, unconfirmed and passthrough areas) not taken, each with
// its reason; and no word of a node, password, packer or route line in any output.
TEST(ToolLists, CrashmailPrefsAsCrashmailReadsIt) {
    tooltree::Tree t;
    t.Write();
    std::vector<std::pair<std::string, int>> akas;  // address, Telegard AKA number
    for (size_t n = 0; n < t.bbs.network.aka.size() && akas.size() < 3; ++n) {
        const fixtures::Aka& a = t.bbs.network.aka[n];
        if (a.zone == 0) continue;
        std::string address = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) +
                              "." + std::to_string(a.point);
        bool seen = false;
        for (const auto& known : akas) seen = seen || known.first == address;
        if (!seen) akas.emplace_back(address, int(n + 1));
    }
    ASSERT_EQ(akas.size(), 3u);
    const std::string base = t.dir.path() + "/FE/CMJAM/";
    const std::string prefs = t.dir.path() + "/FE/crashmail.prefs";
    const std::string& aka1 = akas[0].first;
    fixtures::WriteText(prefs,
                        "; crashmail.prefs of the sample BBS\n"
                        "SYSOP \"Joe Sysop\"\n"
                        "INBOUND \"/var/spool/ftn/inb\"\n"
                        "GROUPNAME A \"Molia\"\n"
                        "PACKER \"ZIP\" \"/usr/bin/zip -j %a %f\" \"/usr/bin/unzip -j %a\" \"PK\"\n"
                        "AKA " +
                            aka1 + "\nDOMAIN \"FidoNet\"\nAKA " + akas[1].first + "\nAKA " + akas[2].first +
                            "\n"
                            "NODE 9:999/1.0 \"ZIP\" \"s3cretpw\" PACKNETMAIL AUTOADD\n"
                            "AREAFIXINFO \"afixpw\" \"AB\" \"\" \"\"\n"
                            "REMOTESYSOP \"Remote Person\"\n"
                            "ROUTE \"*:*/*.*\" \"9:999/1.0\" " +
                            aka1 +
                            "\n"
                            "NETMAIL \"NETMAIL\" " +
                            aka1 + " JAM \"" + base +
                            "NETMAIL\"\n"
                            "IMPORT 9:999/1.0\n"
                            "AREA \"BAD\" " +
                            aka1 + " JAM \"" + base +
                            "BAD\"\n"
                            "AREA \"DEFAULT_A\" " +
                            aka1 + " JAM \"" + base +
                            "%8\"\n"
                            "GROUP A\n"
                            "AREA \"R20_INTRESSE\" " +
                            akas[1].first + " JAM \"" + base +
                            "R20INT\"\n"
                            "EXPORT %9:999/1.0\n"
                            "DESCRIPTION \"Intresseklubben\"\n"
                            "GROUP A\n"
                            "AREA \"R20_TRASHCAN\" " +
                            akas[2].first + " JAM \"" + base +
                            "R20TRASH\"\n"
                            "EXPORT %9:999/1.0\n"
                            "DESCRIPTION \"Soptunnan\"\n"
                            "GROUP A\n"
                            "AREA \"R20_OLDMSG\" " +
                            aka1 + " MSG \"" + t.dir.path() +
                            "/FE/CMMSG/old\"\n"
                            "GROUP B\n"
                            "AREA \"R20_PASS\" " +
                            aka1 +
                            "\n"
                            "GROUP A\n"
                            "LOCALAREA \"LOCAL\" " +
                            aka1 + " JAM \"" + base +
                            "LOCAL\"\n"
                            "DESCRIPTION \"Our own\"\n"
                            "AREA \"R20_NEW\" " +
                            aka1 + " JAM \"" + base +
                            "R20NEW\"\n"
                            "GROUP A\n"
                            "UNCONFIRMED\n"
                            "AREA \"R20_SYSOP\" " +
                            akas[1].first + " JAM \"" + base +
                            "R20SYSOP\"\n"
                            "GROUP B\n");
    // Not taken although crashmail knows them, each for its reason.
    const std::map<std::string, std::string> notTaken = {
        {"BAD", "crashmail's area for bad messages is not imported"},
        {"DEFAULT_A", "crashmail's template for new areas is not imported"},
        {"R20_OLDMSG", "format *.MSG is not imported"},
        {"R20_PASS", "format passthrough is not imported"},
        {"LOCAL", "area type local is not imported"},
        {"R20_NEW", "unconfirmed: crashmail takes it as not there"},
    };

    const std::map<std::string, CrashmailArea> oracle = CrashexportAreas(prefs, t.dir.path() + "/golded.cfg");
    tooltree::ToolResult plan = t.Tool({"plan", "all", "--json", "--from", prefs});
    ASSERT_EQ(plan.code, 0) << plan.err;
    EXPECT_NE(plan.err.find("as crashmail (line 6 is a crashmail AKA line)"), std::string::npos) << plan.err;
    const nlohmann::json j = nlohmann::json::parse(plan.out);
    std::set<std::string> taken;
    for (const nlohmann::json& a : j["areas"]) {
        const std::string tag = a["tag"];
        auto reason = notTaken.find(tag);
        if (reason != notTaken.end()) {
            EXPECT_EQ(a["outcome"], "notTaken") << tag;
            EXPECT_EQ(a["reason"], reason->second) << tag;
            continue;
        }
        ASSERT_EQ(a["outcome"], "import") << a.dump();
        ASSERT_TRUE(oracle.count(tag)) << tag << " is no area crashmail takes";
        const CrashmailArea& c = oracle.at(tag);
        EXPECT_TRUE(c.format == "JAM" && (c.type == "ECHO" || c.type == "NET")) << tag;
        const nlohmann::json& r = a["record"];
        EXPECT_EQ(r["name"], c.description.empty() ? tag : c.description) << tag;
        EXPECT_EQ(a["group"].is_null() ? std::string("0") : a["group"].get<std::string>(), c.group) << tag;
        EXPECT_EQ(r["areatype"], c.type == "NET" ? 2 : 3) << tag;
        std::string dos = c.path.substr(t.dir.path().size() + 1);
        for (char& ch : dos) ch = ch == '/' ? '\\' : ch;
        EXPECT_EQ(Upper(r["msgpath"].get<std::string>() + r["filename"].get<std::string>()), Upper("C:\\" + dos))
            << tag;
        int akanum = 0;
        for (const auto& known : akas) akanum = known.first == c.aka ? known.second : akanum;
        EXPECT_EQ(r["akanum"], akanum) << tag;
        taken.insert(tag);
    }
    // Every area crashmail tosses into is there: taken, or not taken for its reason.
    for (const auto& [tag, c] : oracle) EXPECT_TRUE(taken.count(tag) || notTaken.count(tag)) << tag;
    EXPECT_EQ(taken, (std::set<std::string>{"NETMAIL", "R20_INTRESSE", "R20_TRASHCAN", "R20_SYSOP"}));

    // GROUP chooses as crashexport's GROUP does.
    const std::map<std::string, CrashmailArea> groupA = CrashexportAreas(prefs, t.dir.path() + "/golded.a", "A");
    tooltree::ToolResult planA = t.Tool({"plan", "A", "--json", "--from", prefs});
    ASSERT_EQ(planA.code, 0) << planA.err;
    std::set<std::string> chosen, expected;
    const nlohmann::json jA = nlohmann::json::parse(planA.out);
    for (const nlohmann::json& a : jA["areas"]) {
        if (a["outcome"] == "import") chosen.insert(a["tag"].get<std::string>());
    }
    for (const auto& [tag, c] : groupA) expected.insert(tag);
    EXPECT_EQ(chosen, expected) << planA.out;

    // The tosser's secrets appear in no output of any command, nor when the file is said to
    // be a list of another kind.
    tooltree::ToolResult asNa = t.Tool(
        {"plan", "all", "--from", prefs, "--from-format", "na", "--base-dir", "C:\\FE\\NA", "--base-format", "jam"});
    EXPECT_EQ(asNa.code, 65) << asNa.err;
    EXPECT_NE(
        asNa.err.find("is a crashmail (line 6 is a crashmail AKA line), not read as na: give --from-format crashmail"),
        std::string::npos)
        << asNa.err;
    // Read as a fidoconfig, its lines that begin with no fidoconfig keyword are reported
    // (never their words) and the import refuses, as hpt refuses such a configuration.
    tooltree::ToolResult asFido = t.Tool({"plan", "all", "--from", prefs, "--from-format", "fidoconfig"});
    tooltree::ToolResult checkAsFido = t.Tool({"check", "--json", "--from", prefs, "--from-format", "fidoconfig"});
    tooltree::ToolResult importAsFido =
        t.Tool({"import", "all", "--yes", "--from", prefs, "--from-format", "fidoconfig"});
    for (int line : {1, 10, 14}) {  // "; comment", NODE, NETMAIL
        const std::string reported =
            "crashmail.prefs:" + std::to_string(line) + ": begins with a word that is no fidoconfig keyword";
        EXPECT_NE(asFido.err.find(reported), std::string::npos) << asFido.err;
        EXPECT_NE(importAsFido.err.find(reported), std::string::npos) << importAsFido.err;
    }
    EXPECT_EQ(importAsFido.code, 65) << importAsFido.err;
    EXPECT_EQ(checkAsFido.code, 1) << checkAsFido.out;
    EXPECT_NE(checkAsFido.out.find("begins with a word that is no fidoconfig keyword"), std::string::npos)
        << checkAsFido.out;
    std::vector<tooltree::ToolResult> runs = {plan,
                                              planA,
                                              asNa,
                                              asFido,
                                              checkAsFido,
                                              importAsFido,
                                              t.Tool({"plan", "all", "--wide", "--from", prefs}),
                                              t.Tool({"plan", "all", "--from", prefs, "--from-format", "areas-bbs"}),
                                              t.Tool({"check", "--json", "--from", prefs}),
                                              t.Tool({"check", "--from", prefs}),
                                              t.Tool({"import", "all", "--yes", "--json", "--from", prefs})};
    ASSERT_EQ(runs.back().code, 0) << runs.back().err;
    EXPECT_EQ(nlohmann::json::parse(runs.back().out)["imported"], 4);
    runs.push_back(t.Tool({"dump", t.Data("MAREAS.DAT")}));
    for (const tooltree::ToolResult& r : runs) {
        for (const char* secret :
             {"s3cretpw", "afixpw", "9:999", "Remote Person", "Molia", "/usr/bin/zip", "/var/spool"}) {
            EXPECT_EQ(r.out.find(secret), std::string::npos) << secret << " in\n" << r.out;
            EXPECT_EQ(r.err.find(secret), std::string::npos) << secret << " in\n" << r.err;
        }
    }
    const fixtures::Bytes mareas = t.Read("MAREAS.DAT");
    const std::string bytes(mareas.begin(), mareas.end());
    EXPECT_EQ(bytes.find("s3cretpw"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(t.Tool({"import", "all", "--yes", "--json", "--from", prefs}).out)["imported"], 0)
        << "run again, the import found new areas";
}

}  // namespace

namespace {

// A message base DOS takes for a device (CON.JHR is the console) is not imported from
// any list: plan and import name it with their reason, in rows and in JSON, check warns
// of it, and the areas around it are imported as ever.
TEST(ToolLists, ADeviceNameIsNoMessageBaseFromAnyList) {
    tooltree::Tree t;
    auto area = [](const std::string& tag, const std::string& path) {
        fixtures::FeArea a;
        a.tag = tag;
        a.path = path;
        a.format = 3;
        a.addressIndex = 31;
        a.description = tag + " area";
        return a;
    };
    t.bbs.fastecho.areas = {area("FIRST", "C:\\MB\\FIRST"),   area("CON", "C:\\MB\\CON"),
                            area("NUL", "C:\\MB\\nul"),       area("LPT3", "C:\\MB\\Lpt3"),
                            area("CLOCK$", "C:\\MB\\clock$"), area("LAST", "C:\\MB\\LAST")};
    t.Write();
    const fixtures::FastEchoFile& fe = t.bbs.fastecho;
    const std::string root = t.dir.path();
    fixtures::WriteText(t.dir / "FE/AREAS.BBS", fixtures::AreasBbsText(fe));
    fixtures::WriteText(t.dir / "FE/ECHO.NA", fixtures::NaListText(fe));
    fixtures::WriteText(t.dir / "FE/config", fixtures::FidoconfigText(fe, [&](const std::string& dos) {
                            std::string host = root + "/" + dos.substr(3);
                            for (char& c : host) c = c == '\\' ? '/' : c;
                            return host;
                        }));
    struct Case {
        std::vector<std::string> from;
        std::set<std::string> devices;  // the tags refused
    };
    const std::set<std::string> all = {"CON", "NUL", "LPT3", "CLOCK$"};
    const Case cases[] = {
        {{}, all},
        {{"--from", "C:\\FE\\AREAS.BBS"}, all},
        {{"--from", "C:\\FE\\config"}, all},
        // A .NA list's bases are named from the tags: CLOCK$ gives CLOCK, no device.
        {{"--from", "C:\\FE\\ECHO.NA", "--base-dir", "C:\\MB", "--base-format", "jam"}, {"CON", "NUL", "LPT3"}},
    };
    for (const Case& c : cases) {
        const std::string source = c.from.empty() ? "FASTECHO.CFG" : c.from[1];
        std::vector<std::string> plan = {"plan", "all", "--json"}, rows = {"plan", "all"}, check = {"check", "--json"};
        for (std::vector<std::string>* args : {&plan, &rows, &check})
            args->insert(args->end(), c.from.begin(), c.from.end());
        const tooltree::ToolResult p = t.Tool(plan);
        ASSERT_EQ(p.code, 0) << source << "\n" << p.err;
        const nlohmann::json j = nlohmann::json::parse(p.out);
        std::set<std::string> refused;
        for (const nlohmann::json& a : j["areas"]) {
            const std::string tag = a["tag"];
            if (a["outcome"] != "deviceName") {
                EXPECT_EQ(a["outcome"], "import") << source << " " << a.dump();
                continue;
            }
            refused.insert(tag);
            const std::string reason = a["reason"];
            EXPECT_NE(reason.find(" is a DOS device: DOS would open the device for its files"), std::string::npos)
                << source << " " << reason;
            EXPECT_EQ(UpperCaseText(reason.substr(0, reason.find(" is a DOS"))),
                      "MESSAGE BASE NAME " + std::string(tag == "CLOCK$" ? "CLOCK$" : tag))
                << source;
        }
        EXPECT_EQ(refused, c.devices) << source;
        EXPECT_EQ(j["imported"], 6 - int(c.devices.size())) << source;

        const tooltree::ToolResult r = t.Tool(rows);
        EXPECT_NE(r.out.find("DOS device    message base name "), std::string::npos) << source << "\n" << r.out;

        // check warns of the same areas and counts what the import takes, given the
        // import's own options; for a .NA list also without --base-format, and without
        // --base-dir too (the bases' names depend on neither their format nor their
        // directory).
        std::vector<std::vector<std::string>> checks = {check};
        if (c.from.size() == 6) {
            checks.push_back(check);
            checks[1].resize(checks[1].size() - 2);
            checks.push_back(checks[1]);
            checks[2].resize(checks[2].size() - 2);
        }
        for (const std::vector<std::string>& args : checks) {
            const tooltree::ToolResult k = t.Tool(args);
            EXPECT_EQ(k.code, 0) << source << "\n" << k.err;
            std::set<std::string> warned;
            std::vector<std::string> counts;
            const nlohmann::json findings = nlohmann::json::parse(k.out)["findings"];
            for (const nlohmann::json& f : findings) {
                const std::string text = f["finding"];
                if (text.find("is a DOS device name, so DOS would open the device") != std::string::npos)
                    warned.insert(text.substr(5, text.find(':') - 5));  // "area CON: its message base ..."
                if (text.find("Telegard does not have yet") != std::string::npos) counts.push_back(text);
            }
            EXPECT_EQ(warned, c.devices) << source << " " << args.size() << "\n" << k.out;
            if (c.from.empty()) continue;
            EXPECT_EQ(counts, std::vector<std::string>{std::to_string(6 - c.devices.size()) +
                                                       " areas of the list Telegard does not have yet"})
                << source << " " << args.size() << "\n"
                << k.out;
        }
    }
    // --base-dir and --base-format are a .NA list's: check refuses them for any other
    // source, as plan does.
    for (const std::vector<std::string>& from :
         {std::vector<std::string>{}, {"--from", "C:\\FE\\AREAS.BBS"}, {"--from", "C:\\FE\\config"}})
        for (const std::vector<std::string>& base :
             {std::vector<std::string>{"--base-dir", "C:\\MB"}, {"--base-format", "jam"}}) {
            for (std::vector<std::string> args : {std::vector<std::string>{"check"}, {"plan", "all"}}) {
                args.insert(args.end(), from.begin(), from.end());
                args.insert(args.end(), base.begin(), base.end());
                const tooltree::ToolResult k = t.Tool(args);
                EXPECT_EQ(k.code, 64) << args[0] << " " << from.size() << " " << base[0] << "\n" << k.out;
                EXPECT_NE(k.err.find("--base-dir and --base-format are for .NA lists"), std::string::npos)
                    << args[0] << " " << base[0] << ": " << k.err;
            }
        }

    // A fidoconfig base in a directory named as a device: DOS could reach no file there.
    fixtures::WriteText(t.dir / "MB/aux/KEEP", "");
    fixtures::WriteText(t.dir / "FE/devdir", "EchoArea DEVDIR " + root + "/MB/aux/DEVDIR -b Jam\n");
    const tooltree::ToolResult devdir = t.Tool({"plan", "all", "--json", "--from", "C:\\FE\\devdir"});
    ASSERT_EQ(devdir.code, 0) << devdir.err;
    const nlohmann::json dj = nlohmann::json::parse(devdir.out)["areas"][0];
    EXPECT_EQ(dj["outcome"], "notTaken") << dj.dump();
    EXPECT_NE(
        UpperCaseText(dj["reason"].get<std::string>()).find("NAMES THE DIRECTORY AUX, WHICH DOS TAKES FOR A DEVICE"),
        std::string::npos)
        << dj.dump();

    // The import takes the others, in their order, and makes no base of a device.
    const tooltree::ToolResult imported = t.Tool({"import", "all", "--yes", "--json"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(nlohmann::json::parse(imported.out)["imported"], 2);
    const Bytes mareas = t.Read("MAREAS.DAT");
    std::vector<std::string> names;
    for (size_t at = 0; at + fixtures::kMAreaSize <= mareas.size(); at += fixtures::kMAreaSize)
        names.push_back(fixtures::DecodeMArea(mareas, at).filename);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"FIRST", "LAST"}));
}

}  // namespace

namespace {

// Lists written to hurt: each read by plan within a memory limit far below what holding
// every line would take, and in a time that only a linear reading keeps. The limit is
// left out where the programs carry the sanitizers' shadow memory.
TEST(ToolLists, HostileListsStayBounded) {
    tooltree::Tree t;
    t.Write();
    const std::string fe = t.dir.path() + "/FE/";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        int code;
        std::vector<std::string> err;  // parts of standard error
    };
    std::string blank = "BBS ! Sysop\n!C:\\FE\\JAM\\ONE ONE\n";
    blank.append(size_t(16) << 20, '\n');
    std::string control = "BBS ! Sysop\n!C:\\FE\\JAM\\ONE ONE\n";
    for (int k = 0; k < 1 << 20; ++k) control += "X\x01 Y\n";
    std::string continued = "EchoArea A " + fe + "JAM/A -b Jam \\\n";
    for (int k = 0; k < 2 << 20; ++k) continued += " \\\n";
    continued += "EchoArea B " + fe + "JAM/B -b Jam\n";
    std::string growing = "EchoArea A " + fe + "JAM/A -b Jam \\\n";
    for (int k = 0; k < 1 << 20; ++k) growing += "-x \\\n";
    growing += "EchoArea B " + fe + "JAM/B -b Jam\n";
    std::string doubling = "set x=x\n";
    for (int k = 0; k < 60; ++k) doubling += "set x=[x][x]\n";
    doubling += "EchoArea A " + fe + "JAM/[x] -b Jam\n";
    const Case cases[] = {
        {"16 MiB of blank lines", blank, {}, 0, {"as areas-bbs"}},
        {"a million lines of control characters",
         control,
         {"--from-format", "areas-bbs"},
         0,
         {"HOSTILE:22: holds control characters", "1048556 more lines it cannot read, not shown"}},
        {"4 MiB of continued lines", continued, {}, 0, {"as fidoconfig"}},
        {"a continued line of 3 MiB", growing, {}, 0, {"HOSTILE:1: is continued past 65536 characters"}},
        {"set x=[x][x] over and over",
         doubling,
         {},
         0,
         {"HOSTILE:18: grows past 65536 characters as its [VAR]s are replaced", "more lines it cannot read"}},
    };
    for (const Case& c : cases) {
        fixtures::WriteText(fe + "HOSTILE", c.text);
        std::string command;
#if !defined(ZORVA_SANITIZED_PROGRAMS)
        command = "ulimit -v 262144; ";  // 256 MiB
#endif
        command += "ZORVA_DRIVES='" + fixtures::DrivesValue(t.dir.path()) + "' exec '" + harness::ToolExe() +
                   "' --defaults '" + t.dir.path() + "/PROG/ZORVA.DAT' plan all --from '" + fe + "HOSTILE'";
        for (const std::string& o : c.options) command += " " + o;
        command += " >'" + t.dir.path() + "/out' 2>'" + t.dir.path() + "/err' </dev/null";
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const fixtures::Bytes err = fixtures::ReadFile(t.dir.path() + "/err");
        const std::string errText(err.begin(), err.end());
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.name << "\n" << errText.substr(0, 2000);
        for (const std::string& part : c.err)
            EXPECT_NE(errText.find(part), std::string::npos) << c.name << ": " << part;
        EXPECT_LT(errText.size(), 4000u) << c.name << ": more than a screenful of messages";
        EXPECT_LT(seconds, 20.0) << c.name;
    }
}

}  // namespace

namespace {

std::string HostPathOfDos(const tooltree::Tree& t, const std::string& dos) {
    std::string host = t.dir.path() + "/" + dos.substr(3);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

// Host paths in lists that name DOS paths (crashexport writes AREAS.BBS so, and --base-dir
// may be one): each is Telegard's by its DOS path through the drive map, or, under no
// drive, not taken with that reason; no host path reaches a record. A relative --from is
// a host path from the current directory when the DOS view has no such file.
TEST(ToolLists, HostPathsInAnyListBecomeDosPaths) {
    tooltree::Tree t;
    t.Write();
    const std::string root = t.dir.path();
    fixtures::WriteText(root + "/FE/AREAS.BBS",
                        "; Generated by CrashExport 1.7\n\nDefault origin ! Joe Sysop\n"
                        "!" +
                            root +
                            "/FE/JAM/HOSTJAM HOSTJAM 2:200/100\n"
                            "$" +
                            root +
                            "/FE/SQUISH/HOSTSQ HOSTSQ\n"
                            "!/var/spool/ftn/msg/FAR FAR\n"
                            "#" +
                            root +
                            "/FE/PASS/THRU THRU\n"
                            "!C:\\FE\\JAM\\DOSJAM DOSJAM\n");
    fixtures::WriteText(root + "/FE/ECHO.NA", "FN_SYSOP Sysops\nFN_DOS DOS help\n");
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> outcomes;  // tag: "import DIR NAME" or the reason
    };
    const Case cases[] = {
        {{"--from", root + "/FE/AREAS.BBS"},
         {{"HOSTJAM", "import C:\\FE\\JAM\\ HOSTJAM"},
          {"HOSTSQ", "import C:\\FE\\SQUISH\\ HOSTSQ"},
          {"FAR", "its path /var/spool/ftn/msg/FAR lies under no mapped drive"},
          {"THRU", "format passthrough is not imported"},
          {"DOSJAM", "import C:\\FE\\JAM\\ DOSJAM"}}},
        {{"--from", "C:\\FE\\ECHO.NA", "--base-dir", root + "/FE/NA", "--base-format", "jam"},
         {{"FN_SYSOP", "import C:\\FE\\NA\\ FN_SYSOP"}, {"FN_DOS", "import C:\\FE\\NA\\ FN_DOS"}}},
        {{"--from", "C:\\FE\\ECHO.NA", "--base-dir", "/nowhere/na", "--base-format", "jam"},
         {{"FN_SYSOP", "--base-dir /nowhere/na lies under no mapped drive"},
          {"FN_DOS", "--base-dir /nowhere/na lies under no mapped drive"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"plan", "all", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        tooltree::ToolResult r = t.Tool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        std::map<std::string, std::string> got;
        for (const nlohmann::json& a : j["areas"]) {
            got[a["tag"]] = a["outcome"] == "import" ? "import " + Upper(a["record"]["msgpath"].get<std::string>()) +
                                                           " " + Upper(a["record"]["filename"].get<std::string>())
                                                     : a["reason"].get<std::string>();
        }
        EXPECT_EQ(got, c.outcomes) << c.args[1];
        tooltree::ToolResult imported = t.Tool({"import", "all", "--yes", "--json", c.args[0], c.args[1]});
        if (c.args.size() > 2) {
            std::vector<std::string> more = {"import", "all", "--yes"};
            more.insert(more.end(), c.args.begin(), c.args.end());
            imported = t.Tool(more);
        }
        ASSERT_EQ(imported.code, 0) << imported.err;
    }
    const Bytes mareas = t.Read("MAREAS.DAT");
    EXPECT_EQ(std::string(mareas.begin(), mareas.end()).find(root), std::string::npos) << "a host path in MAREAS.DAT";
    EXPECT_EQ(std::string(mareas.begin(), mareas.end()).find("/nowhere"), std::string::npos);

    // A relative --from from a current directory under no drive is a host path from it.
    fixtures::TempDir elsewhere;
    fixtures::WriteText(elsewhere / "lists/FORWARD.NA", "FN_NEW New area\n");
    harness::RunOptions o;
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.programDir = t.dir / "PROG";
    o.cwd = elsewhere.path();
    o.args = {"plan", "all", "--from", "lists/FORWARD.NA", "--base-dir", "C:\\FE\\NA", "--base-format", "squish"};
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(root)}};
    o.noTerminal = true;
    harness::Session s(o);
    const harness::ExitStatus end = s.WaitExit(60000);
    EXPECT_EQ(end.code, 0) << s.Stderr();
    EXPECT_NE(s.Stderr().find("reading " + elsewhere.path() + "/lists/FORWARD.NA as na"), std::string::npos)
        << s.Stderr();
    EXPECT_NE(s.Stdout().find("FN_NEW"), std::string::npos) << s.Stdout();
}

// A list that is there but no regular file is named as such, by DOS path and by host
// path, with exit code 74: never "not found".
TEST(ToolLists, AListThatIsNoRegularFileIsNamedSo) {
    tooltree::Tree t;
    t.Write();
    const std::string root = t.dir.path();
    ASSERT_EQ(mkfifo((root + "/FE/FIFO.BBS").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((root + "/FE/DIR.BBS").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/null", (root + "/FE/NULL.BBS").c_str()), 0);
    for (const char* name : {"FIFO.BBS", "DIR.BBS", "NULL.BBS"}) {
        for (const std::string& from : {std::string("C:\\FE\\") + name, root + "/FE/" + name}) {
            tooltree::ToolResult r = t.Tool({"plan", "all", "--from", from});
            EXPECT_EQ(r.code, 74) << from << "\n" << r.err;
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << from << "\n" << r.err;
            EXPECT_EQ(r.err.find("not found"), std::string::npos) << from << "\n" << r.err;
        }
    }
}

// A FASTECHO.CFG given by a host path under a drive, but by a name DOS opens a device by,
// is refused naming the device, not as lying under no drive; one under no drive still is.
TEST(ToolLists, AFastEchoFileByADeviceNameIsNamedSo) {
    tooltree::Tree t;
    t.Write();
    const std::string root = t.dir.path();
    fixtures::TempDir elsewhere;
    const fixtures::Bytes cfg = fixtures::ReadFile(root + "/FE/FASTECHO.CFG");
    const std::string cfgText(cfg.begin(), cfg.end());
    struct Case {
        std::string host;
        std::string err;  // upper-cased part of standard error
    };
    const Case cases[] = {
        {root + "/FE/nul.bbs",
         " IS C:\\FE\\NUL.BBS TO DOS, AND NUL IS A DOS DEVICE NAME: DOS OPENS THE DEVICE, NEVER THIS FILE"},
        {root + "/FE/lpt1", " IS C:\\FE\\LPT1 TO DOS, AND LPT1 IS A DOS DEVICE NAME"},
        {root + "/FE/con/FASTECHO.CFG", " IS C:\\FE\\CON\\FASTECHO.CFG TO DOS, AND CON IS A DOS DEVICE NAME"},
        {elsewhere.path() + "/FASTECHO.CFG", " LIES UNDER NO MAPPED DRIVE: FASTECHO.CFG IS READ THROUGH ZORVA_DRIVES"},
    };
    for (const Case& c : cases) {
        fixtures::WriteText(c.host, cfgText);
        tooltree::ToolResult r = t.Tool({"plan", "all", "--from", c.host, "--from-format", "fastecho"});
        EXPECT_EQ(r.code, 64) << c.host << "\n" << r.err;
        EXPECT_NE(Upper(r.err).find(Upper(c.host) + c.err), std::string::npos) << c.host << "\n" << r.err;
        if (c.host.find(root) == 0) { EXPECT_EQ(r.err.find("no mapped drive"), std::string::npos) << r.err; }
    }
}

// A base whose file name another area has stays a duplicate wherever its directory is,
// and plan, import and JSON say when the directories differ. A base name the record
// cannot hold whole (a dot, more than 8 characters) is not taken in either build.
TEST(ToolLists, DuplicatesInOtherDirectoriesAndNamesTheRecordCannotHold) {
    tooltree::Tree t;
    t.Write();
    const std::string root = t.dir.path();
    const fixtures::MArea& existing = t.bbs.mareas[0];
    const std::string same = HostPathOfDos(t, existing.msgpath) + existing.filename;
    fixtures::WriteText(root + "/FE/config", "EchoArea SAME.DIR " + same +
                                                 " -b Jam\n"
                                                 "EchoArea OTHER.DIR " +
                                                 root + "/FE/OTHER/" + existing.filename +
                                                 " -b Jam\n"
                                                 "EchoArea TWICE " +
                                                 root +
                                                 "/FE/JAM/TWICE -b Jam\n"
                                                 "EchoArea TWICE.ELSEWHERE " +
                                                 root +
                                                 "/FE/SQUISH/TWICE -b Squish\n"
                                                 "EchoArea DOTTED " +
                                                 root +
                                                 "/FE/JAM/su.general -b Jam\n"
                                                 "EchoArea LONG " +
                                                 root + "/FE/JAM/sysopchat -b Jam\n");
    tooltree::ToolResult plan = t.Tool({"plan", "all", "--json", "--wide", "--from", "C:\\FE\\config"});
    ASSERT_EQ(plan.code, 0) << plan.err;
    std::map<std::string, nlohmann::json> areas;
    const nlohmann::json planJson = nlohmann::json::parse(plan.out);
    for (const nlohmann::json& a : planJson["areas"]) areas[a["tag"]] = a;
    ASSERT_EQ(areas.size(), 6u) << plan.out << plan.err;
    const std::string area1 = "duplicate of area 1 " + existing.filename;
    EXPECT_EQ(areas["SAME.DIR"]["reason"], area1);
    EXPECT_EQ(areas["SAME.DIR"]["duplicateOf"]["otherDirectory"], false);
    EXPECT_EQ(areas["OTHER.DIR"]["outcome"], "duplicate");
    EXPECT_EQ(Upper(areas["OTHER.DIR"]["reason"].get<std::string>()),
              Upper(area1 + " (its base in C:\\FE\\OTHER\\, that one in " + existing.msgpath + ")"));
    EXPECT_EQ(areas["OTHER.DIR"]["duplicateOf"]["otherDirectory"], true);
    EXPECT_EQ(areas["TWICE"]["outcome"], "import");
    EXPECT_EQ(Upper(areas["TWICE.ELSEWHERE"]["reason"].get<std::string>()),
              "DUPLICATE OF TWICE EARLIER IN THIS IMPORT (ITS BASE IN C:\\FE\\SQUISH\\, THAT ONE IN C:\\FE\\JAM\\)");
    EXPECT_EQ(areas["TWICE.ELSEWHERE"]["duplicateOf"]["tag"], "TWICE");
    for (const char* tag : {"DOTTED", "LONG"}) {
        EXPECT_EQ(areas[tag]["outcome"], "notTaken") << tag;
        const std::string reason = areas[tag]["reason"];
        if (fixtures::ThisBuildIsOs2()) {
            EXPECT_NE(reason.find("which Telegard's record would hold as "), std::string::npos) << reason;
        } else {
            EXPECT_NE(reason.find("which DOS cannot open"), std::string::npos) << reason;
        }
    }
    tooltree::ToolResult text = t.Tool({"import", "all", "--yes", "--wide", "--from", "C:\\FE\\config"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(Upper(text.out).find("(ITS BASE IN C:\\FE\\OTHER\\, THAT ONE IN " + Upper(existing.msgpath) + ")"),
              std::string::npos)
        << text.out;
}

}  // namespace
