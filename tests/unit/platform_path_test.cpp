// The pure DOS path rules: reading a path text, folding, the drive map, name choice.
#include <gtest/gtest.h>

#include "platform/dos_path.h"

namespace {

using Names = std::vector<std::string>;

// Each row pins down four separate results of ParseDosPath: drive letter, leading separator,
// trailing separator and the names between. Drive and root are independent, so "d:fido/nodes.dat"
// has a drive but is not rooted, while "\TG\\DATA" is rooted with drive 0.
TEST(DosPathText, TakenApart) {
    struct Case {
        const char* text;
        char drive;
        bool rooted, endsInSeparator;
        Names names;
    };
    // Runs of separators yield no empty name, and ".." stays in the list as an ordinary name
    // because folding is left to AppendNames. A lower-case drive letter comes back in upper case.
    // In "1:\x" the text "1:" becomes the first name, so the path is not rooted even though a
    // separator follows.
    const Case cases[] = {
        {"C:\\TG\\DATA\\", 'C', true, true, {"TG", "DATA"}},
        {"d:fido/nodes.dat", 'D', false, false, {"fido", "nodes.dat"}},
        {"\\TG\\\\DATA", 0, true, false, {"TG", "DATA"}},
        {"/TG/DATA/", 0, true, true, {"TG", "DATA"}},  // "/" is a DOS separator: the current drive's root
        {"C:/TG", 'C', true, false, {"TG"}},
        {"..\\x.cfg", 0, false, false, {"..", "x.cfg"}},
        {"C:", 'C', false, false, {}},
        {"", 0, false, false, {}},
        {"1:\\x", 0, false, false, {"1:", "x"}},  // only a letter makes a drive
    };
    for (const Case& c : cases) {
        DosPath p = ParseDosPath(c.text);
        EXPECT_EQ(p.drive, c.drive) << c.text;
        EXPECT_EQ(p.rooted, c.rooted) << c.text;
        EXPECT_EQ(p.endsInSeparator, c.endsInSeparator) << c.text;
        EXPECT_EQ(p.names, c.names) << c.text;
    }
}

TEST(DosPathText, EndsAtNul) {
    // The explicit length 25 keeps the NUL and the nine characters after it in the string; without
    // it the constructor would stop at the NUL and the test would prove nothing.
    std::string text("C:\\TG\\CONFIG.TG\0junk\\more", 25);
    EXPECT_EQ(ParseDosPath(text).names, (Names{"TG", "CONFIG.TG"}));
}

// Cutting one text at every length from 0 to its full size covers the half-finished states: a lone
// "c", a bare drive, a path ending in one dot or in a doubled separator.
TEST(DosPathText, EveryCutOfATextReadsAsCleanNames) {
    const std::string text = "c:\\TG\\..\\.\\\\Data/x.dat\\";
    for (size_t n = 0; n <= text.size(); ++n) {
        DosPath p = ParseDosPath(text.substr(0, n));
        std::vector<std::string> place;
        // Starting from an empty place treats the path as if read from the root, so a cut ending
        // in "TG\.." leaves no names at all.
        AppendNames(place, p.names);
        for (const std::string& name : place) {
            EXPECT_FALSE(name.empty() || name == "." || name == "..") << n;
            EXPECT_EQ(name.find_first_of("\\/"), std::string::npos) << n;
        }
        // DosForm needs a letter, and p.drive is 0 for the cuts "" and "c", so C stands in for it
        // there. The letter does not affect the comparison, which looks only at the names.
        std::string form = DosForm(p.drive ? p.drive : 'C', place, p.endsInSeparator);
        EXPECT_EQ(ParseDosPath(form).names, place) << n;  // the DOS form reads back the same
    }
}

TEST(DosPathText, FoldsDotsAndStopsAtRoot) {
    struct Case {
        Names place, names, expected;
    };
    // In the first row DATA is added, "." changes nothing, ".." removes DATA and x follows,
    // leaving TG and x. In the second, the first ".." removes TG and the other two find nothing to
    // remove, so they are ignored rather than kept or treated as an error.
    const Case cases[] = {
        {{"TG"}, {"DATA", ".", "..", "x"}, {"TG", "x"}},
        {{"TG"}, {"..", "..", "..", "FE"}, {"FE"}},
        {{}, {".."}, {}},
    };
    for (const Case& c : cases) {
        Names place = c.place;
        AppendNames(place, c.names);
        EXPECT_EQ(place, c.expected);
    }
}

TEST(DriveMapText, ReadInLetterOrderSkippingBadEntries) {
    // Of the nine entries, x has no "=", E is relative, "=/y" has no letter and 7 is not a letter,
    // so these four are dropped. The two C entries share one slot, which leaves C, D and F in
    // letter order, whatever order the text gave them in.
    std::vector<DriveMapping> drives =
        ParseDriveMap("d=/srv/fido/;C=/srv/bbs/c;x;E=relative;=/y;F=/;C=/srv/bbs/./c2;7=/z");
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].drive, 'C');
    EXPECT_EQ(drives[0].hostNames, (Names{"srv", "bbs", "c2"}));  // the later entry wins
    EXPECT_EQ(drives[1].drive, 'D');
    EXPECT_EQ(drives[1].hostNames, (Names{"srv", "fido"}));
    // Mapping a drive to "/" is valid and is stored as an empty name list, so empty hostNames
    // means the host root, not a missing entry.
    EXPECT_EQ(drives[2].drive, 'F');
    EXPECT_TRUE(drives[2].hostNames.empty());
}

