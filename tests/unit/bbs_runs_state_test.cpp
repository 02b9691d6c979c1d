// What was cut off and how it is finished: each state of the marker, the journal, the
// files beside their backups and a file of the runs' own no run can use, and its one answer; then the same read from a data
// directory, in the journal's own bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bbs/run_marker.h"
#include "bbs/runs_state.h"
#include "fixtures/writers.h"
#include "foreign/telegard_config.h"

namespace {

// The expected result of one state, kept together because the three values have to agree: in both
// tables an import is refused except when nothing is left, or when a marker stands beside files
// known to equal their backups.
struct Answer {
    CutOff cutOff;
    Finish finish;
    bool refusesImport;
};

// EXPECT rather than ASSERT, so one wrong state reports each of its differing values; the caller's
// SCOPED_TRACE tells which row they belong to.
void ExpectAnswer(const RunsState& s, const Answer& want) {
    EXPECT_EQ(s.cutOff, want.cutOff);
    EXPECT_EQ(s.finish, want.finish);
    EXPECT_EQ(s.refusesImport, want.refusesImport);
}

// Works on facts alone, with no disk. The rows fix an order of precedence: an unusable file
// outranks a journal, and a journal outranks a marker. Changed files count only beside a marker:
// without one the answer stays kNothing, and with one they turn kImportBeforeChange into kImport.
TEST(RunsState, EachStateHasOneAnswer) {
    struct Case {
        const char* what;
        // The row values stand in this order: journal present, journal whole, marker present,
        // files differ from their backups, then the path of an unusable file and the reason.
        // Swapping two of the flags would still compile, so keep to the order when adding a row.
        RunsFacts facts;
        Answer answer;
    };
    const Case cases[] = {
        {"nothing left", {false, false, false, false, "", ""}, {CutOff::kNothing, Finish::kNothing, false}},
        {"nothing left, files changed since the backups (the last import's own changes)",
         {false, false, false, true, "", ""},
         {CutOff::kNothing, Finish::kNothing, false}},
        {"marker, files their backups",
         {false, false, true, false, "", ""},
         {CutOff::kImportBeforeChange, Finish::kEraseMarker, false}},
        {"marker, files changed", {false, false, true, true, "", ""}, {CutOff::kImport, Finish::kUndoImport, true}},
        {"whole journal", {true, true, false, true, "", ""}, {CutOff::kUndo, Finish::kFinishUndo, true}},
        {"whole journal beside a marker of a run that changed nothing",
         {true, true, true, false, "", ""},
         {CutOff::kUndo, Finish::kFinishUndo, true}},
        {"journal cut off while written",
         {true, false, false, true, "", ""},
         {CutOff::kUndoJournal, Finish::kProveUndo, true}},
        {"journal cut off while written, beside a marker",
         {true, false, true, true, "", ""},
         {CutOff::kUndoJournal, Finish::kProveUndo, true}},
        {"a file no run can use",
         {false, false, false, true, "C:\\TG\\DATA\\ZORVA.UND", "is not a regular file"},
         {CutOff::kUnusableFile, Finish::kMoveAway, true}},
        {"a file no run can use beside a whole journal and a marker",
         {true, true, true, true, "C:\\TG\\DATA\\RESTORE\\99999999.INF", "holds generation 99999999"},
         {CutOff::kUnusableFile, Finish::kMoveAway, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunsState s = RunsStateOf(c.facts);
        ExpectAnswer(s, c.answer);
        // True for a journal whether whole or cut short, but false once an unusable file takes
        // over the answer. The last row has a whole journal and still expects false, because its
        // path is not empty.
        EXPECT_EQ(UndoCutOff(s), c.facts.journal && c.facts.unusableFile.empty());
    }
}

// A journal that counts as whole. Later rows break it in one place at a time: without the "Run"
// line, or with another name on the "from" line, it is read as kUndoJournal. They find those
// places by searching the text, so a change of wording here has to be followed there.
constexpr const char* kWholeJournal =
    "zorva-tool undo: MSCAN.DAT and MAREAS.DAT go back to MSCAN.BAK and MAREAS.BAK\r\n"
    "MSCAN.DAT first (through MSCAN.$$$), then MAREAS.DAT (through MAREAS.$$$)\r\n"
    "removes 1 areas (area 4)\r\n"
    "from MSCAN.BAK MAREAS.BAK\r\n"
    "Run zorva-tool undo to finish it.\r\n";

// A data directory in which both data files equal their backups, with no marker, journal or
// restore folder. That is the "nothing left" state, and each row adds to it or damages it.
class RunsStateFiles : public ::testing::Test {
protected:
    // Besides the framework's own call, the table test calls this again before each row. It
    // therefore has to undo whatever a row did: rewrite the four files and remove leftovers of any
    // kind.
    void SetUp() override {
        // A drive map inherited from the environment could send the paths elsewhere than the
        // temporary directory.
        unsetenv("ZORVA_DRIVES");
        // The closing slash matters: the tests build the expected file names by appending straight
        // to datapath.
        config.datapath.set(dir.path() + "/");
        fixtures::WriteFile(dir / "MAREAS.DAT", fixtures::Pattern(3 * 380, 1));
        fixtures::WriteFile(dir / "MSCAN.DAT", fixtures::Pattern(4096, 2));
        // Same length and same pattern arguments as the data files above, so a comparison finds
        // them equal byte for byte.
        fixtures::WriteFile(dir / "MAREAS.BAK", fixtures::Pattern(3 * 380, 1));
        fixtures::WriteFile(dir / "MSCAN.BAK", fixtures::Pattern(4096, 2));
        // The result is ignored because the files are usually absent. A FIFO left by a row goes
        // this way too.
        for (const char* name : {"ZORVA.RUN", "ZORVA.UND"}) std::remove((dir / name).c_str());
        // Takes a directory with its contents, which std::remove cannot, and does not mind a
        // missing path.
        std::filesystem::remove_all(dir / "ZORVA.UND");
        std::filesystem::remove_all(dir / "RESTORE");
    }
    fixtures::TempDir dir;
    configrec config{};
};

// Runs the same states through real files, with both ways of looking. Each row starts from the
// fresh directory, applies its change, and must give the expected answer twice without the marker
// or the journal appearing or vanishing.
TEST_F(RunsStateFiles, TheDataDirectoryGivesTheAnswer) {
    auto marker = [](const fixtures::TempDir& d) {
        RunMarker m;
        m.program = "zorva";
        fixtures::WriteText(d / "ZORVA.RUN", RunMarkerText(m));
    };
    // Grows MAREAS.DAT from 3 * 380 = 1140 bytes to 1520 while MAREAS.BAK stays at 1140, so the
    // two can no longer be equal.
    auto appended = [](const fixtures::TempDir& d) {
        fixtures::WriteFile(d / "MAREAS.DAT", fixtures::Pattern(4 * 380, 1));
    };
    struct Case {
        const char* what;
        // Called after SetUp, so it describes only the difference from the "nothing left"
        // directory.
        std::function<void(const fixtures::TempDir&)> state;
        // The two differ in one row: a marker beside unchanged files. Comparing shows that the
        // import had not changed anything yet, so erasing the marker is enough; looking at the
        // marker alone cannot tell, and has to answer kImport.
        Answer compared, markerOnly;
    };
    const Case cases[] = {
        {"nothing left",
         [](const fixtures::TempDir&) {},
         {CutOff::kNothing, Finish::kNothing, false},
         {CutOff::kNothing, Finish::kNothing, false}},
        {"marker, files their backups",
         marker,
         {CutOff::kImportBeforeChange, Finish::kEraseMarker, false},
         {CutOff::kImport, Finish::kUndoImport, true}},
        {"marker, an area appended",
         [=](const fixtures::TempDir& d) {
             marker(d);
             appended(d);
         },
         {CutOff::kImport, Finish::kUndoImport, true},
         {CutOff::kImport, Finish::kUndoImport, true}},
        {"marker, MSCAN.BAK gone",
         [=](const fixtures::TempDir& d) {
             marker(d);
             // With a backup missing there is no proof that the files are unchanged, so comparing
             // must give the same answer as a marker beside changed files.
             std::remove((d / "MSCAN.BAK").c_str());
         },
         {CutOff::kImport, Finish::kUndoImport, true},
         {CutOff::kImport, Finish::kUndoImport, true}},
        {"whole journal, MSCAN.DAT already put back",
         [=](const fixtures::TempDir& d) {
             // Only MAREAS.DAT differs from its backup here, as when an undo stopped between its
             // two files. The journal decides the answer, not how far the copying came.
             appended(d);
             fixtures::WriteText(d / "ZORVA.UND", kWholeJournal);
         },
         {CutOff::kUndo, Finish::kFinishUndo, true},
         {CutOff::kUndo, Finish::kFinishUndo, true}},
        {"whole journal beside the marker of the import it undoes",
         [=](const fixtures::TempDir& d) {
             marker(d);
             appended(d);
             fixtures::WriteText(d / "ZORVA.UND", kWholeJournal);
         },
         {CutOff::kUndo, Finish::kFinishUndo, true},
         {CutOff::kUndo, Finish::kFinishUndo, true}},
        {"journal cut off before its last line",
         [](const fixtures::TempDir& d) {
             const std::string whole = kWholeJournal;
             // Keeps the lines up to and including "from", and drops the last one. Files to go
             // back to are still named, yet the journal must not count as whole.
             fixtures::WriteText(d / "ZORVA.UND", whole.substr(0, whole.find("Run ")));
         },
         {CutOff::kUndoJournal, Finish::kProveUndo, true},
         {CutOff::kUndoJournal, Finish::kProveUndo, true}},
        {"empty journal",
         [](const fixtures::TempDir& d) { fixtures::WriteText(d / "ZORVA.UND", ""); },
         {CutOff::kUndoJournal, Finish::kProveUndo, true},
         {CutOff::kUndoJournal, Finish::kProveUndo, true}},
        {"a FIFO for the journal",
         [](const fixtures::TempDir& d) { ASSERT_EQ(mkfifo((d / "ZORVA.UND").c_str(), 0644), 0); },
         {CutOff::kUnusableFile, Finish::kMoveAway, true},
         {CutOff::kUnusableFile, Finish::kMoveAway, true}},
        {"a directory for a generation's note, beside a marker",
         [=](const fixtures::TempDir& d) {
             marker(d);
             // The note's name is taken by a directory, so it cannot be read as a file. This
             // outranks the marker written just before.
             fixtures::MakeDirs(d / "RESTORE/00000001.INF");
         },
         {CutOff::kUnusableFile, Finish::kMoveAway, true},
         {CutOff::kUnusableFile, Finish::kMoveAway, true}},
        {"generation 99999999 beside a whole journal",
         [](const fixtures::TempDir& d) {
             fixtures::WriteText(d / "ZORVA.UND", kWholeJournal);
             // The highest number that eight digits can hold. It makes the folder unusable even
             // though the journal beside it is whole.
             fixtures::WriteText(d / "RESTORE/99999999.INF", "x\r\n");
         },
         {CutOff::kUnusableFile, Finish::kMoveAway, true},
         {CutOff::kUnusableFile, Finish::kMoveAway, true}},
        {"journal naming a file outside the backups and the restore folder",
         [](const fixtures::TempDir& d) {
             std::string text = kWholeJournal;
             // The search includes "from " because MSCAN.BAK already occurs in the first line. 14
             // is the length of "from MSCAN.BAK", and the last line stays in place, so the name
             // alone is what spoils this journal.
             text.replace(text.find("from MSCAN.BAK"), 14, "from MSCAN.OLD");
             fixtures::WriteText(d / "ZORVA.UND", text);
         },
         {CutOff::kUndoJournal, Finish::kProveUndo, true},
         {CutOff::kUndoJournal, Finish::kProveUndo, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture object serves the whole table; without this call a row would inherit the
        // files of the row before.
        SetUp();
        c.state(dir);
        // Taken after the row's change and before the first look, as the state that both looks
        // have to leave alone.
        const bool marked = fixtures::Exists(dir / "ZORVA.RUN"), journal = fixtures::Exists(dir / "ZORVA.UND");
        // Both looks use the same directory with no reset between them, so the second would also
        // notice if the first had altered something that counts.
        for (MarkerLook look : {MarkerLook::kCompareFiles, MarkerLook::kMarkerOnly}) {
            const RunsFound found = FindRunsState(config, look);
            ExpectAnswer(found.state, look == MarkerLook::kCompareFiles ? c.compared : c.markerOnly);
            // The point is checked only for a whole journal, the one state in which there are
            // known files to finish from.
            if (found.state.cutOff == CutOff::kUndo) {
                EXPECT_TRUE(found.journalPoint.backups);
                EXPECT_EQ(found.journalPoint.mscanFile, config.datapath.str() + "MSCAN.BAK");
                EXPECT_EQ(found.journalPoint.mareasFile, config.datapath.str() + "MAREAS.BAK");
            }
            // Looking changes nothing.
            EXPECT_EQ(fixtures::Exists(dir / "ZORVA.RUN"), marked);
            EXPECT_EQ(fixtures::Exists(dir / "ZORVA.UND"), journal);
        }
    }
}

// The journal may name a numbered generation instead of the backups. The number is read out of the
// file names, so 00000002 gives 2, and both names must carry the same one.
TEST_F(RunsStateFiles, AWholeJournalOfAGenerationNamesItsFiles) {
    fixtures::WriteText(dir / "ZORVA.UND",
                        "zorva-tool undo: MSCAN.DAT and MAREAS.DAT go back to RESTORE\\00000002.MSC and "
                        "RESTORE\\00000002.MAR\r\n"
                        "MSCAN.DAT first (through MSCAN.$$$), then MAREAS.DAT (through MAREAS.$$$)\r\n"
                        "removes 0 areas\r\n"
                        "from RESTORE\\00000002.MSC RESTORE\\00000002.MAR\r\n"
                        "Run zorva-tool undo to finish it.\r\n");
    const RunsFound found = FindRunsState(config, MarkerLook::kMarkerOnly);
    ExpectAnswer(found.state, {CutOff::kUndo, Finish::kFinishUndo, true});
    EXPECT_FALSE(found.journalPoint.backups);
    EXPECT_EQ(found.journalPoint.number, 2);
    // The journal's backslash is kept as written; only datapath is put in front.
    EXPECT_EQ(found.journalPoint.mscanFile, config.datapath.str() + "RESTORE\\00000002.MSC");
    EXPECT_EQ(found.journalPoint.mareasFile, config.datapath.str() + "RESTORE\\00000002.MAR");

    // Two generations that do not pair are no point to finish from.
    const fixtures::Bytes bytes = fixtures::ReadFile(dir / "ZORVA.UND");
    std::string text(bytes.begin(), bytes.end());
    // 46 is the length of the searched text: 5 for "from ", 20 for each name and 1 for the blank
    // between them. The last line is untouched, so the mismatch of 2 and 3 alone makes the journal
    // unfit.
    text.replace(text.find("from RESTORE\\00000002.MSC RESTORE\\00000002.MAR"), 46,
                 "from RESTORE\\00000002.MSC RESTORE\\00000003.MAR");
    fixtures::WriteText(dir / "ZORVA.UND", text);
    ExpectAnswer(FindRunsState(config, MarkerLook::kMarkerOnly).state,
                 {CutOff::kUndoJournal, Finish::kProveUndo, true});
}

}  // namespace
