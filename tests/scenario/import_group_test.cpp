// The group screen of the import run: its layout and colours, the keys it takes, and the
// error for a group without a name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

const char* const kPrompt = "Which Group would you like to import?";
const std::string kNameA = "Alpha group name of 36 characters..";
const std::string kNameQ = "Quebec: thirty-six characters, WRAPS";

// Groups B, H and Q to 6 are named, A and F are not; one area each in A, B and H.
struct GroupRun {
    fixtures::TempDir dir;
    std::unique_ptr<harness::Session> session;

    explicit GroupRun(bool nameGroupA = false) {
        fixtures::Bbs bbs;
        bbs.config.mscanrecsize = 16;
        bbs.users = 2;
        fixtures::MArea last;
        last.name = "Existing";
        last.filename = "EXISTING";
        bbs.mareas = {last};
        std::vector<std::string> names(32);
        names[0] = nameGroupA ? kNameA : "";
        names[1] = "Bravo";
        names[7] = "Hotel";
        names[16] = kNameQ;
        names[17] = "Romeo";
        for (int k = 18; k < 32; ++k) names[k] = "Group " + std::to_string(k);
        bbs.fastecho.groupNames = names;
        bbs.fastecho.addresses = {{1, 1, 1, 0}};
        auto area = [](const char* tag, int group, const char* path) {
            fixtures::FeArea a;
            a.tag = tag;
            a.group = uint8_t(group);
            a.path = path;
            return a;
        };
        bbs.fastecho.areas = {area("A.AREA", 0, "C:\\M\\AAREA"), area("B.AREA", 1, "C:\\M\\BAREA"),
                              area("H.AREA", 7, "C:\\M\\HAREA")};
        fixtures::WriteBbs(dir.path(), bbs);
        fixtures::WriteZorvaDat(dir / "PROG", fixtures::ThisBuild());
        harness::RunOptions options;
        options.programDir = dir / "PROG";
        options.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}};
        session = std::make_unique<harness::Session>(options);
        EXPECT_TRUE(session->WaitFor(kPrompt));
    }

    // File names of the areas appended to the one existing area.
    std::vector<std::string> Imported() const {
        std::vector<std::string> names;
        auto areas = fixtures::DecodeMAreas(fixtures::ReadFile(fixtures::DataPath(dir.path(), "MAREAS.DAT")));
        for (size_t i = 1; i < areas.size(); ++i) names.push_back(areas[i].filename);
        return names;
    }
};

TEST(ImportGroup, ScreenLayoutAndColours) {
    GroupRun run(true);
    harness::Session& s = *run.session;
    ASSERT_TRUE(s.Settle());

    // Left column: 15 blanks, the letter, then the name, cut on screen where the right
    // column begins.
    EXPECT_EQ(s.Text(1, 4, 18), std::string(15, ' ') + "A. ");
    EXPECT_EQ(s.Text(19, 4, 30), kNameA.substr(0, 30));
    EXPECT_EQ(s.Text(16, 5, 8), "B. Bravo");
    EXPECT_EQ(s.Text(16, 19, 3), "P. ");
    EXPECT_EQ(s.CellAt(16, 4).fg, 7);
    EXPECT_EQ(s.CellAt(19, 4).fg, 11);
    EXPECT_EQ(s.CellAt(48, 4).fg, 11);

    // Right column: Q to Z, then 1 to 6, from column 49; a full name runs on into the next row.
    EXPECT_EQ(s.Text(49, 4, 3), "Q. ");
    EXPECT_EQ(s.Text(52, 4, 29), kNameQ.substr(0, 29));
    EXPECT_EQ(s.Text(1, 5, 7), kNameQ.substr(29));
    EXPECT_EQ(s.CellAt(1, 5).fg, 11);
    EXPECT_EQ(s.CellAt(7, 5).fg, 11);
    EXPECT_EQ(s.Text(49, 5, 8), "R. Romeo");
    EXPECT_EQ(s.Text(1, 6, 7), std::string(7, ' '));  // a short name's NULs wrap as blanks
    EXPECT_EQ(s.Text(49, 13, 3), "Z. ");
    EXPECT_EQ(s.Text(49, 14, 11), "1. Group 26");
    EXPECT_EQ(s.Text(49, 19, 11), "6. Group 31");
    EXPECT_EQ(s.CellAt(49, 4).fg, 7);
    EXPECT_EQ(s.CellAt(52, 4).fg, 11);

    // The box over rows 20 to 22 in blue, "Import All" and the question inside it.
    EXPECT_EQ(s.Text(1, 20, 78), "\xC9" + std::string(76, '\xCD') + "\xBB");
    EXPECT_EQ(s.Text(1, 22, 78), "\xC8" + std::string(76, '\xCD') + "\xBC");
    EXPECT_EQ(s.Text(1, 21, 1), "\xBA");
    EXPECT_EQ(s.Text(78, 21, 1), "\xBA");
    for (int col : {1, 40, 78}) {
        EXPECT_EQ(s.CellAt(col, 20).fg, 1);
        EXPECT_EQ(s.CellAt(col, 22).fg, 1);
    }
    EXPECT_EQ(s.CellAt(1, 21).fg, 1);
    EXPECT_EQ(s.Text(63, 21, 13), "!. Import All");
    EXPECT_EQ(s.CellAt(63, 21).fg, 7);
    EXPECT_EQ(s.CellAt(66, 21).fg, 11);
    EXPECT_EQ(s.Text(2, 21, 40), "  Which Group would you like to import? ");
    EXPECT_EQ(s.CellAt(4, 21).fg, 7);
    EXPECT_EQ(s.CursorCol(), 42);
    EXPECT_EQ(s.CursorRow(), 21);
    EXPECT_TRUE(s.Contains("Zorva v1.02"));

    s.Press(harness::key::Enter);
    EXPECT_EQ(s.WaitExit().code, 0);
}

