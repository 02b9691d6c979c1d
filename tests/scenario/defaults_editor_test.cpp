// The defaults editor ("/C"): options changed in place and in their sub-screens, and the
// record written back by "Quit and Save".
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "scenario/defaults_session.h"

namespace {

using defaults_session::Editor;
using defaults_session::OptionsFor;
using fixtures::Bytes;
using harness::Session;
namespace key = harness::key;

TEST(DefaultsEditor, InPlaceAnswers) {
    struct Step {
        const char* keys;
        int row;
        const char* shown;
    };
    const Step steps[] = {
        {"nabc\r", 17, "0"},         // not a number
        {"N123456\r", 17, "12345"},  // only five characters are used
        {"N-\r", 17, "0"},           // a sign and nothing after it
        {"n+42\r", 17, "42"},
        {"n  \r", 17, "0"},         // blanks only: not empty, no number
        {"o99999\r", 18, "34463"},  // the low 16 bits
        {"O-1\r", 18, "65535"},
        {"O\r", 18, "65535"},  // empty: kept
        {"n $1f\r", 17, "31"},
        {"pinfo\r", 19, "INFO"},
        {"Preadme.txt\r", 19, "README.T"},  // eight characters, upper case
        {"p\r", 19, "None"},                // empty: no information file
        {"c\r", 6, "s30v"},                 // empty: kept
        {"cabcdefghijklmnopqrstuvwxyz0123\r", 6, "abcdefghijklmnopqrstuvwxyz0123"},
        // Only twenty columns are blanked, so the old tail stays on screen.
        {"Cs1\r", 6, "s1                  uvwxyz0123"},
        {"r\r", 20, "Lakeside Relay * Fair Harbour * +1-555-0142"},
        {"RHere and there\r", 20, "Here and there"},
        {"s", 21, "Yes"},
        {"S", 21, "No"},
        {"s", 21, "Yes"},
        {"i", 12, "Private"},
        {"I", 12, "Public/Private"},
        {"i", 12, "Public"},
        {"j", 13, "Default OFF"},
        {"j", 13, "Mandatory"},
        {"k", 14, "Use Short"},
        {"K", 14, "Use Long"},
        {"k", 14, "None"},
        {"x", 14, "None"},  // no option: nothing happens
    };
    Editor e;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        e.s->Press(step.keys);
        e.ExpectValue(step.row, step.shown);
    }
    fixtures::ZorvaDefaults expected = fixtures::SampleDefaults();
    expected.maxMessages = 31;
    expected.maxDays = 65535;
    expected.infoFile = "";
    expected.postAcs = "s1";
    expected.originLine = "Here and there";
    expected.importAreaTag = 1;
    expected.scanType = 2;
    EXPECT_EQ(e.QuitAndSave(), expected);
}

