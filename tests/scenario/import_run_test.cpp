// The import run end to end: a group or "Import All" is chosen at the group screen and
// every taken FastEcho area becomes a MAREAS.DAT record, checked byte by byte, with the
// scan bits of MSCAN.DAT, the console lines, the summary and the area limit.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

using fixtures::Bytes;
using fixtures::FeArea;

// Launch waits for this text, so a test that has started its session can press a group key
// straight away.
const char* const kPrompt = "Which Group would you like to import?";

// Local clock as seconds since 1970 with no time zone applied (exact for 1970-2099).
int32_t LocalSecondsNow() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // timegm reads the local clock fields as if they were UTC, which shifts the result by the zone
    // offset: at 12:00 UTC in a zone two hours ahead the fields say 14:00, and the result is 7200
    // more than time() gave. The creation stamps in new records are compared with this number, so
    // a plain time() would be off by that offset.
    return int32_t(timegm(&local));
}

// A small Telegard and FastEcho set-up whose every value a test may change before Start.
struct ImportSetup {
    // Declared before the session and therefore destroyed after it, so the directory outlives the
    // program that works in it.
    fixtures::TempDir dir;
    fixtures::Bbs bbs;
    fixtures::ZorvaDefaults defaults;
    // File contents as Launch finds them just before the program starts. They are the reference
    // for every "unchanged" check and for the bytes a new record inherits.
    Bytes mareasBefore, mscanBefore, zorvaBefore;
    // Taken by Choose on either side of the run; a new record's creation time must lie between
    // them, both ends included.
    int32_t startSeconds = 0, endSeconds = 0;
    std::unique_ptr<harness::Session> session;

    ImportSetup() {
        // 16 bytes give each user 128 scan bits, one per area, which is ample for the few areas
        // most tests use.
        bbs.config.mscanrecsize = 16;
        bbs.nodeStatuses = {0, 1};
        bbs.network.aka[0] = {1, 100, 1, 0};
        bbs.network.aka[1] = {3, 300, 3, 0};
        // The number stored in an area record is the index here plus one, so a zone 2 address
        // matches AKA 3 and zone 3 matches AKA 2. Zone 5 has no entry and falls back to 1.
        bbs.network.aka[2] = {2, 200, 2, 0};
        bbs.network.aka[3] = {4, 400, 4, 1};
        bbs.network.aka[5] = {2, 222, 22, 0};  // a later AKA of zone 2 never wins
        bbs.users = 4;
        // The highest QWK number, 12, sits on the middle record and not on the last. New areas are
        // expected to count on from 13, which tells "highest plus one" apart from "last plus one"
        // (8) and from the record count.
        bbs.mareas = {Existing("General chat", "GENERAL", 5), Existing("Local news", "LOCALNEW", 12),
                      Existing("The last area with a long name of forty!", "LASTAREA", 7)};
        // The last record is the buffer the first new record is built over, so giving it alone a
        // different fill shows whether the inherited bytes really come from there.
        bbs.mareas.back().fill = 0x99;
        // The position is the group number: 1 is chosen with B, 7 with H. The empty entries are
        // groups without a name, which "Import All" still takes.
        bbs.fastecho.groupNames = {"Local areas", "FidoNet echoes", "", "", "", "", "", "H group"};
        // An area's addressIndex picks from this list: 0 is zone 2, 1 is zone 5, 2 is zone 3.
        // Index 3 and up lie beyond it.
        bbs.fastecho.addresses = {{2, 200, 2, 0}, {5, 500, 5, 0}, {3, 300, 3, 0}};

        // The values below differ from field to field wherever neighbours could be mixed up, so a
        // default copied to the wrong offset shows up in the byte comparison.
        defaults = fixtures::SampleDefaults();
        defaults.readAcs = "s20";
        defaults.postAcs = "s30v";
        defaults.sysopAcs = "s255";
        defaults.networkAcs = "%n";
        defaults.textColor = 0x17;
        defaults.kludgeColor = 0x03;
        defaults.quoteColor = 0x8E;
        defaults.tearColor = 0x09;
        defaults.originColor = 0x0B;
        defaults.echoFlags = 0xF021;  // bits 12-15 belong to no flag and are copied too
        defaults.netFlags = 0x04BD;
        defaults.postingType = 3;
        // 0 and 2 make the import set the new areas' scan bits for every user, 1 makes it clear
        // them. Tests that compare MSCAN.DAT bit by bit rely on this 0.
        defaults.scanType = 0;
        defaults.signatures = 2;
        defaults.anonymousType = 5;
        defaults.anonymousTracking = 2;
        // A plain AKA number, copied into each record by a group import. The value 21 asks for
        // zone matching instead.
        defaults.defaultAka = 7;
        defaults.originLine = "Zorva test system";
        defaults.infoFile = "INFO";
        defaults.maxMessages = 500;
        defaults.maxDays = 30;
        // 0 names a new area after its description, 1 after its tag.
        defaults.importAreaTag = 0;
    }

    static fixtures::MArea Existing(const std::string& name, const std::string& file, int32_t qwk) {
        return fixtures::BareMArea(name, file, qwk);
    }

    std::string Data(const char* name) const { return fixtures::DataPath(dir.path(), name); }
    // Present while the program waits at the group screen and gone once a run has ended normally
    // or at the area limit.
    std::string Lock() const { return fixtures::SemaPath(dir.path()) + "/TGLOCK.1"; }

