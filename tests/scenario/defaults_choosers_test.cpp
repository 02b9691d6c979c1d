// The sub-screens of the defaults editor: colours (G), message flags (H), the default
// AKA (L) and anonymous posting with its tracking (M).
#include <string>

#include <gtest/gtest.h>

#include "scenario/defaults_session.h"

namespace {

using defaults_session::Columns;
using defaults_session::Editor;
using defaults_session::ExpectColours;
using defaults_session::WaitRow;
using harness::Session;

// Walks the chooser once with item A, checking each question's layout, then runs a table of short
// key sequences. The chosen colours must then show in three places: the chooser's rows, the
// summary on row 10 of the editor, and the saved defaults.
TEST(DefaultsColourChooser, ScreenAndAnswers) {
    Editor e;
    Session& s = *e.s;
    s.Press("g");
    ASSERT_TRUE(s.WaitFor("Which color would you like to change?: "));
    EXPECT_EQ(s.RowTrimmed(5), "  Color Choices -");
    ExpectColours(s, 5, {{16, 9}}, 3);
    EXPECT_EQ(s.RowTrimmed(7), "   (A) Text Color   - 7");
    EXPECT_EQ(s.RowTrimmed(11), "   (E) Origin Color - 11");
    // Each pair is a run length and its attribute. Here "   (" is 4 cells in 3, "E" is 1 in 11,
    // ")" is 1 in 3, " Origin Color " is 14 in 11, "- " is 2 in 9, and the value "11" is 2 cells
    // in colour 11 itself.
    ExpectColours(s, 11, {{4, 3}, {1, 11}, {1, 3}, {14, 11}, {2, 9}, {2, 11}});
    EXPECT_EQ(s.RowTrimmed(12), "   (Q) Quit");

    // The first item's questions, as they look.
    s.Press("a");
    ASSERT_TRUE(s.WaitFor("foreground color to be? (0-15): "));
    EXPECT_EQ(s.RowTrimmed(15), "  Foreground -");
    ExpectColours(s, 15, {{11, 3}, {2, 11}}, 3);
    EXPECT_EQ(s.RowTrimmed(17), "  (0) (1) (2) (3) (4) (5) (6) (7) (8) (9) (10) (11) (12) (13) (14) (15)");
    // Each choice is drawn in the colour it stands for, except 0, which appears in 8.
    ExpectColours(s, 17, {{4, 8}, {4, 1}, {4, 2}}, 3);
    // The ten one-digit choices take 4 cells each from column 3, and (10) to (14) take 5 each from
    // column 43, so (15) opens at column 68.
    EXPECT_EQ(s.AttrAt(68, 17), 15);
    EXPECT_EQ(s.RowTrimmed(19), "  What would you like the new foreground color to be? (0-15):");
    s.Press("14\r");
    ASSERT_TRUE(s.WaitFor("background color to be? (0-7): "));
    EXPECT_EQ(s.RowTrimmed(15), "  Background -");
    EXPECT_EQ(s.RowTrimmed(17), "  (0) (1) (2) (3) (4) (5) (6) (7)");
    s.Press("1\r");
    ASSERT_TRUE(s.WaitFor("Blinking? (Y/N) "));
    EXPECT_EQ(s.RowTrimmed(17), "");
    s.Press("n");
    // The stored value is a DOS attribute: foreground 14 plus background 1 * 16 gives 30.
    ASSERT_TRUE(s.WaitForRow(7, "   (A) Text Color   - 30"));

    struct Case {
        const char* keys;  // item, foreground answer, background answer, blink key
        int row;           // of the item
        int shown;         // the item's value afterwards, shown in its own colour
    };
    // The cases run in order on one session and build on each other, so an item's starting value
    // is what the previous case left. Kludge goes to 15 + 4 * 16 + 128 = 207 and later to 0 + 2 *
    // 16 = 32. Reordering them changes the expected values here and in the final summary.
    const Case cases[] = {
        {"b15\r4\ry", 8, 207},  // blinking white on red
        {"c\r\rn", 9, 14},      // nothing typed: black on black is not stored
        {"d\r\ry", 10, 9},      // blinking is not added to nothing
        {"e20\r\rn", 11, 3},    // a foreground out of range stays cyan
        {"a-1\r\rn", 7, 3},     // -1 is 255: out of range
        {"b256\r2\rn", 8, 32},  // 256 is 0: black on green
        {"cabc\r1\rN", 9, 16},  // letters count as 0
        {"d7\r9\rn", 10, 7},    // a background out of range stays black
    };
    const char* const labels[] = {"Text Color   ", "Kludge Color ", "Quote Color  ", "Tear Color   ", "Origin Color "};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        s.Press(c.keys);
        // Rows 7 to 11 hold items A to E, so row 8 gives 'B' and labels[1]. The labels are padded
        // to one width, which keeps the value in the same column on each row.
        std::string row =
            std::string("   (") + char('A' + c.row - 7) + ") " + labels[c.row - 7] + "- " + std::to_string(c.shown);
        ASSERT_TRUE(WaitRow(s, c.row, row, 43, 23));
        // The value starts in column 23: 7 cells of "   (A) ", 13 of label and 2 of "- " come
        // before it.
        EXPECT_EQ(s.AttrAt(23, c.row), c.shown);
    }
    // A key that is no item only redraws.
    s.Press("x");
    // The key leaves no new text to wait for, so the test waits for quiet output before checking
    // that no question appeared.
    ASSERT_TRUE(s.Settle());
    EXPECT_FALSE(s.Contains("Foreground"));
    s.Press("Q");
    e.ExpectValue(10, "Text(3) Kludge(32) Quote(16) Tear(7) Origin(3)");
    // Each sample in its own attribute.
    EXPECT_EQ(s.AttrAt(31, 10), 3);
    // "Text(3) " is 8 cells and "Kludge(32) " is 11, so the samples begin at columns 31, 39 and
    // 50.
    EXPECT_EQ(s.AttrAt(39, 10), 32);
    EXPECT_EQ(s.AttrAt(50, 10), 16);