// Every option once, the sub-screens included, then the record as written.
TEST(DefaultsEditor, EveryOptionOnce) {
    fixtures::ZorvaDefaults start = fixtures::SampleDefaults();
    Editor e(start);
    // A second Telegard whose NETWORK.DAT differs: choosing it does not change the AKAs.
    fixtures::Bbs other = fixtures::SampleBbs();
    other.config.datapath = "C:\\TG2\\DATA\\";
    other.network.aka[4] = {9, 9, 9, 9};
    fixtures::WriteFile(e.bbs / "TG2/CONFIG.TG", fixtures::ConfigTgBytes(other.config));
    fixtures::WriteFile(e.bbs / "TG2/DATA/NETWORK.DAT", fixtures::NetworkBytes(other.network));
    fixtures::WriteFile(e.bbs / "FE2/FASTECHO.CFG", fixtures::ReadFile(fixtures::FastEchoPath(e.bbs.path())));
    Session& s = *e.s;

    s.Press("a");
    ASSERT_TRUE(s.WaitFor("Enter the path to CONFIG.TG: "));
    EXPECT_EQ(s.RowTrimmed(2), "   Enter the path to CONFIG.TG:");  // on a cleared screen
    s.Press("C:\\TG2\r");
    e.ExpectValue(4, "C:\\TG2\\");
    s.Press("B");
    ASSERT_TRUE(s.WaitFor("Enter the path to FASTECHO.CFG: "));
    s.Press("C:\\FE2\r");
    e.ExpectValue(5, "C:\\FE2\\");

    s.Press("cs40\r");
    e.ExpectValue(6, "s40");
    s.Press("ds41\r");
    e.ExpectValue(7, "s41");
    s.Press("es42\r");
    e.ExpectValue(8, "s42");
    s.Press("f%%\r");
    e.ExpectValue(9, "%%");

    s.Press("g");
    ASSERT_TRUE(s.WaitFor("Which color would you like to change?: "));
    s.Press("a");
    ASSERT_TRUE(s.WaitFor("foreground color to be?"));
    s.Press("14\r");
    ASSERT_TRUE(s.WaitFor("background color to be?"));
    s.Press("1\r");
    ASSERT_TRUE(s.WaitFor("Blinking?"));
    s.Press("n");
    ASSERT_TRUE(s.WaitForRow(7, "Text Color   - 30"));
    s.Press("q");
    e.ExpectValue(10, "Text(30) Kludge(3) Quote(14) Tear(9) Origin(11)");

    s.Press("h");
    ASSERT_TRUE(s.WaitFor("Netmail Default Message Flags"));
    s.Press("8a");
    ASSERT_TRUE(s.WaitForRow(8, "---------"));
    s.Press("q");
    e.ExpectValue(11, "---------/---D-FGHIJ");

    s.Press("i");
    e.ExpectValue(12, "Private");
    s.Press("j");
    e.ExpectValue(13, "Default OFF");
    s.Press("k");
    e.ExpectValue(14, "Use Short");

    s.Press("l");
    ASSERT_TRUE(s.WaitFor("default AKA? "));
    EXPECT_EQ(s.RowTrimmed(12), "   5. 2:250/17.4                          15. 0:0/0");
    s.Press("5\r");
    e.ExpectValue(15, "2:250/17.4");

    s.Press("m");
    ASSERT_TRUE(s.WaitFor("Current: "));
    s.Press("c2q");
    e.ExpectValue(16, "Forced anonymous / UserID");

    s.Press("n500\r");
    e.ExpectValue(17, "500");
    s.Press("o30\r");
    e.ExpectValue(18, "30");
    s.Press("pbull\r");
    e.ExpectValue(19, "BULL");
    s.Press("rMy origin\r");
    e.ExpectValue(20, "My origin");
    s.Press("s");
    e.ExpectValue(21, "Yes");

    // Up arrives as 0 and scan code 72, the code of H: the flags editor opens.
    s.Press(key::Up);
    ASSERT_TRUE(s.WaitFor("Netmail Default Message Flags"));
    s.Press("q");
    ASSERT_TRUE(s.WaitFor("Quit and Save"));

    fixtures::ZorvaDefaults expected = start;
    expected.configTgFile = "C:\\TG2\\CONFIG.TG";
    expected.fastEchoCfgFile = "C:\\FE2\\FASTECHO.CFG";
    expected.postAcs = "s40";
    expected.readAcs = "s41";
    expected.sysopAcs = "s42";
    expected.networkAcs = "%%";
    expected.textColor = 30;
    expected.echoFlags = 0x0000;
    expected.netFlags = 0x04BC;
    expected.postingType = 2;
    expected.scanType = 1;
    expected.signatures = 1;
    expected.defaultAka = 5;
    expected.anonymousType = 3;
    expected.anonymousTracking = 2;
    expected.maxMessages = 500;
    expected.maxDays = 30;
    expected.infoFile = "BULL";
    expected.originLine = "My origin";
    expected.importAreaTag = 1;
    fixtures::ZorvaDefaults saved = e.QuitAndSave("q");
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved.version, "1.02");
    EXPECT_EQ(s.ScreenText().find_first_not_of(" \n"), std::string::npos) << s.Dump();
}

// Codes from a damaged file show as nothing, and every option keeps its row.
TEST(DefaultsEditor, CodesOutOfRangeShowNothing) {
    fixtures::ZorvaDefaults damaged = fixtures::SampleDefaults();
    damaged.postingType = 0;
    damaged.scanType = 9;
    damaged.signatures = 3;
    damaged.defaultAka = 0;
    damaged.anonymousType = 7;
    damaged.anonymousTracking = 0;
    Editor e(damaged);
    ASSERT_TRUE(e.s->Settle());
    EXPECT_EQ(e.s->RowTrimmed(12), "    I. Posting Type         :");
    EXPECT_EQ(e.s->RowTrimmed(13), "    J. Scan Type            :");
    EXPECT_EQ(e.s->RowTrimmed(14), "    K. Signatures           :");
    EXPECT_EQ(e.s->RowTrimmed(15), "    L. Default AKA          :");
    EXPECT_EQ(e.s->RowTrimmed(16), "    M. Anonymous / Tracking :  /");
    EXPECT_EQ(e.s->RowTrimmed(17), "    N. Max # of Messages    : 1000");
    // Stepping leaves a code outside its cycle alone.
    e.s->Press("ijk");
    e.ExpectValue(14, "");
    EXPECT_EQ(e.QuitAndSave(), damaged);
}