    // Writes the tree and starts the program; returns at the group screen.
    void Start() {
        // Tests that must alter a written file call Write and Launch themselves and make the
        // change between the two.
        Write();
        Launch();
    }
    void Write() {
        fixtures::WriteBbs(dir.path(), bbs);
        fixtures::WriteZorvaDat(dir / "PROG", fixtures::ThisBuild(), defaults);
    }
    void Launch() {
        // Written again so that the path it returns can be read back below; the content is the
        // same unless the test has changed the defaults since Write.
        std::string zorva = fixtures::WriteZorvaDat(dir / "PROG", fixtures::ThisBuild(), defaults);
        // Read here and not in Write, so that whatever a test did to the files in between counts
        // as the state before the run.
        mareasBefore = fixtures::ReadFile(Data("MAREAS.DAT"));
        mscanBefore = fixtures::ReadFile(Data("MSCAN.DAT"));
        zorvaBefore = fixtures::ReadFile(zorva);
        harness::RunOptions options;
        options.programDir = dir / "PROG";
        options.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}};
        session = std::make_unique<harness::Session>(options);
        // ASSERT_TRUE compiles only in a function that returns void. When it fails it returns from
        // Launch alone, not from the test that called it.
        ASSERT_TRUE(session->WaitFor(kPrompt));
    }

    // Presses the key and waits for the end of the run.
    harness::ExitStatus Choose(std::string_view key) {
        // The clock must be read before the key goes out, since the program may stamp its first
        // record at once.
        startSeconds = LocalSecondsNow();
        session->Press(key);
        harness::ExitStatus status = session->WaitExit(30000);
        endSeconds = LocalSecondsNow();
        return status;
    }

    // Decodes the whole file, so the existing areas come first and the new ones follow in the
    // order they were taken.
    std::vector<fixtures::MArea> Areas() const {
        return fixtures::DecodeMAreas(fixtures::ReadFile(Data("MAREAS.DAT")));
    }
};

FeArea Area(const std::string& tag, int group, int type, int format, const std::string& path,
            const std::string& description = "", int addressIndex = 0) {
    // Type 0 is imported as an echo area and 1 as netmail, while 2 is passed over. Formats 2 and 3
    // are taken; 1 and 7 are passed over. Group 0 is A, 1 is B, and so on.
    FeArea a;
    a.tag = tag;
    a.group = uint8_t(group);
    a.areaType = uint8_t(type);
    a.format = uint8_t(format);
    a.path = path;
    a.description = description;
    a.addressIndex = uint8_t(addressIndex);
    return a;
}

// The record the import must build: the fields written over the buffer it was built in,
// whose other bytes (text tails, bytes 342-379) carry over.
struct Expect {
    std::string name, msgpath, filename;
    // Selects both the flag word (netFlags or echoFlags) and the area type byte.
    bool netmail;
    int format;
    // The AKA number counted from 1: either the sysop's default or the one found by zone.
    int akanum;
    // Counts on from the highest number among the existing areas, one step for each area appended;
    // skipped areas use up no number.
    int32_t qwk;
};
// The buffer is taken by value, so the caller's copy of the previous record stays as it was. The
// created time is passed in because the exact second of the run can't be predicted.
Bytes Built(Bytes buffer, const Expect& e, const fixtures::ZorvaDefaults& d, int32_t created) {
    // A text field takes one byte more than its maximum length: 40 characters at offset 0 end at
    // byte 40, so the next field starts at 41, and 82 + 1 + 8 gives 91 for the one after the file
    // name. Bytes behind a shorter text keep what the buffer held.
    fixtures::PutCounted(buffer, 0, 40, e.name);
    fixtures::PutCounted(buffer, 41, 40, e.msgpath);
    fixtures::PutCounted(buffer, 82, 8, e.filename);
    fixtures::PutCounted(buffer, 91, 8, d.infoFile);
    fixtures::PutCounted(buffer, 100, 40, d.readAcs);
    fixtures::PutCounted(buffer, 141, 40, d.postAcs);
    fixtures::PutCounted(buffer, 182, 40, d.sysopAcs);
    fixtures::PutCounted(buffer, 223, 40, d.networkAcs);
    fixtures::PutU16(buffer, 264, d.maxMessages);
    fixtures::PutU16(buffer, 266, d.maxDays);
    fixtures::PutU16(buffer, 268, e.netmail ? d.netFlags : d.echoFlags);
    // The FastEcho format is translated, not copied: 3 becomes 1, and 2, the other format that is
    // taken, stays 2.
    fixtures::PutU8(buffer, 270, e.format == 3 ? 1 : 2);
    // 2 marks a netmail area, 3 an echo area.
    fixtures::PutU8(buffer, 271, e.netmail ? 2 : 3);
    fixtures::PutU8(buffer, 272, d.anonymousType);
    fixtures::PutU8(buffer, 273, d.postingType);
    fixtures::PutCounted(buffer, 274, 50, d.originLine);
    fixtures::PutU8(buffer, 325, d.kludgeColor);
    fixtures::PutU8(buffer, 326, d.quoteColor);
    fixtures::PutU8(buffer, 327, d.tearColor);
    fixtures::PutU8(buffer, 328, d.originColor);
    fixtures::PutU8(buffer, 329, uint8_t(e.akanum));
    fixtures::PutU8(buffer, 330, d.scanType);
    fixtures::PutU32(buffer, 331, uint32_t(created));
    fixtures::PutU32(buffer, 335, uint32_t(e.qwk));
    fixtures::PutU8(buffer, 339, d.textColor);
    fixtures::PutU8(buffer, 340, d.anonymousTracking);
    fixtures::PutU8(buffer, 341, d.signatures);
    return buffer;
}