    fixtures::ZorvaDefaults expected = fixtures::SampleDefaults();
    expected.textColor = 3;
    expected.kludgeColor = 32;
    expected.quoteColor = 16;
    expected.tearColor = 7;
    expected.originColor = 3;
    EXPECT_EQ(e.QuitAndSave(), expected);
}

// Keys 1-9 toggle the echomail flags and A-J the netmail flags. Row 8 shows each set flag as its
// own key and each clear one as a dash.
TEST(DefaultsFlagsEditor, ScreenAndToggles) {
    fixtures::ZorvaDefaults start = fixtures::SampleDefaults();
    start.netFlags = 0x04BD | 0x0100;  // mbinternet, which no key reaches
    Editor e(start);
    Session& s = *e.s;
    s.Press("h");
    ASSERT_TRUE(s.WaitFor("Which would you like to change?: "));
    EXPECT_EQ(s.RowTrimmed(5), " Echomail / Netmail Default Message Flags -");
    ExpectColours(s, 5, {{8, 9}, {3, 1}, {29, 9}, {2, 1}}, 2);
    EXPECT_EQ(s.RowTrimmed(7), Columns("  EchoMail Flags:", 42, "NetMail Flags:"));
    EXPECT_EQ(s.RowTrimmed(8), Columns("     -------8-", 44, "A--D-FGHIJ"));
    ExpectColours(s, 8, {{9, 11}}, 6);
    ExpectColours(s, 8, {{10, 11}}, 44);
    const char* const rows[] = {
        " (1) Real Names Required                (A) Real Names Required",
        " (2) Visible to All Users               (B) Visible to All Users",
        " (3) Public Statistics Not Updated      (C) File Attaches Permitted",
        " (4) Strip Message Codes                (D) Netmail Credits Not Used",
        " (5) Strip Color Codes                  (E) Public Statistics Not Updated",
        " (6) Filter Ansi                        (F) Strip Message Codes",
        " (7) Filter 8-bit Ascii                 (G) Strip Color Codes",
        " (8) Add Tear/Origin Line               (H) Filter Ansi",
        " (9) Badmsgs: AREA Tag in Subject       (I) Filter 8-bit Ascii",
        "                                        (J) Add Tear/Origin Line",
    };
    for (int row = 10; row <= 19; ++row) EXPECT_EQ(s.RowTrimmed(row), rows[row - 10]);
    ExpectColours(s, 10, {{2, 3}, {1, 11}, {1, 3}, {20, 11}});
    ExpectColours(s, 19, {{1, 3}, {1, 11}, {1, 3}, {21, 11}}, 41);
    EXPECT_EQ(s.Text(2, 23, 35), "  Which would you like to change?: ");

    struct Step {
        const char* keys;
        const char* echo;
        const char* net;
    };
    // Steps are cumulative. The first two switch flag 8 off and on again, so the third, which
    // toggles all nine, leaves only 8 clear.
    const Step steps[] = {
        {"8", "---------", "A--D-FGHIJ"},         {"8", "-------8-", "A--D-FGHIJ"},
        {"123456789", "1234567-9", "A--D-FGHIJ"}, {"abcdefghij", "1234567-9", "-BC-E-----"},
        {"0K", "1234567-9", "-BC-E-----"},  // no flag of either column
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        s.Press(step.keys);
        std::string row = Columns(std::string("     ") + step.echo, 44, step.net);
        // The 35-cell prompt starts at column 2 and ends at column 36, so 37, 23 is the cell just
        // after it. The last step leaves row 8 unchanged, so its text alone cannot show that the
        // keys were handled.
        ASSERT_TRUE(WaitRow(s, 8, row, 37, 23));
    }
    s.Press("q");
    e.ExpectValue(11, "1234567-9/-BC-E-----");
    fixtures::ZorvaDefaults expected = start;
    expected.echoFlags = 0x0020 ^ 0x0C7F;  // the nine echomail members toggled
    // The mask 0x06FF has ten bits and leaves out 0x0100, so the result 0x0342 still carries that
    // bit.
    expected.netFlags = 0x05BD ^ 0x06FF;   // the ten netmail members; mbinternet kept
    EXPECT_EQ(e.QuitAndSave(), expected);
}

