// zorva-tool against zorva on the same BBS: the plan names what zorva then does, area by
// area and field by field, and `zorva-tool import` leaves every byte of MAREAS.DAT,
// MSCAN.DAT and both backups as zorva does (the records' time stamps aside), also when
// run a second time.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

using fixtures::Bytes;
using fixtures::FeArea;

// Builds one FastEcho area. The group is zero-based: 0 is A, 1 is B, and 26 is the digit group 1.
// The address is an index into fastecho.addresses, not an AKA number, so the default 0 picks the
// first entry of that list.
FeArea Area(const std::string& tag, int group, const std::string& path, int type = 0, int address = 0) {
    FeArea a;
    a.tag = tag;
    a.group = uint8_t(group);
    a.areaType = uint8_t(type);
    a.format = 3;
    a.path = path;
    a.description = "About " + tag;
    a.addressIndex = uint8_t(address);
    return a;
}

// The caller sets the QWK number because the cases depend on how the numbers of the old areas
// relate to each other.
fixtures::MArea Existing(const std::string& file, int32_t qwk) {
    return fixtures::BareMArea("Area " + file, file, qwk);
}

// A small BBS: three areas, four users of 16-byte scan records, groups A, B and 1 named.
fixtures::Bbs Base() {
    // Every case starts from this BBS and then alters it, so a change here shifts all of them,
    // including the counts and slot numbers the tests rely on.
    fixtures::Bbs bbs;
    bbs.config.mscanrecsize = 16;
    bbs.nodeStatuses = {0, 1};
    bbs.network.aka[0] = {1, 100, 1, 0};
    bbs.network.aka[1] = {2, 200, 2, 0};
    bbs.network.aka[2] = {3, 300, 3, 0};
    bbs.users = 4;
    // The highest QWK number, 12, sits on the middle area and not on the last one. Counting on
    // from the last area would give 8, from the highest 13, so the two ways cannot be confused.
    bbs.mareas = {Existing("GENERAL", 5), Existing("LOCALNEW", 12), Existing("LASTAREA", 7)};
    bbs.fastecho.groupNames = {"Fido", "Local"};
    // The list needs 27 entries before index 26 can be set: 0 to 25 are the letters, 26 is the
    // first digit.
    bbs.fastecho.groupNames.resize(27);
    bbs.fastecho.groupNames[26] = "Digits";
    // These are the same three addresses as the network AKAs but in another order: index 0 here is
    // aka[1], 1 is aka[2] and 2 is aka[0]. An index copied over without a lookup would therefore
    // give a wrong akanum.
    bbs.fastecho.addresses = {{2, 200, 2, 0}, {3, 300, 3, 0}, {1, 100, 1, 0}};
    // Group A holds two areas, FIDO.ONE and FIDO.TWO; B and 1 hold one each. The prompt test
    // counts on the two. One path carries an extension and one area has another type, so both are
    // covered by ImportAll.
    bbs.fastecho.areas = {Area("FIDO.ONE", 0, "C:\\FE\\MSGS\\FIDOONE"), Area("LOCAL.ONE", 1, "C:\\FE\\LOC\\LOCONE.MSG"),
                          Area("FIDO.TWO", 0, "C:\\FE\\MSGS\\FIDOTWO", 1), Area("DIGIT.ONE", 26, "C:\\FE\\D\\DIGONE")};
    return bbs;
}