// Checks that MAREAS.DAT is the old file followed by exactly the expected new records.
void ExpectAppended(const ImportSetup& run, const std::vector<Expect>& expected) {
    Bytes now = fixtures::ReadFile(run.Data("MAREAS.DAT"));
    const size_t old = run.mareasBefore.size();
    // Fatal, because the slices below count on the file being long enough for every expected
    // record.
    ASSERT_EQ(now.size(), old + expected.size() * fixtures::kMAreaSize);
    EXPECT_EQ(fixtures::Slice(now, 0, old), run.mareasBefore) << "an existing record changed";
    // The first new record is built over the last existing one. This needs at least one area in
    // the old file, as the subtraction would otherwise wrap below zero.
    Bytes buffer = fixtures::Slice(run.mareasBefore, old - fixtures::kMAreaSize, fixtures::kMAreaSize);
    for (size_t i = 0; i < expected.size(); ++i) {
        Bytes record = fixtures::Slice(now, old + i * fixtures::kMAreaSize, fixtures::kMAreaSize);
        // The stamp is read from the record, checked against the run's time span, and then put
        // into the expected bytes, so the comparison below can still be exact.
        int32_t created = int32_t(fixtures::GetU32(record, 331));
        EXPECT_GE(created, run.startSeconds) << "record " << i;
        EXPECT_LE(created, run.endSeconds) << "record " << i;
        Bytes want = Built(buffer, expected[i], run.defaults, created);
        EXPECT_EQ(fixtures::Hex(record), fixtures::Hex(want))
            << "new record " << i << " (" << expected[i].filename << ")";
        // Bytes 342 to 379 are the last 38 of a 380-byte record. Comparing each new record with
        // the old file directly shows that they survive the whole chain and not just one step.
        EXPECT_EQ(fixtures::Slice(record, 342, 38), fixtures::Slice(run.mareasBefore, old - 38, 38));
        // The next record is built over this one, so a long text here leaves its tail behind a
        // shorter text there. Going back to the last old record would give wrong tails from the
        // second new record on.
        buffer = record;
    }
}

// Runs one list of areas twice, named by description and then by tag, and expects the same four
// areas both times. Only the name field may differ between the two passes.
TEST(ImportRun, GroupImportBuildsEveryFieldAndSkipsDuplicates) {
    // 3 + 36 + 1 makes 40 characters, the most the path field holds, so this directory is
    // accepted; the next one is a single character longer and is refused.
    const std::string dir40 = "C:\\" + std::string(36, 'D') + "\\";
    const std::string dir41 = "C:\\" + std::string(37, 'E') + "\\";
    const std::string tag52 = "VERY.LONG.AREA.TAG.OF.FIFTY.TWO.CHARACTERS.IN.ALL.XY";
    // The cases mean something only at these exact lengths, so a slip in the literals stops the
    // test here.
    ASSERT_EQ(dir40.size(), 40u);
    ASSERT_EQ(tag52.size(), 52u);
    struct Config {
        uint8_t importAreaTag;
    };
    for (Config config : {Config{0}, Config{1}}) {
        SCOPED_TRACE(config.importAreaTag ? "names from tags" : "names from descriptions");
        ImportSetup run;
        run.defaults.importAreaTag = config.importAreaTag;
        // Four of these twelve are taken: FIDO.NEWS, NETMAIL, FORTY and the 52-character tag. The
        // others drop out by group (OTHER.GROUP), format (FORMAT.ONE, FORMAT.SEVEN), type
        // (TYPE.TWO), path length (TOO.DEEP), or a file name already in use, whether from an
        // existing area (GENERAL.ELSEWHERE, local.new) or from an earlier append (FIDO.AGAIN).
        run.bbs.fastecho.areas = {
            Area("FIDO.NEWS", 1, 0, 3, "C:\\MAIL\\FIDONEWS", "FidoNet news"),
            Area("NETMAIL", 1, 1, 2, "C:\\MAIL\\NET.X.Y", "Netmail to the world"),
            Area("OTHER.GROUP", 0, 0, 3, "C:\\MAIL\\OTHERGRP", "Group A"),
            Area("FORMAT.ONE", 1, 0, 1, "C:\\MAIL\\FORMAT1", "Format 1"),
            Area("FORMAT.SEVEN", 1, 0, 7, "C:\\MAIL\\FORMAT7", "Format 7"),
            Area("TYPE.TWO", 1, 2, 3, "C:\\MAIL\\TYPE2", "Area type 2"),
            Area("GENERAL.ELSEWHERE", 1, 0, 3, "D:\\OTHER\\GENERAL", "Same name, other directory"),
            Area("FORTY", 1, 0, 2, dir40 + "FORTY", "Directory of forty"),
            Area("FIDO.AGAIN", 1, 0, 3, "E:\\fidonews", "Earlier append, other case"),
            Area("TOO.DEEP", 1, 0, 3, dir41 + "TOODEEP", "Directory of forty-one"),
            Area(tag52, 1, 0, 3, "C:\\MAIL\\LONGTAG.MSG", "Fifty-two characters"),
            Area("local.new", 1, 1, 3, "C:\\MAIL\\localnew", "Existing name, other case"),
        };
        run.Start();
        harness::ExitStatus status = run.Choose("B");
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);

        // A tag is cut to the 40 characters of the name field, so the 52-character one loses its
        // last 12. The descriptions here all fit.
        auto name = [&](const std::string& tag, const std::string& description) {
            return config.importAreaTag ? tag.substr(0, 40) : description;
        };
        // The AKA is 7 throughout because a group import copies the default unless it is 21.
        // NET.X.Y loses just its last extension on the OS/2 build and everything from the first
        // dot on the other, while LONGTAG.MSG gives LONGTAG on both.
        ExpectAppended(run, {
                                {name("FIDO.NEWS", "FidoNet news"), "C:\\MAIL\\", "FIDONEWS", false, 3, 7, 13},
                                {name("NETMAIL", "Netmail to the world"), "C:\\MAIL\\",
                                 fixtures::ThisBuildIsOs2() ? "NET.X" : "NET", true, 2, 7, 14},
                                {name("FORTY", "Directory of forty"), dir40, "FORTY", false, 2, 7, 15},
                                {name(tag52, "Fifty-two characters"), "C:\\MAIL\\", "LONGTAG", false, 3, 7, 16},
                            });

        // The last area was a duplicate: its lines stay on rows 6 and 7, then the summary.
        harness::Session& s = *run.session;
        EXPECT_EQ(s.RowTrimmed(6), "Searching for duplicate filenames...");
        EXPECT_EQ(s.RowTrimmed(7), "Skipping local.new - Duplicate filename detected!");
        EXPECT_EQ(s.RowTrimmed(8), "");
        EXPECT_EQ(s.RowTrimmed(9), "  Total # of message bases imported = 4");
        // A match at position 0 means "starts with". The time and the rate differ from run to run,
        // so only the labels are fixed.
        EXPECT_EQ(s.RowTrimmed(10).rfind("  Time Elapsed = ", 0), 0u) << s.Dump();
        EXPECT_EQ(s.RowTrimmed(11).rfind("  Average Thruput = ", 0), 0u) << s.Dump();
        EXPECT_EQ(s.RowTrimmed(13), "  Remember to run INDEX BUILD AREAS!");
        EXPECT_EQ(s.RowTrimmed(15), "  Viva la Morvane!");

        EXPECT_FALSE(fixtures::Exists(run.Lock()));
        // The backups hold the files as they were before the import, not after it.
        EXPECT_EQ(fixtures::ReadFile(run.Data("MAREAS.BAK")), run.mareasBefore);
        EXPECT_EQ(fixtures::ReadFile(run.Data("MSCAN.BAK")), run.mscanBefore);
        EXPECT_EQ(fixtures::ReadFile(run.dir / "PROG/ZORVA.DAT"), run.zorvaBefore);
    }
}