TEST(DefaultsAkaChooser, ScreenAndAnswers) {
    Editor e;
    Session& s = *e.s;
    s.Press("L");
    ASSERT_TRUE(s.WaitFor("What would you like to use as your default AKA? "));
    EXPECT_EQ(s.RowTrimmed(6), " Default AKA's -");
    ExpectColours(s, 6, {{13, 9}, {3, 1}}, 2);
    EXPECT_EQ(s.RowTrimmed(8), Columns("   1. 2:250/17", 40, "   11. 0:0/0"));
    EXPECT_EQ(s.RowTrimmed(12), Columns("   5. 2:250/17.4", 40, "   15. 0:0/0"));
    EXPECT_EQ(s.RowTrimmed(16), Columns("   9. 0:0/0", 40, "   19. 0:0/0"));
    EXPECT_EQ(s.RowTrimmed(17), Columns("  10. 0:0/0", 41, "  20. 0:0/0"));
    EXPECT_EQ(s.RowTrimmed(19), "  21. AKA Matching");
    ExpectColours(s, 12, {{4, 7}, {2, 8}, {10, 15}});
    ExpectColours(s, 19, {{4, 7}, {2, 8}, {12, 15}});
    // Enter alone keeps the current choice.
    s.Press("\r");
    e.ExpectValue(15, "AKA Matching");

    struct Case {
        const char* answer;
        const char* shown;
    };
    // Each answer starts from the choice before it. 257 - 256 = 1 picks the first address, and
    // -250 + 256 = 6 picks an empty slot. The empty answer comes after "4" to show that it keeps a
    // real address, not just AKA Matching.
    const Case cases[] = {
        {"0", "AKA Matching"}, {"22", "AKA Matching"}, {"ab", "AKA Matching"},
        {"5", "2:250/17.4"},   {"21", "AKA Matching"}, {"257", "2:250/17"},  // low 8 bits: 1
        {"-250", "0:0/0"},                                                   // low 8 bits: 6
        {"4", "21:1/101"},     {"", "21:1/101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        s.Press("l");
        ASSERT_TRUE(s.WaitFor("default AKA? "));
        s.Press(c.answer);
        s.Press("\r");
        e.ExpectValue(15, c.shown);
    }
    fixtures::ZorvaDefaults expected = fixtures::SampleDefaults();
    expected.defaultAka = 4;
    EXPECT_EQ(e.QuitAndSave(), expected);
}

TEST(DefaultsAnonymousChooser, ScreenAndKeys) {
    fixtures::ZorvaDefaults start = fixtures::SampleDefaults();
    // Stored 1 is the list's item 3, the ^aREALNAME kludge, as the Current line on row 17 shows.
    start.anonymousTracking = 1;
    Editor e(start);
    Session& s = *e.s;
    s.Press("m");
    ASSERT_TRUE(s.WaitFor("Which would you like to change?: "));
    const char* const rows[] = {
        " Anonymous / Anonymous Tracking -",
        "",
        "   Anonymous Types:                         Anonymous Tracking:",
        "",
        "    (A) No Anonymous Allowed                 (1) None",
        "    (B) Anonymous Allowed                    (2) UserID",
        "    (C) Forced Anonymous                     (3) ^aREALNAME Kludge",
        "    (D) Dear Abby",
        "    (E) Any Name                             (Q) Quit",
        "    (F) Real Name/Handle (User chooses)",
        "",
        "    Current: No Anonymous Allowed / ^aREALNAME Kludge",
    };
    for (int row = 6; row <= 17; ++row) EXPECT_EQ(s.RowTrimmed(row), rows[row - 6]);
    ExpectColours(s, 10, {{4, 3}, {1, 3}, {1, 11}, {2, 3}, {20, 11}});
    ExpectColours(s, 10, {{1, 3}, {1, 11}, {1, 3}, {5, 11}}, 46);
    ExpectColours(s, 15, {{5, 3}, {1, 11}, {1, 3}, {18, 11}, {1, 3}, {12, 11}, {1, 3}});
    ExpectColours(s, 17, {{13, 9}, {20, 11}, {3, 9}, {17, 11}});

    struct Step {
        const char* key;
        const char* current;
    };
    // Letters set the type and digits the tracking, and each leaves the other half of the Current
    // line alone. "z" matches no item, so both halves stay.
    const Step steps[] = {
        {"1", "No Anonymous Allowed / None"},  // the list's 1 is the stored 3
        {"f", "Real Name/Handle (User chooses) / None"},
        {"3", "Real Name/Handle (User chooses) / ^aREALNAME Kludge"},
        {"2", "Real Name/Handle (User chooses) / UserID"},
        {"D", "Dear Abby / UserID"},
        {"z", "Dear Abby / UserID"},
        {"b", "Anonymous Allowed / UserID"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        s.Press(step.key);
        ASSERT_TRUE(WaitRow(s, 17, std::string("    Current: ") + step.current, 37, 23));
    }
    s.Press("q");
    // The editor's summary spells this type with a small "allowed", unlike the chooser's own list.
    e.ExpectValue(16, "Anonymous allowed / UserID");
    fixtures::ZorvaDefaults expected = start;
    expected.anonymousType = 2;
    // UserID is 2 both in the list and as stored; only None and the kludge swap numbers, 1 and 3.
    expected.anonymousTracking = 2;
    EXPECT_EQ(e.QuitAndSave(), expected);
}

}  // namespace