// One scenario, run through both programs. The same group is written in two ways, since zorva
// takes a key press and the tool an argument: "!" and "ALL" both mean every group.
struct Case {
    const char* name;
    std::string key;    // at zorva's group screen
    std::string group;  // on zorva-tool's command line
    std::function<void(fixtures::Bbs&, fixtures::ZorvaDefaults&)> change;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// OneGroup must stay first: the plain tests below take Cases()[0] as the unaltered BBS. The list
// is a local static, so it is built on first use, whenever test registration asks for it.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"OneGroup", "A", "a", [](fixtures::Bbs&, fixtures::ZorvaDefaults&) {}},
        {"DigitGroup", "1", "1", [](fixtures::Bbs&, fixtures::ZorvaDefaults&) {}},
        {"ImportAll", "!", "ALL", [](fixtures::Bbs&, fixtures::ZorvaDefaults&) {}},
        {"Duplicates", "A", "A",
         [](fixtures::Bbs& b, fixtures::ZorvaDefaults&) {
             b.fastecho.areas.push_back(Area("FIDO.OLD", 0, "C:\\X\\localnew.msg"));  // an old area, other case
             b.fastecho.areas.push_back(Area("FIDO.AGAIN", 0, "C:\\Y\\FidoOne"));     // earlier in this import
         }},
        {"DirectoryTooLong", "A", "a",
         [](fixtures::Bbs& b, fixtures::ZorvaDefaults&) {
             // The directory is 41 characters long, 3 for the drive and root plus 38, or 42 with
             // the closing backslash.
             b.fastecho.areas.push_back(Area("FIDO.DEEP", 0, "C:\\" + std::string(38, 'D') + "\\DEEP"));
         }},
        {"LimitInTheMiddle", "A", "a",
         [](fixtures::Bbs& b, fixtures::ZorvaDefaults&) {
             // Group A then offers nine areas, FIDO.ONE, FIDO.TWO and N0 to N6, for the five
             // slots, so the limit falls inside the group and not at its end.
             b.config.mscanrecsize = 1;  // 8 areas: 5 slots left
             for (int k = 0; k < 7; ++k)
                 b.fastecho.areas.push_back(Area("FIDO.N" + std::to_string(k), 0, "C:\\N\\N" + std::to_string(k)));
         }},
        {"AkaByZone", "A", "a",
         [](fixtures::Bbs& b, fixtures::ZorvaDefaults& d) {
             // The default lies well away from the filled AKA entries 0 to 2, so a fallback to it
             // cannot pass for a match by zone. Z3 and Z1 point at addresses of zones 3 and 1,
             // while index 9 is past the three addresses there are.
             d.defaultAka = 21;
             b.fastecho.areas.push_back(Area("FIDO.Z3", 0, "C:\\Z\\Z3", 0, 1));
             b.fastecho.areas.push_back(Area("FIDO.Z1", 0, "C:\\Z\\Z1", 0, 2));
             b.fastecho.areas.push_back(Area("FIDO.NONE", 0, "C:\\Z\\NONE", 0, 9));  // no such address
         }},
        {"QwkNumbersWrap", "A", "a",
         [](fixtures::Bbs& b, fixtures::ZorvaDefaults&) { b.mareas[1].qwkindex = INT32_MAX; }},
    };
    return cases;
}

// One BBS tree with its ZORVA.DAT in PROG/.
struct Tree {
    fixtures::TempDir dir;
    // The case's change is applied before anything is written, so two trees made from one case
    // start with the same BBS and defaults, and their files can be compared after the runs.
    explicit Tree(const Case& c) {
        fixtures::Bbs bbs = Base();
        fixtures::ZorvaDefaults d = fixtures::SampleDefaults();
        c.change(bbs, d);
        fixtures::WriteBbs(dir.path(), bbs);
        fixtures::WriteZorvaDat(dir / "PROG", fixtures::ThisBuild(), d);
    }
    std::string Data(const char* name) const { return fixtures::DataPath(dir.path(), name); }
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}};
    }

    struct ToolEnd {
        harness::ExitStatus status;
        std::string out, err;
    };
    // Runs the tool to its end and collects its output. It has no terminal here, so an import must
    // bring --yes; the test of the question sets up its own session instead.
    ToolEnd Tool(std::vector<std::string> args) const {
        harness::RunOptions o;
        o.exe = harness::ToolExe();
        o.copyExe = false;
        o.noTerminal = true;
        o.cwd = dir.path();
        o.env = Env();
        // The option goes in front of the command, giving for example: --defaults, the path of
        // ZORVA.DAT, plan, a, --json.
        args.insert(args.begin(), {"--defaults", dir / "PROG/ZORVA.DAT"});
        o.args = args;
        harness::Session s(o);
        ToolEnd end;
        end.status = s.WaitExit(30000);
        end.out = s.Stdout();
        end.err = s.Stderr();
        return end;
    }

    // Drives zorva through one import. The key is sent only once the group question is on the
    // screen; if the question does not come, nothing is pressed and a default status is returned.
    harness::ExitStatus Zorva(const std::string& key) const {
        harness::RunOptions o;
        o.programDir = dir / "PROG";
        o.env = Env();
        harness::Session s(o);
        if (!s.WaitFor("Which Group would you like to import?")) return {};
        s.Press(key);
        return s.WaitExit(30000);
    }
};