// Rows 6 and 7 for the last area of a run, which stay on screen above the summary.
TEST(ImportRun, ConsoleLinesOfTheLastArea) {
    const std::string dir41 = "C:\\" + std::string(37, 'E') + "\\";
    const char* const duplicate = " - Duplicate filename detected!";
    struct Case {
        const char* what;
        std::vector<FeArea> areas;  // the last one is shown
        const char* row7;
        const char* tagAfter;  // the text that follows the white tag on row 7
        // Decides which wording row 6 must have and in which column the tag begins.
        bool skipped;
        // Counts the whole run, not just the area on show: in the "earlier append" case FIRST is
        // imported and SECOND skipped, which makes 1.
        int appended;
    };
    // Duplicates are matched on the base name alone, without directory, extension or letter case,
    // so D:\B\twice.msg collides with C:\A\TWICE. Device names are caught with an extension too,
    // as con.jhr and LPT9.X show.
    const Case cases[] = {
        {"imported", {Area("FRESH.AREA", 1, 0, 3, "C:\\MAIL\\FRESH")}, "Importing area FRESH.AREA...", "...", false, 1},
        {"same name in another directory",
         {Area("GEN.TOO", 1, 0, 3, "D:\\ELSE\\GENERAL.SQD")},
         "Skipping GEN.TOO - Duplicate filename detected!",
         duplicate,
         true,
         0},
        {"other letter case",
         {Area("LOWER", 1, 0, 3, "C:\\MAIL\\lastarea")},
         "Skipping LOWER - Duplicate filename detected!",
         duplicate,
         true,
         0},
        {"an earlier append of the same run",
         {Area("FIRST", 1, 0, 3, "C:\\A\\TWICE"), Area("SECOND", 1, 1, 2, "D:\\B\\twice.msg")},
         "Skipping SECOND - Duplicate filename detected!",
         duplicate,
         true,
         1},
        {"directory too long",
         {Area("DEEP", 1, 0, 3, dir41 + "DEEP")},
         "Skipping DEEP - Message base path too long!",
         " - Message base path too long!",
         true,
         0},
        // DOS would open the console for CON.JHR, and nothing at all for NUL.SQD.
        {"a DOS device as the base name",
         {Area("CONSOLE", 1, 0, 3, "C:\\MAIL\\con.jhr")},
         "Skipping CONSOLE - Message base name is a DOS device!",
         " - Message base name is a DOS device!",
         true,
         0},
        {"a DOS device as a directory of the base",
         {Area("UNDERNUL", 1, 0, 3, "C:\\NUL\\AREA")},
         "Skipping UNDERNUL - Message base path names a DOS device!",
         " - Message base path names a DOS device!",
         true,
         0},
        {"the walk goes on past a device",
         {Area("NOWHERE", 1, 1, 2, "C:\\MAIL\\NUL"), Area("LPT.AREA", 1, 0, 3, "C:\\MAIL\\LPT9.X"),
          Area("AFTER", 1, 0, 3, "C:\\MAIL\\AFTER")},
         "Importing area AFTER...",
         "...",
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportSetup run;
        run.bbs.fastecho.areas = c.areas;
        run.Start();
        EXPECT_EQ(run.Choose("b").code, 0);
        harness::Session& s = *run.session;
        const std::string row6 = "Searching for duplicate filenames...";
        // The words " none found." appear only for an area that is imported. A refused path or
        // device name leaves the search line as bare as a duplicate does.
        EXPECT_EQ(s.RowTrimmed(6), c.skipped ? row6 : row6 + " none found.") << s.Dump();
        EXPECT_EQ(s.RowTrimmed(7), c.row7) << s.Dump();
        // Columns count from 1: "Skipping " is 9 characters, so the tag starts in column 10, and
        // "Importing area " is 15, so it starts in 16.
        const int tagColumn = c.skipped ? 10 : 16;
        const std::string tag = c.areas.back().tag;
        for (int i = 0; i < int(tag.size()); ++i) EXPECT_EQ(s.CellAt(tagColumn + i, 7).fg, 15) << "tag cell " << i;
        // The column just before the tag is a blank, so the colour is checked on the letter before
        // that one.
        EXPECT_EQ(s.CellAt(tagColumn - 2, 7).fg, 7);
        EXPECT_EQ(s.CellAt(tagColumn + int(tag.size()), 7).fg, 7);
        EXPECT_EQ(s.Text(tagColumn + int(tag.size()), 7, int(std::string(c.tagAfter).size())), c.tagAfter);
        EXPECT_EQ(s.RowTrimmed(9), "  Total # of message bases imported = " + std::to_string(c.appended));
        // With nothing imported the rate is exactly 0 and the full line can be compared; otherwise
        // it depends on timing.
        if (!c.appended) { EXPECT_EQ(s.RowTrimmed(11), "  Average Thruput = 0 mb's/sec"); }
        EXPECT_EQ(run.Areas().size(), run.bbs.mareas.size() + size_t(c.appended));
    }
}

// New areas 120-122 in records of 16 bytes: byte 15 under 0x80, 0x40 and 0x20.
TEST(ImportRun, ScanBitsOfTheNewAreas) {
    struct Case {
        uint8_t scanType;
        bool bit;
    };
    // 0 and 2 must leave the new bits set, 1 must leave them clear.
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE("scan type " + std::to_string(c.scanType));
        ImportSetup run;
        run.defaults.scanType = c.scanType;
        run.bbs.users = 6;
        run.bbs.mareas.clear();
        // 120 areas use bits 0 to 119, which fill bytes 0 to 14 exactly, so the three new ones
        // open byte 15. The 128 bits of a record leave room for them.
        for (int i = 0; i < 120; ++i)
            run.bbs.mareas.push_back(ImportSetup::Existing("Area", "AREA" + std::to_string(i), i));
        run.bbs.fastecho.areas = {Area("N1", 1, 0, 3, "C:\\M\\N1"), Area("N2", 1, 1, 2, "C:\\M\\N2"),
                                  Area("N3", 1, 0, 2, "C:\\M\\N3")};
        run.Start();
        EXPECT_EQ(run.Choose("B").code, 0);
        ASSERT_EQ(run.Areas().size(), 123u);

        Bytes now = fixtures::ReadFile(run.Data("MSCAN.DAT"));
        ASSERT_EQ(now.size(), run.mscanBefore.size());
        const uint8_t mask = 0x80 | 0x40 | 0x20;
        for (int u = 0; u < run.bbs.users; ++u) {
            const size_t at = size_t(u) * 16;
            for (int k = 120; k <= 122; ++k)
                EXPECT_EQ(fixtures::ScanBit(now, at, k), c.bit) << "user " << u << " bit " << k;
            // Nothing before the new areas' byte may change, and in that byte the five low bits
            // must keep their values.
            EXPECT_EQ(fixtures::Slice(now, at, 15), fixtures::Slice(run.mscanBefore, at, 15)) << "user " << u;
            EXPECT_EQ(now[at + 15] & ~mask, run.mscanBefore[at + 15] & ~mask) << "user " << u;
        }
    }
}