TEST(DriveMapText, EveryEntryThatMapsNothingIsAMistake) {
    struct Case {
        const char* text;
        std::vector<DriveMapMistake> mistakes;
    };
    // One entry yields at most one mistake. " D=/b" also fails to start with a letter, yet it is
    // reported for its blank, so the blank has to be tested before the letter. The entry is quoted
    // back as written, blank and case included. A repeated drive is reported with the earlier
    // entry's text, although the later one takes effect.
    const Case cases[] = {
        {"C=/srv/bbs;d=/srv/fido", {}},
        {"C=/srv/bbs;;D=/srv/fido;", {}},  // empty entries name nothing
        {"C=", {{"C=", "names no directory after \"=\""}}},
        {"1=/x", {{"1=/x", "does not start with one drive letter A to Z and \"=\""}}},
        {"CC=/x", {{"CC=/x", "does not start with one drive letter A to Z and \"=\""}}},
        {"=/x", {{"=/x", "does not start with one drive letter A to Z and \"=\""}}},
        {"C=srv/bbs", {{"C=srv/bbs", "names a relative directory; it must start with \"/\""}}},
        {"C:/srv", {{"C:/srv", "is not of the form X=/directory"}}},
        {"C=/srv/bbs ", {{"C=/srv/bbs ", "begins or ends with a blank"}}},
        {"C=/a; D=/b", {{" D=/b", "begins or ends with a blank"}}},
        {"C=/a;c=/b", {{"c=/b", "maps drive C a second time, after \"C=/a\""}}},
    };
    for (const Case& c : cases) {
        std::vector<DriveMapMistake> mistakes;
        ParseDriveMap(c.text, &mistakes);
        // The size must match before the loop indexes both lists; a plain EXPECT would let it run
        // past the end of the shorter one.
        ASSERT_EQ(mistakes.size(), c.mistakes.size()) << c.text;
        for (size_t k = 0; k < mistakes.size(); ++k) {
            EXPECT_EQ(mistakes[k].entry, c.mistakes[k].entry) << c.text;
            EXPECT_EQ(mistakes[k].problem, c.mistakes[k].problem) << c.text;
        }
    }
}