class ToolAgainstZorva : public ::testing::TestWithParam<Case> {};

// Two equal trees are used: the plan and then zorva run on the first, the tool's import on the
// second. The plan has to come before zorva, as it must describe the state zorva starts from.
TEST_P(ToolAgainstZorva, PlanNamesWhatZorvaDoesAndImportWritesTheSameBytes) {
    const Case& c = GetParam();
    Tree byZorva(c), byTool(c);
    // Serves twice: to show that the plan left the file alone, and later as the number of old
    // records when the appended ones are counted.
    const size_t before = fixtures::ReadFile(byZorva.Data("MAREAS.DAT")).size();

    Tree::ToolEnd plan = byZorva.Tool({"plan", c.group, "--json"});
    ASSERT_TRUE(plan.status.exited && plan.status.code == 0) << plan.err;
    nlohmann::json p = nlohmann::json::parse(plan.out, nullptr, false);
    ASSERT_FALSE(p.is_discarded()) << plan.out;
    EXPECT_EQ(fixtures::ReadFile(byZorva.Data("MAREAS.DAT")).size(), before) << "plan changed MAREAS.DAT";
    EXPECT_FALSE(fixtures::Exists(byZorva.Data("MAREAS.BAK"))) << "plan made a backup";

    harness::ExitStatus zorva = byZorva.Zorva(c.key);
    ASSERT_TRUE(zorva.exited);
    EXPECT_EQ(zorva.code, 0);

    // Every area the plan imports is the record zorva appended at that number, field by field.
    std::vector<fixtures::MArea> areas = fixtures::DecodeMAreas(fixtures::ReadFile(byZorva.Data("MAREAS.DAT")));
    int imported = 0;
    bool limit = false;
    for (const nlohmann::json& a : p["areas"]) {
        // Areas skipped for other reasons, such as duplicates, have no record to compare. A limit
        // is only noted, because it decides the exit code expected of the import.
        if (a["outcome"] == "limit") limit = true;
        if (a["outcome"] != "import") continue;
        ++imported;
        size_t n = a["areaNumber"].get<size_t>();
        // Area numbers start at 1, so the first new area after the three old ones is number 4, at
        // index 3. The assertion stops the test before an index past the end is used.
        ASSERT_LE(n, areas.size()) << a.dump();
        const fixtures::MArea& got = areas[n - 1];
        const nlohmann::json& r = a["record"];
        EXPECT_EQ(r["name"], got.name) << a["tag"];
        EXPECT_EQ(r["msgpath"], got.msgpath) << a["tag"];
        EXPECT_EQ(r["filename"], got.filename) << a["tag"];
        EXPECT_EQ(r["qwkindex"], got.qwkindex) << a["tag"];
        EXPECT_EQ(r["akanum"], got.akanum) << a["tag"];
        EXPECT_EQ(r["flags"], got.flags) << a["tag"];
        EXPECT_EQ(r["areatype"], got.areatype) << a["tag"];
        EXPECT_EQ(r["baseformat"], got.baseformat) << a["tag"];
        EXPECT_EQ(r["readacs"], got.readacs) << a["tag"];
        EXPECT_EQ(r["origin"], got.origin) << a["tag"];
    }
    EXPECT_EQ(p["imported"], imported);
    // The loop above sees only areas the plan lists; this count also catches a record zorva added
    // without the plan naming it. For OneGroup that is 3 + 2 = 5 records.
    EXPECT_EQ(areas.size(), before / fixtures::kMAreaSize + size_t(imported)) << "zorva appended other areas";
    EXPECT_EQ(limit, std::string(c.name) == "LimitInTheMiddle");

    Tree::ToolEnd first = byTool.Tool({"import", c.group, "--yes"});
    ASSERT_TRUE(first.status.exited) << first.err;
    // An import cut short by the limit ends with 3, though the areas that fitted are written and
    // compared below.
    EXPECT_EQ(first.status.code, limit ? 3 : 0) << first.out << first.err;
    // Round 0 compares the files after the first import, then runs both programs again; round 1
    // compares the result of that second run. The backups are compared each time too, as the
    // second run may replace them.
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "MAREAS.BAK", "MSCAN.BAK"}) {
            Bytes z = fixtures::ReadFile(byZorva.Data(name)), t = fixtures::ReadFile(byTool.Data(name));
            // Only the MAREAS files carry time stamps, which differ between the two runs; the
            // MSCAN files must match as they are.
            if (std::string(name).rfind("MAREAS", 0) == 0)
                z = fixtures::WithoutStamps(z), t = fixtures::WithoutStamps(t);
            EXPECT_EQ(fixtures::Hex(z), fixtures::Hex(t)) << name << " after run " << round + 1;
        }
        EXPECT_FALSE(fixtures::Exists(fixtures::SemaPath(byTool.dir.path()) + "/TGLOCK.1"));
        if (round == 0) {
            ASSERT_EQ(byZorva.Zorva(c.key).code, 0);
            Tree::ToolEnd again = byTool.Tool({"import", c.group, "--yes", "--json"});
            ASSERT_TRUE(again.status.exited) << again.err;
            nlohmann::json j = nlohmann::json::parse(again.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << again.out;
            EXPECT_EQ(j["imported"], 0) << "run again, the import found new areas";
        }
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ToolAgainstZorva, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolImport, RefusesWithoutTerminalOrGroup) {
    Tree t(Cases()[0]);
    struct Row {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Row rows[] = {
        {{"import", "a"}, 64, "--yes"},
        {{"import", "Q", "--yes"}, 64, "group Q"},
        {{"import", "ab", "--yes"}, 64, "GROUP must be"},
        {{"plan"}, 64, "GROUP"},
        {{"frobnicate"}, 64, ""},
    };
    for (const Row& r : rows) {
        Tree::ToolEnd end = t.Tool(r.args);
        EXPECT_TRUE(end.status.exited);
        EXPECT_EQ(end.status.code, r.code) << r.args[0] << " " << end.err;
        EXPECT_NE(end.err.find(r.says), std::string::npos) << end.err;
    }
    // All rows share one tree, so this single check covers every refusal above.
    EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK")));
}

}  // namespace