// 2,500 users of 1,000-byte records (the file read in several blocks), the new areas'
// bits in the middle of a byte, the first 1,200 users holding them already: every whole
// record ends with exactly the new bits set. A partial record at the end then stops the
// run with error 100 once every whole record is done, and is left as it was.
TEST(ImportRun, ScanBitsOfManyUsers) {
    constexpr size_t kRecord = 1000;
    // 4003 = 500 * 8 + 3, so the new bits start inside byte 500 and take its low five bits (0x1F),
    // then the high six of byte 501 (0xFC). With 8000 bits to a record the area limit is far off.
    constexpr int kUsers = 2500, kExisting = 4003, kNew = 11;
    for (size_t tail : {size_t(0), size_t(300)}) {
        SCOPED_TRACE(tail == 0 ? "whole records" : "a partial record at the end");
        ImportSetup run;
        run.bbs.config.mscanrecsize = kRecord;
        run.bbs.users = kUsers;
        run.bbs.mareas.clear();
        for (int i = 0; i < kExisting; ++i)
            run.bbs.mareas.push_back(ImportSetup::Existing("Area", "A" + std::to_string(i), i));
        run.bbs.fastecho.areas.clear();
        for (int i = 0; i < kNew; ++i)
            run.bbs.fastecho.areas.push_back(Area("NEW." + std::to_string(i), 1, 0, 3, "C:\\M\\N" + std::to_string(i)));
        // MSCAN.DAT has to exist before it can be reshaped below, and the program must not start
        // until that is done.
        run.Write();
        Bytes mscan = fixtures::ReadFile(run.Data("MSCAN.DAT"));
        auto setNewBits = [&](Bytes& b, size_t at) {
            // Bit 0 of a record is the top bit of its first byte: area 4003 is 0x80 >> 3 = 0x10 in
            // byte 500.
            for (int k = kExisting; k < kExisting + kNew; ++k) b[at + size_t(k / 8)] |= uint8_t(0x80 >> (k % 8));
        };
        // Users who already hold the bits must come out unchanged, which would fail if the import
        // flipped bits instead of setting them.
        for (int u = 0; u < 1200; ++u) setNewBits(mscan, size_t(u) * kRecord);
        Bytes want = mscan;
        for (int u = 0; u < kUsers; ++u) setNewBits(want, size_t(u) * kRecord);
        const Bytes partial = fixtures::Pattern(tail, 9);
        mscan.insert(mscan.end(), partial.begin(), partial.end());
        // The same tail goes onto both sides, so the comparison also demands that the partial
        // record is left alone.
        want.insert(want.end(), partial.begin(), partial.end());
        fixtures::WriteFile(run.Data("MSCAN.DAT"), mscan);
        run.Launch();

        harness::ExitStatus status = run.Choose("B");
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, tail == 0 ? 0 : 100);
        EXPECT_EQ(run.session->RawOutput().find("Runtime error 100") != std::string::npos, tail != 0);
        // Holds for the run that stops with an error as well: the new area records are in
        // MAREAS.DAT by then.
        EXPECT_EQ(run.Areas().size(), size_t(kExisting + kNew));
        Bytes now = fixtures::ReadFile(run.Data("MSCAN.DAT"));
        ASSERT_EQ(now.size(), want.size());
        for (size_t at = 0; at < now.size(); at += kRecord) {
            // Shortens the last step to the 300 bytes of the partial record; the subtraction can't
            // wrap because the loop ends before the file size.
            const size_t n = std::min(kRecord, now.size() - at);
            ASSERT_EQ(fixtures::Slice(now, at, n), fixtures::Slice(want, at, n)) << "user " << at / kRecord;
        }
    }
}