// Drives are compared name by name, and the mapping with the most matching names wins.
// /srv/fido/NODES.DAT fits both C (one name) and D (two), so D is chosen and only NODES.DAT is
// left in rest. /srv/fidonet matches neither "fido" nor "fi" as a whole name and falls back to C.
TEST(DriveMapText, LongestMatchFindsTheDrive) {
    std::vector<DriveMapping> drives = ParseDriveMap("C=/srv;D=/srv/fido;E=/srv/fi");
    struct Case {
        Names host;
        bool found;
        char drive;
        Names rest;
    };
    const Case cases[] = {
        {{"srv", "fido", "NODES.DAT"}, true, 'D', {"NODES.DAT"}},
        {{"srv", "fidonet"}, true, 'C', {"fidonet"}},  // whole names only
        {{"srv"}, true, 'C', {}},
        {{"home", "sysop"}, false, 0, {}},
    };
    for (const Case& c : cases) {
        char drive = 0;
        Names rest;
        EXPECT_EQ(DriveOfHostNames(drives, c.host, drive, rest), c.found);
        // The drive and rest expected in a not-found row are only fillers, so they are not
        // compared.
        if (!c.found) continue;
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(DosPathText, Forms) {
    EXPECT_EQ(DosForm('C', {"TG", "DATA"}, true), "C:\\TG\\DATA\\");
    // With no names the root separator is still written, even when no trailing one is asked for,
    // since "C:" alone would mean the drive's current directory.
    EXPECT_EQ(DosForm('C', {}, false), "C:\\");
    EXPECT_EQ(HostForm({"opt", "Zorva"}, false), "/opt/Zorva");
    EXPECT_EQ(HostForm({}, false), "/");
    // The byte 0x84 lies outside ASCII and must pass through unchanged; only the letters a to z
    // are raised.
    EXPECT_EQ(UpperCaseText("c:\\tg\\Config.tg \x84"), "C:\\TG\\CONFIG.TG \x84");
}

TEST(NameChoice, ExactFirstThenFirstSorted) {
    const Names entries = {"config.tg", "Config.TG", "CONFIG.TG", "other"};
    struct Case {
        const char* wanted;
        bool found;
        const char* chosen;
    };
    const Case cases[] = {
        {"Config.TG", true, "Config.TG"}, {"config.TG", true, "CONFIG.TG"}, {"CONFIG.tg", true, "CONFIG.TG"},
        {"OTHER", true, "other"},         {"config.t", false, ""},
    };
    for (const Case& c : cases) {
        std::string chosen;
        EXPECT_EQ(ChooseName(entries, c.wanted, chosen), c.found) << c.wanted;
        if (c.found) { EXPECT_EQ(chosen, c.chosen) << c.wanted; }
    }
}

// The names DOSBox 0.74 showed for this directory, listed by the host in this order
// (its DIR and TYPE of every name gave these pairs).
TEST(DosView, AliasesAsTheEmulatorMakesThem) {
    // The order of rows is part of the data, because an alias number depends on the names before
    // it. The stem shrinks as the number grows so that the base stays within eight characters:
    // TELEGA~9 is followed by TELEG~10. TELEGA~3.TXT does not use up TELEGA~3, since the extension
    // differs.
    const std::pair<const char*, const char*> listing[] = {
        {"foo.", "FOO"},
        {"ab+c.d", "AB+C.D"},
        {"telegard-data12", "TELEGA~1"},
        {"ba", "BA"},
        {"telegard-data10", "TELEGA~2"},
        {"a.b.c", "A.B.C"},
        {"VERYLONGNAME.TXT", "VERYLO~1.TXT"},
        {"telegard-data7", "TELEGA~3"},
        {"telegard-data1", "TELEGA~4"},
        {"telegard-data3", "TELEGA~5"},
        {"telegard-data4", "TELEGA~6"},
        {"verylongname.TXT", "VERYLO~2.TXT"},
        {"TELEGA~3.TXT", "TELEGA~3.TXT"},
        {"telegard-data11", "TELEGA~7"},
        {"telegard-data5", "TELEGA~8"},
        {"x y.txt", "XY~1.TXT"},  // blanks go, and force an alias
        {"abc[1]", "ABC[1]"},
        {"telegard-data2", "TELEGA~9"},
        {"tele.dat.bak", "TELE~1.BAK"},  // the last extension
        {"telegard-data9", "TELEG~10"},  // two digits take a letter
        {"telega~1", "TELEG~11"},        // a host name that an alias already took
        {"telegard-data6", "TELEG~12"},
        {".hidden", "HIDDEN~1"},
        {"telegard-data8", "TELEG~13"},
        {"mareas.dat", "MAREAS.DAT"},
        {"MAREAS.DAT", "MAREAS~1.DAT"},  // the second of twins
        {"index.html", "INDEX~1.HTM"},
    };
    Names entries;
    for (const auto& [host, shown] : listing) entries.push_back(host);
    // The whole listing is converted in one call; names converted one at a time would lose the
    // numbering.
    Names shown = DosNamesOfEntries(entries);
    ASSERT_EQ(shown.size(), entries.size());
    for (size_t k = 0; k < entries.size(); ++k) EXPECT_EQ(shown[k], listing[k].second) << entries[k];
}

TEST(DosView, NamesDosCanOpen) {
    for (const char* name : {"A", "MAREAS.DAT", "mareas.dat", "TELEGA~1", "12345678.123", "$#@()!%{.}`~", "_-'&+^.X"}) {
        EXPECT_TRUE(IsDosName(name)) << name;
    }
    for (const char* name : {"", ".AB", "TELEGARD-DATA", "123456789", "A.1234", "A.B.C", "A.", "X Y", "ABC[1]", "A*",
                             "A?", "A;B", "A,B", "A=B", "b\xc3\xa9"}) {
        EXPECT_FALSE(IsDosName(name)) << name;
    }
}

TEST(DosView, OneEntryPerNameOrTwins) {
    const Names entries = {"mareas.dat", "MAREAS.DAT", "Mscan.dat",       "telegard-data",
                           "TELEGA~2",   "telegard-x", "message-base.dat"};
    struct Case {
        const char* wanted;
        bool longNames;
        const char* chosen;  // "" for none
        Names twins;
    };
    const Case cases[] = {
        {"MSCAN.DAT", false, "Mscan.dat", {}},
        {"mscan.DAT", true, "Mscan.dat", {}},
        {"MAREAS.DAT", false, "", {"mareas.dat", "MAREAS.DAT"}},
        {"mareas.dat", true, "", {"mareas.dat", "MAREAS.DAT"}},
        {"MAREAS~1.DAT", false, "MAREAS.DAT", {}},  // the twin as the emulator shows it
        {"telega~1", false, "telegard-data", {}},
        {"TELEGA~2", false, "", {"TELEGA~2", "telegard-x"}},  // a host name and an alias
        {"TELEGARD-DATA", false, "", {}},                     // DOS cannot open it
        {"TELEGARD-DATA", true, "telegard-data", {}},
        {"MESSAG~1.DAT", false, "message-base.dat", {}},
        {"NODES.DAT", false, "", {}},
    };
    for (const Case& c : cases) {
        NameChoice choice = ChooseDosName(entries, c.wanted, c.longNames);
        EXPECT_EQ(choice.found ? choice.chosen : "", c.chosen) << c.wanted;
        EXPECT_EQ(choice.twins, c.twins) << c.wanted;
    }
}

}  // namespace

namespace {

// How DOS (DOSBox 0.74) takes a name from a path before it looks it up.
TEST(DosTakes, NamesCutToEightDotThree) {
    struct Case {
        const char* written;
        const char* cut;    // DosCutName ("" for no name)
        const char* longs;  // DosNameAsTaken with long names (the OS/2 build)
    };
    const Case cases[] = {
        {"TELEGARD-DATA", "TELEGARD", "TELEGARD-DATA"},
        {"telegard-data", "telegard", "telegard-data"},  // the letters keep their case
        {"NETWORK.DATA", "NETWORK.DAT", "NETWORK.DATA"},
        {"LONGFILENAME.TXT", "LONGFILE.TXT", "LONGFILENAME.TXT"},
        {"FILE.HTML", "FILE.HTM", "FILE.HTML"},
        {"MAREAS.DAT", "MAREAS.DAT", "MAREAS.DAT"},
        {"12345678", "12345678", "12345678"},
        {"123456789", "12345678", "123456789"},
        {"TRAIL.", "TRAIL", "TRAIL"},  // a final dot means nothing
        {"TELEGARD-DATA.", "TELEGARD", "TELEGARD-DATA"},
        {"TRAIL..", "", "TRAIL."},  // a second dot: no name DOS takes
        {"A.B.C", "", "A.B.C"},
        {".PROFILE", "", ".PROFILE"},  // nothing before the dot
        {"TELEGA~1", "TELEGA~1", "TELEGA~1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DosCutName(c.written), c.cut) << c.written;
        EXPECT_EQ(DosNameAsTaken(c.written, true), c.longs) << c.written;
        // The DOS build takes only what it can open.
        const std::string cut = DosCutName(c.written);
        EXPECT_EQ(DosNameAsTaken(c.written, false), cut.empty() || !IsDosName(cut) ? "" : cut) << c.written;
    }
    EXPECT_EQ(DosNameAsTaken(".PRO", false), "");
    EXPECT_EQ(DosNameAsTaken("A[1]", false), "");  // a character DOS does not allow
}

TEST(DosTakes, DeviceNamesInAnyCaseWithOrWithoutAnExtension) {
    for (const char* name : {"CON", "con", "PRN", "AUX", "NUL", "nul.jhr", "Com1", "COM9.SQD", "LPT1", "lpt9.x",
                             "CLOCK$", "clock$.jdt", "CON.", "AUX.JHR"}) {
        EXPECT_TRUE(IsDosDeviceName(name)) << name;
    }
    for (const char* name : {"CONS", "CONFIG", "NULL", "COM0", "COM10", "LPT0", "LPT", "COM", "CLOCK", "XCON",
                             "AUXILIAR.JHR", "PRN1", "TELEGARD"}) {
        EXPECT_FALSE(IsDosDeviceName(name)) << name;
    }
}

// A name is looked up as DOS takes it: cut, then in any letter case or by its alias;
// a final dot means nothing on either side.
TEST(DosTakes, CutNamesAndFinalDotsFindTheirEntries) {
    const Names entries = {"telegard", "telegard-data", "longdirectory", "trail.",
                           "trail2",   "file.",         "network.data",  "Mareas.Dat"};
    struct Case {
        const char* wanted;
        const char* dos;  // the DOS build's choice, "" for none
        const char* os2;  // the OS/2 build's
    };
    const Case cases[] = {
        {"TELEGARD-DATA", "telegard", "telegard-data"},  // cut to a name another entry has
        {"TELEGARD", "telegard", "telegard"},
        {"LONGDIRECTORY", "", "longdirectory"},  // LONGDIRE is no entry's name (its alias is LONGDI~1)
        {"LONGDI~1", "longdirectory", "longdirectory"},
        {"TRAIL", "trail.", "trail."},
        {"TRAIL.", "trail.", "trail."},
        {"TRAIL2.", "trail2", "trail2"},
        {"TRAIL..", "", ""},
        {"FILE", "file.", "file."},
        {"FILE.", "file.", "file."},
        {"NETWORK.DATA", "", "network.data"},  // NETWORK.DAT is no entry's name (NETWOR~1.DAT)
        {"MAREAS.DATA", "Mareas.Dat", ""},
        {"MAREAS.DAT", "Mareas.Dat", "Mareas.Dat"},
    };
    for (const Case& c : cases) {
        for (bool longNames : {false, true}) {
            NameChoice choice = ChooseDosName(entries, c.wanted, longNames);
            EXPECT_TRUE(choice.twins.empty()) << c.wanted;
            EXPECT_EQ(choice.found ? choice.chosen : "", longNames ? c.os2 : c.dos) << c.wanted << " " << longNames;
        }
    }
    // "trail" and "trail." both there: one DOS name for two entries.
    EXPECT_EQ(ChooseDosName({"trail", "trail."}, "TRAIL.", false).twins, (Names{"trail", "trail."}));
    EXPECT_EQ(ChooseDosName({"trail", "trail."}, "TRAIL", true).twins, (Names{"trail", "trail."}));
}

}  // namespace