namespace {

// zorva waiting at its group screen holds the run lock: the tool neither copies nor
// changes anything, and plan says why an import would be refused.
TEST(ToolImport, WaitsWhileAnotherRunWorks) {
    // The zorva session stays open through the whole test; the lock is held only as long as that
    // process waits at its question.
    Tree t(Cases()[0]);
    const Bytes mareas = fixtures::ReadFile(t.Data("MAREAS.DAT"));
    harness::RunOptions o;
    o.programDir = t.dir / "PROG";
    o.env = t.Env();
    harness::Session zorva(o);
    ASSERT_TRUE(zorva.WaitFor("Which Group would you like to import?"));
    const Bytes backup = fixtures::ReadFile(t.Data("MAREAS.BAK"));

    Tree::ToolEnd end = t.Tool({"import", "a", "--yes"});
    EXPECT_EQ(end.status.code, 75) << end.err;
    EXPECT_NE(end.err.find("another run is working on these files"), std::string::npos) << end.err;
    EXPECT_EQ(fixtures::ReadFile(t.Data("MAREAS.BAK")), backup) << "the backup was made again";
    Tree::ToolEnd plan = t.Tool({"plan", "a", "--json"});
    EXPECT_EQ(nlohmann::json::parse(plan.out, nullptr, false)["otherRun"], true) << plan.out;

    // zorva must still be able to finish its own import after the refused one and the plan.
    zorva.Press("A");
    EXPECT_EQ(zorva.WaitExit(30000).code, 0);
    EXPECT_GT(fixtures::ReadFile(t.Data("MAREAS.DAT")).size(), mareas.size());
}

// A run cut off after it changed MAREAS.DAT left ZORVA.RUN: the tool keeps its backups.
TEST(ToolImport, KeepsTheBackupsOfARunCutOff) {
    Tree t(Cases()[0]);
    ASSERT_EQ(t.Tool({"import", "b", "--yes"}).status.code, 0);
    const Bytes mareasBak = fixtures::ReadFile(t.Data("MAREAS.BAK"));
    const Bytes mscanBak = fixtures::ReadFile(t.Data("MSCAN.BAK"));
    const Bytes mareas = fixtures::ReadFile(t.Data("MAREAS.DAT"));
    // The later checks depend on this difference: if the file and its backup were equal, a backup
    // wrongly made again would look the same as one that was kept.
    ASSERT_NE(mareas, mareasBak);
    fixtures::WriteText(t.Data("ZORVA.RUN"), "zorva 1.02 DOS 2026-12-22 05:00:00 process 1\r\n");

    Tree::ToolEnd end = t.Tool({"import", "a", "--yes"});
    EXPECT_EQ(end.status.code, 65) << end.err;
    EXPECT_NE(end.err.find("an earlier run did not finish"), std::string::npos) << end.err;
    EXPECT_EQ(fixtures::ReadFile(t.Data("MAREAS.BAK")), mareasBak);
    EXPECT_EQ(fixtures::ReadFile(t.Data("MSCAN.BAK")), mscanBak);
    EXPECT_EQ(fixtures::ReadFile(t.Data("MAREAS.DAT")), mareas);
    Tree::ToolEnd plan = t.Tool({"plan", "a", "--json"});
    EXPECT_EQ(nlohmann::json::parse(plan.out, nullptr, false)["cutOffRun"], true) << plan.out;

    // Put back as the message says, the next import goes through and leaves no marker.
    fixtures::WriteFile(t.Data("MAREAS.DAT"), mareasBak);
    // Both files go back together. The test does not remove ZORVA.RUN itself, so its absence at
    // the end is the tool's doing.
    fixtures::WriteFile(t.Data("MSCAN.DAT"), mscanBak);
    EXPECT_EQ(t.Tool({"import", "a", "--yes"}).status.code, 0);
    EXPECT_FALSE(fixtures::Exists(t.Data("ZORVA.RUN")));
}

}  // namespace