// "Import All" takes every group, named or not, and matches each area's zone whatever
// ZORVA.DAT says; a group import matches zones when the sysop chose "AKA Matching" (21).
TEST(ImportRun, AkaMatching) {
    struct Case {
        const char* what;
        const char* key;
        uint8_t defaultAka;
        bool allInGroupB;
    };
    // The first case leaves the default at 7 to show that "!" matches zones all the same. The
    // second picks a single group and needs 21 for the same result.
    for (Case c : {Case{"import all", "!", 7, false}, Case{"group with AKA matching", "B", 21, true}}) {
        SCOPED_TRACE(c.what);
        ImportSetup run;
        // For the B case every area moves into group 1 so that the same five are taken. For "!"
        // they stay spread out, including over groups 2 and 5, which have no name.
        auto group = [&](int g) { return c.allInGroupB ? 1 : g; };
        run.bbs.fastecho.areas = {
            Area("ZONE.TWO", group(0), 0, 3, "C:\\M\\ZONE2", "", 0),     // zone 2: AKA 3, the first of zone 2
            Area("ZONE.FIVE", group(5), 0, 3, "C:\\M\\ZONE5", "", 1),    // zone 5: no AKA, so 1
            Area("ZONE.THREE", group(31), 1, 2, "C:\\M\\ZONE3", "", 2),  // zone 3: AKA 2
            Area("NO.ADDRESS", group(2), 0, 3, "C:\\M\\NOADDR", "", 3),  // beyond the address block: 1
            Area("FAR.ADDRESS", group(7), 0, 3, "C:\\M\\FARADDR", "", 40),
        };
        // These areas have no descriptions, so their names are taken from the tags.
        run.defaults.importAreaTag = 1;
        run.defaults.defaultAka = c.defaultAka;
        run.Start();
        EXPECT_EQ(run.Choose(c.key).code, 0);
        // Both cases must give identical records. Zone 2 yields 3 and not 6, although the entry at
        // index 5 is in zone 2 as well.
        ExpectAppended(run, {
                                {"ZONE.TWO", "C:\\M\\", "ZONE2", false, 3, 3, 13},
                                {"ZONE.FIVE", "C:\\M\\", "ZONE5", false, 3, 1, 14},
                                {"ZONE.THREE", "C:\\M\\", "ZONE3", true, 2, 2, 15},
                                {"NO.ADDRESS", "C:\\M\\", "NOADDR", false, 3, 1, 16},
                                {"FAR.ADDRESS", "C:\\M\\", "FARADDR", false, 3, 1, 17},
                            });
        // The AKA choice of ZORVA.DAT stays as the sysop made it.
        EXPECT_EQ(fixtures::ReadFile(run.dir / "PROG/ZORVA.DAT"), run.zorvaBefore);
    }
}