// Stored attributes are shown as they are: black on black is invisible but keeps its
// place, and bit 7 blinks.
TEST(DefaultsEditor, ColourSamplesInTheirOwnAttributes) {
    fixtures::ZorvaDefaults start = fixtures::SampleDefaults();
    start.textColor = 0;
    start.kludgeColor = 0x8F;
    Editor e(start);
    ASSERT_TRUE(e.s->Settle());
    EXPECT_EQ(e.s->RowTrimmed(10), "    G. Colors               : Text(0) Kludge(143) Quote(14) Tear(9) Origin(11)");
    defaults_session::ExpectColours(*e.s, 10, {{8, 0}, {12, 0x8F}, {10, 14}, {8, 9}, {10, 11}}, 31);
    EXPECT_EQ(e.s->AttrAt(31 + 48, 10), 7);  // after the samples: light grey again
}

// "Quit and Save" writes record 0 back as it was read: the version, the bytes after each
// text's length, and whatever follows the record in the file stay as they were.
TEST(DefaultsEditor, SaveCarriesWhatItDoesNotChange) {
    fixtures::Layout layout = fixtures::ThisBuild();
    auto at = [layout](size_t dos) { return fixtures::ZorvaOffset(layout, dos); };
    Bytes before = fixtures::ZorvaDatBytes(fixtures::SampleDefaults(), layout);
    const Bytes version = {3, '0', '.', '9', 'x', 'y'};
    std::copy(version.begin(), version.end(), before.begin());
    before[at(248) + 10] = 0xAA;                      // behind the sysop ACS "s255"
    before[at(396) + 8] = 'Z';                        // behind the empty information file
    before.insert(before.end(), {1, 2, 3, 4, 5, 6});  // beyond record 0
    for (const char* keys : {"", "s"}) {
        SCOPED_TRACE(keys);
        fixtures::TempDir bbs;
        fixtures::WriteSampleBbs(bbs.path());
        fixtures::WriteFile(bbs / "ZORVA.DAT", before);
        Session s(OptionsFor(bbs, {"/C"}));
        ASSERT_TRUE(s.WaitFor("Change Which Option?: "));
        s.Press(keys);
        s.Press("Q");
        EXPECT_EQ(s.WaitExit().code, 0);
        Bytes expected = before;
        if (*keys != 0) expected[at(409)] = 1;  // only importAreaTag
        EXPECT_EQ(fixtures::Hex(fixtures::ReadFile(bbs / "ZORVA.DAT")), fixtures::Hex(expected));
    }
}

// What the editor reads on entry must be there: otherwise the I/O error report ends the
// program before the screen is drawn, and ZORVA.DAT is left as it was.
TEST(DefaultsEditor, EntryStopsOnWhatCannotBeRead) {
    struct Case {
        const char* what;
        int error;
        std::function<void(fixtures::TempDir&, fixtures::ZorvaDefaults&)> spoil;
    };
    const Case cases[] = {
        {"CONFIG.TG gone", 2,
         [](fixtures::TempDir&, fixtures::ZorvaDefaults& d) { d.configTgFile = "C:\\TG\\GONE.TG"; }},
        {"CONFIG.TG short", 100,
         [](fixtures::TempDir& bbs, fixtures::ZorvaDefaults&) {
             fixtures::Truncate(fixtures::ConfigTgPath(bbs.path()), 8611);
         }},
        {"NETWORK.DAT gone", 2,
         [](fixtures::TempDir& bbs, fixtures::ZorvaDefaults&) {
             std::remove(fixtures::DataPath(bbs.path(), "NETWORK.DAT").c_str());
         }},
        {"NETWORK.DAT short", 100,
         [](fixtures::TempDir& bbs, fixtures::ZorvaDefaults&) {
             fixtures::Truncate(fixtures::DataPath(bbs.path(), "NETWORK.DAT"), 1075);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir bbs;
        fixtures::WriteSampleBbs(bbs.path());
        fixtures::ZorvaDefaults start = fixtures::SampleDefaults();
        c.spoil(bbs, start);
        fixtures::WriteZorvaDat(bbs.path(), fixtures::ThisBuild(), start);
        Bytes before = fixtures::ReadFile(bbs / "ZORVA.DAT");
        Session s(OptionsFor(bbs, {"/C"}));
        harness::ExitStatus end = s.WaitExit();
        EXPECT_EQ(end.code, c.error);
        char report[32];
        std::snprintf(report, sizeof report,
                      fixtures::ThisBuildIsOs2() ? "Runtime error %d at " : "Runtime error %03d at ", c.error);
        EXPECT_TRUE(s.Contains(report)) << s.Dump();
        EXPECT_FALSE(s.Contains("Quit and Save")) << s.Dump();
        EXPECT_EQ(fixtures::ReadFile(bbs / "ZORVA.DAT"), before);
    }
}

}  // namespace