namespace {

// On a terminal without --yes the plan is shown and the question asked: "n" changes
// nothing, "y" imports, with the progress bar on the terminal's standard error.
TEST(ToolImport, AsksOnATerminal) {
    // Each answer gets a fresh tree, so the import after "y" cannot be affected by the run before
    // it.
    for (const char* answer : {"n", "y"}) {
        Tree t(Cases()[0]);
        const Bytes mareas = fixtures::ReadFile(t.Data("MAREAS.DAT"));
        harness::RunOptions o;
        o.exe = harness::ToolExe();
        o.copyExe = false;
        o.cwd = t.dir.path();
        o.env = t.Env();
        o.args = {"--defaults", t.dir / "PROG/ZORVA.DAT", "import", "a"};
        harness::Session s(o);
        ASSERT_TRUE(s.WaitFor("Import 2 areas? [y/N]"));
        EXPECT_TRUE(s.Contains("FIDO.ONE")) << s.Dump();
        s.Press(std::string(answer) + "\r");
        harness::ExitStatus end = s.WaitExit(30000);
        // Declining is a normal end, with the same exit code as an import; only the files and the
        // closing message tell the two apart.
        EXPECT_EQ(end.code, 0) << s.Dump();
        if (std::string(answer) == "n") {
            EXPECT_TRUE(s.WaitFor("Nothing imported."));
            EXPECT_EQ(fixtures::ReadFile(t.Data("MAREAS.DAT")), mareas);
            EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK")));
        } else {
            EXPECT_TRUE(s.WaitFor("Imported 2 areas"));
            EXPECT_EQ(fixtures::ReadFile(t.Data("MAREAS.DAT")).size(), mareas.size() + 2 * fixtures::kMAreaSize);
        }
    }
}

}  // namespace