// Leaving at the group screen must change neither data file, even though an area was there to be
// taken.
TEST(ImportRun, EnterAtTheGroupScreenEndsTheRun) {
    ImportSetup run;
    run.bbs.fastecho.areas = {Area("FRESH", 1, 0, 3, "C:\\MAIL\\FRESH")};
    run.Start();
    ASSERT_TRUE(fixtures::Exists(run.Lock()));
    harness::ExitStatus status = run.Choose(harness::key::Enter);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    harness::Session& s = *run.session;
    // A position of npos means the screen holds nothing but blanks and line ends.
    EXPECT_EQ(s.ScreenText().find_first_not_of(" \n"), std::string::npos) << s.Dump();
    EXPECT_FALSE(fixtures::Exists(run.Lock()));
    EXPECT_EQ(fixtures::ReadFile(run.Data("MAREAS.DAT")), run.mareasBefore);
    EXPECT_EQ(fixtures::ReadFile(run.Data("MSCAN.DAT")), run.mscanBefore);
    // The backups exist even though no group was chosen, so they are made before the choice and
    // not as part of the import.
    EXPECT_EQ(fixtures::ReadFile(run.Data("MAREAS.BAK")), run.mareasBefore);
    EXPECT_EQ(fixtures::ReadFile(run.Data("MSCAN.BAK")), run.mscanBefore);
}