// Each key code is one press: keys no entry uses only redraw the screen, and an extended
// key's scan code counts as a key of its own (Up is 0, 72: the letter H).
TEST(ImportGroup, Keys) {
    struct Case {
        const char* what;
        std::vector<std::string_view> keys;
        std::vector<std::string> imported;
    };
    const std::vector<Case> cases = {
        {"lower-case b", {"b"}, {"BAREA"}},
        {"upper-case B", {"B"}, {"BAREA"}},
        {"7, 0 and space do nothing", {"7", "0", " ", "b"}, {"BAREA"}},
        {"Up chooses H", {harness::key::Up}, {"HAREA"}},
        {"! imports every group, named or not", {"!"}, {"AAREA", "BAREA", "HAREA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupRun run;
        harness::Session& s = *run.session;
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
            s.Press(c.keys[i]);
            s.Settle();
            ASSERT_TRUE(s.Running());
            EXPECT_TRUE(s.Contains(kPrompt)) << s.Dump();
            EXPECT_FALSE(s.Contains("ERROR"));
        }
        s.Press(c.keys.back());
        harness::ExitStatus status = s.WaitExit();
        EXPECT_EQ(status.code, 0);
        EXPECT_FALSE(s.Contains("ERROR"));
        EXPECT_EQ(run.Imported(), c.imported);
    }
}

TEST(ImportGroup, GroupWithoutANameAndBack) {
    GroupRun run;
    harness::Session& s = *run.session;
    for (const char* key : {"f", "A"}) {
        SCOPED_TRACE(key);
        s.Press(key);
        ASSERT_TRUE(s.WaitFor("Press Enter to Continue"));
        s.Settle();
        EXPECT_EQ(s.RowTrimmed(1), " **ERROR** -");
        EXPECT_EQ(s.CellAt(2, 1).fg, 12);
        EXPECT_EQ(s.RowTrimmed(2), "");
        EXPECT_EQ(s.RowTrimmed(3), "     You Have chosen a valid group, but nothing is defined for it.");
        EXPECT_EQ(s.RowTrimmed(4), "     If there are areas to import that use this group, then please");
        EXPECT_EQ(s.RowTrimmed(5), "     define a name for it, and try importing it again.");
        EXPECT_EQ(s.CellAt(6, 3).fg, 7);
        EXPECT_EQ(s.RowTrimmed(6), "");
        EXPECT_EQ(s.Row(7).substr(0, 29), "     Press Enter to Continue ");
        EXPECT_EQ(s.CursorRow(), 7);
        EXPECT_EQ(s.CursorCol(), 30);

        // What is typed is thrown away; Enter brings back the header and the group screen.
        s.Press("xy");
        ASSERT_TRUE(s.WaitFor("Press Enter to Continue xy"));
        s.Press(harness::key::Enter);
        ASSERT_TRUE(s.WaitFor(kPrompt));
        EXPECT_TRUE(s.Contains("Zorva v1.02"));
        EXPECT_FALSE(s.Contains("ERROR"));
        EXPECT_EQ(s.Text(16, 5, 8), "B. Bravo");
    }
    s.Press(harness::key::Enter);
    EXPECT_EQ(s.WaitExit().code, 0);
    EXPECT_TRUE(run.Imported().empty());
    EXPECT_FALSE(fixtures::Exists(fixtures::SemaPath(run.dir.path()) + "/TGLOCK.1"));
}

}  // namespace