// The area limit: one area per bit of an MSCAN.DAT record, never beyond area 32767.
// mscanrecsize 125 allows 1000 areas, and MSCAN.DAT then holds 320 users in 40000 bytes.
TEST(ImportRun, AreaLimit) {
    struct Case {
        const char* what;
        // Bytes per user; eight times this is the number of areas there is room for.
        uint16_t recordSize;
        int existing;
        int users;
        int appended;
    };
    // 125 * 8 = 1000, so 998 areas leave two slots; 1024 * 8 = 8192, so 8190 leave two as well.
    // Records of 8192 bytes would have 65536 bits, but areas are numbered from 0 and stop at
    // 32767: with 32767 in place, one more can be added.
    const Case cases[] = {
        {"no slot left", 125, 1000, 320, 0},
        {"two slots left", 125, 998, 320, 2},
        {"records of 8192 bytes still stop at area 32767", 8192, 32767, 2, 1},
        // Nothing is ever written outside a scan record, whatever MAREAS.DAT holds.
        {"records of 1,024 bytes, two slots left", 1024, 8190, 40, 2},
        {"more areas than records of 1,024 bytes hold", 1024, 8200, 40, 0},
        {"records of 0 bytes", 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportSetup run;
        run.bbs.config.mscanrecsize = c.recordSize;
        run.bbs.users = c.users;
        run.bbs.mareas.clear();
        for (int i = 0; i < c.existing; ++i)
            run.bbs.mareas.push_back(ImportSetup::Existing("Area", "A" + std::to_string(i), i));
        // Four areas on offer exceed the free slots in each case, so the run must always end at
        // the limit message.
        run.bbs.fastecho.areas = {Area("NEW.ONE", 1, 0, 3, "C:\\M\\NEW1"), Area("NEW.TWO", 1, 0, 3, "C:\\M\\NEW2"),
                                  Area("NEW.THREE", 1, 0, 3, "C:\\M\\NEW3"), Area("NEW.FOUR", 1, 0, 3, "C:\\M\\NEW4")};
        run.Write();
        // With no record size the walk over MSCAN.DAT cannot advance; it must end.
        if (c.recordSize == 0) fixtures::WriteFile(run.Data("MSCAN.DAT"), fixtures::Pattern(100));
        run.Launch();
        harness::ExitStatus status = run.Choose("B");
        EXPECT_TRUE(status.exited);
        // Reaching the limit is reported on screen only; the exit code is still 0.
        EXPECT_EQ(status.code, 0);

        harness::Session& s = *run.session;
        EXPECT_EQ(s.RowTrimmed(1), " **ERROR** -") << s.Dump();
        EXPECT_EQ(s.CellAt(2, 1).fg, 12);
        EXPECT_EQ(s.RowTrimmed(2), "");
        EXPECT_EQ(s.RowTrimmed(3), "     You have reached the maximum number of messages bases specified in");
        EXPECT_EQ(s.RowTrimmed(4), "     your system configuration's Message Area limits. Please resize your");
        EXPECT_EQ(s.RowTrimmed(5), "     limits with the INDEX utility (run INDEX LIMITS for the help screen)");
        EXPECT_EQ(s.RowTrimmed(6), "     and then rerun ZORVA.");
        EXPECT_EQ(s.CellAt(6, 3).fg, 7);
        // The message takes the place of the summary.
        EXPECT_FALSE(s.Contains("Total #"));
        EXPECT_FALSE(fixtures::Exists(run.Lock()));

        ASSERT_EQ(run.Areas().size(), size_t(c.existing + c.appended));
        Bytes now = fixtures::ReadFile(run.Data("MSCAN.DAT"));
        ASSERT_EQ(now.size(), run.mscanBefore.size());
        const int bits = c.recordSize * 8;
        for (int u = 0; u < c.users; ++u) {
            const size_t at = size_t(u) * c.recordSize;
            for (int k = 0; k < bits; ++k) {
                bool isNew = k >= c.existing && k < c.existing + c.appended;
                // Bits outside the new areas must keep their old value; new ones must be set, as
                // the scan type is 0 here.
                bool want = isNew || fixtures::ScanBit(run.mscanBefore, at, k);
                if (fixtures::ScanBit(now, at, k) != want) {
                    ADD_FAILURE() << "user " << u << " bit " << k;
                    // One report per user is enough, since a wrong record could otherwise fail
                    // thousands of times.
                    break;
                }
            }
        }
        // This case has no users, so the loop above checks nothing and the file is compared as a
        // whole.
        if (c.recordSize == 0) { EXPECT_EQ(now, run.mscanBefore); }
    }
}

// Walks that end without the area limit error: an area count of none (0, or negative as
// a signed number) reads no record at all, and once the last free slot is filled only a
// further taken area would stop the run; areas passed over do not.
TEST(ImportRun, WalksThatEndNormally) {
    struct Case {
        const char* what;
        long areaCount;  // -1: every area written
        int existing;
        int appended;
    };
    // As a signed 16-bit number 32768 reads as -32768 and 65535 as -1, so a walk up to that count
    // has no steps.
    const Case cases[] = {
        {"area count 0", 0, 3, 0},
        {"area count 32768 reads as negative", 0x8000, 3, 0},
        {"area count 65535 reads as negative", 0xFFFF, 3, 0},
        {"last slot filled, the rest passed over", -1, 998, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportSetup run;
        // Room for 1000 areas: the last case starts with 998 and its two imports fill the record
        // exactly.
        run.bbs.config.mscanrecsize = 125;
        run.bbs.users = 3;
        run.bbs.mareas.clear();
        for (int i = 0; i < c.existing; ++i)
            run.bbs.mareas.push_back(ImportSetup::Existing("Area", "A" + std::to_string(i), i));
        run.bbs.fastecho.areaCount = c.areaCount;
        // The first two can be taken. The other three are passed over by group, format and type,
        // and so must not set off the limit error once no slot is left.
        run.bbs.fastecho.areas = {Area("NEW.ONE", 1, 0, 3, "C:\\M\\NEW1"), Area("NEW.TWO", 1, 1, 2, "C:\\M\\NEW2"),
                                  Area("OTHER.GROUP", 0, 0, 3, "C:\\M\\OTHER"),
                                  Area("FORMAT.ONE", 1, 0, 1, "C:\\M\\FMT1"),
                                  Area("TYPE.TWO", 1, 2, 3, "C:\\M\\TYPE2")};
        run.Start();
        EXPECT_EQ(run.Choose("B").code, 0);

        harness::Session& s = *run.session;
        EXPECT_FALSE(s.Contains("ERROR")) << s.Dump();
        if (c.appended == 0) {
            EXPECT_EQ(s.RowTrimmed(4), "") << s.Dump();
            EXPECT_FALSE(s.Contains("Searching")) << s.Dump();
        } else {
            // Areas passed over print nothing, so the last line on show is still that of the last
            // import.
            EXPECT_EQ(s.RowTrimmed(7), "Importing area NEW.TWO...") << s.Dump();
        }
        EXPECT_TRUE(s.Contains("  Total # of message bases imported = " + std::to_string(c.appended))) << s.Dump();
        EXPECT_FALSE(fixtures::Exists(run.Lock()));
        std::vector<fixtures::MArea> areas = run.Areas();
        ASSERT_EQ(areas.size(), size_t(c.existing + c.appended));
        EXPECT_EQ(fixtures::Slice(fixtures::ReadFile(run.Data("MAREAS.DAT")), 0, run.mareasBefore.size()),
                  run.mareasBefore);
        if (c.appended == 0) {
            EXPECT_EQ(fixtures::ReadFile(run.Data("MSCAN.DAT")), run.mscanBefore);
        } else {
            // Counted from 0, the 998 old areas end at index 997 and the new ones follow.
            EXPECT_EQ(areas[998].filename, "NEW1");
            EXPECT_EQ(areas[999].filename, "NEW2");
        }
    }
}

// A FASTECHO.CFG cut inside its last area record: the whole records before it are taken,
// the partial one is not.
TEST(ImportRun, FastEchoFileCutShort) {
    ImportSetup run;
    run.bbs.fastecho.areas = {Area("WHOLE", 1, 0, 3, "C:\\M\\WHOLE"), Area("CUT", 1, 0, 3, "C:\\M\\CUT")};
    run.Write();
    const std::string fe = fixtures::FastEchoPath(run.dir.path());
    // Cutting after Write leaves the area count in the file as it was written for two areas, so
    // the reader meets the end of the file before the count runs out.
    fixtures::Truncate(fe, fixtures::FileSize(fe) - 10);
    run.Launch();
    EXPECT_EQ(run.Choose("B").code, 0);
    std::vector<fixtures::MArea> areas = run.Areas();
    // Together with the exit code of 0 this shows that the short record ends the walk quietly,
    // with the area before it kept.
    ASSERT_EQ(areas.size(), run.bbs.mareas.size() + 1);
    EXPECT_EQ(areas.back().filename, "WHOLE");
}

}  // namespace
