/*
 * Draws the program's frames on a scripted screen of 80 columns by 25 rows and compares cells,
 * attributes and cursor with the expected picture. The second half asks for file paths: answers
 * are typed ahead, a scratch directory supplies the files, and the returned path and the messages
 * on the screen are checked. Those tests change the process's current directory and drive map, so
 * each must start from the fixture's clean state and leave nothing behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "console/frame.h"
#include "console_test_terminal.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"

namespace {

using T = ScriptedTerminal;
namespace fs = std::filesystem;

std::string Repeat(int code, int count) { return std::string(size_t(count), char(code)); }

TEST(ConsoleFrame, Header) {
    T::Start();
    // An unusual attribute and some old text come first, so the header is shown to set its own
    // colours and to write over what was there.
    textAttr = 0x4E;
    WriteText("old");
    DrawHeader();
    // One corner, 76 line characters, one corner and two blanks make up the 80 columns; the frame
    // ends at column 78.
    EXPECT_EQ(T::RowText(1), char(201) + Repeat(205, 76) + char(187) + "  ");
    EXPECT_EQ(T::RowText(3), char(200) + Repeat(205, 76) + char(188) + "  ");
    std::string row2 = T::RowText(2);
    EXPECT_EQ(row2.substr(0, 13), char(186) + std::string(" Zorva v1.02"));
    EXPECT_EQ(row2.substr(13, 36), std::string(36, ' '));
    // String positions count from 0 and screen columns from 1, so row2[49] is column 50.
    EXPECT_NE(row2[49], ' ');  // the maker line fills columns 50-77
    EXPECT_NE(row2[76], ' ');
    EXPECT_EQ(row2.substr(77), char(186) + std::string("  "));
    const struct {
        int column, row;
        Attr attr;
    } colours[] = {{1, 1, 0x01},  {78, 1, 0x01}, {1, 2, 0x01},  {2, 2, 0x0B},  {13, 2, 0x0B}, {14, 2, 0x07},
                   {50, 2, 0x0B}, {77, 2, 0x0B}, {78, 2, 0x01}, {79, 2, 0x07}, {1, 3, 0x01},  {1, 4, 0x07}};
    for (const auto& c : colours) EXPECT_EQ(T::At(c.column, c.row).attr, c.attr) << c.column << "," << c.row;
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(textAttr, 7);
}

TEST(ConsoleFrame, PromptBoxes) {
    const struct {
        void (*draw)();
        int top;
    } boxes[] = {{DrawEditorBox, 22}, {DrawGroupBox, 20}};
    for (const auto& b : boxes) {
        T::Start();
        // The prompt is written before the box, because the box has to go round an existing prompt
        // without wiping it.
        MoveCursor(5, b.top + 1);
        WriteText("prompt");
        textAttr = 0x1E;
        b.draw();
        EXPECT_EQ(T::RowText(b.top), char(201) + Repeat(205, 76) + char(187) + "  ");
        // The border is column 1, the prompt fills columns 5 to 10, 67 blanks reach column 77, and
        // the other border is column 78.
        EXPECT_EQ(T::RowText(b.top + 1),
                  char(186) + std::string("   prompt") + std::string(67, ' ') + char(186) + "  ");
        EXPECT_EQ(T::RowText(b.top + 2), char(200) + Repeat(205, 76) + char(188) + "  ");
        // The background digit of 0x1E stays and the foreground becomes 1, giving 0x11. The same
        // background with foreground 7 is the 0x17 left in textAttr below.
        EXPECT_EQ(T::At(1, b.top).attr, 0x11);  // blue, on the background in force
        EXPECT_EQ(T::At(5, b.top + 1).attr, 0x07);
        EXPECT_EQ(CursorColumn(), 1);
        EXPECT_EQ(CursorRow(), b.top + 3);
        EXPECT_EQ(textAttr, 0x17);
    }
}

TEST(ConsoleFrame, AreaBlankers) {
    const struct {
        void (*clear)();
        int lastFullRow, promptRow;
    } areas[] = {{ClearEditorArea, 21, 23}, {ClearGroupArea, 19, 21}};
    for (const auto& a : areas) {
        T::Start();
        // Each cell gets a character and an attribute that the blankers do not use, so a cell
        // cleared by mistake and one left out both show up.
        for (auto& row : video.cells)
            for (Cell& cell : row) cell = {'x', 0x1F};
        textAttr = 0x30;
        a.clear();
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // Rows from 4 down to the last full row are blanked across the whole width. In the
                // prompt row only columns 2 to 77 are, which leaves the box borders in columns 1
                // and 78 standing.
                bool blank = (row >= 4 && row <= a.lastFullRow) || (row == a.promptRow && column >= 2 && column <= 77);
                const Cell& cell = T::At(column, row);
                EXPECT_EQ(cell.ch, blank ? ' ' : 'x') << column << "," << row;
                // Blanked cells take the textAttr in force, not a fixed colour.
                EXPECT_EQ(cell.attr, blank ? 0x30 : 0x1F) << column << "," << row;
            }
        }
    }
}

// The bare name, meaning the current directory, comes first whatever the answer. Empty entries are
// dropped, so "a;;b;" adds two candidates. A backslash is added unless the entry already ends in a
// slash, backslash or colon.
TEST(ConsoleFrame, SearchCandidatesInOrder) {
    const std::string n = "FASTECHO.CFG";
    const struct {
        std::string answer;
        std::vector<std::string> tried;
    } cases[] = {
        {"", {n}},
        {"c:\\fe;d:\\fido", {n, "c:\\fe\\" + n, "d:\\fido\\" + n}},
        {"C:\\", {n, "C:\\" + n}},
        {"C:", {n, "C:" + n}},
        {"/srv/fe/", {n, "/srv/fe/" + n}},
        {"a;;b;", {n, "a\\" + n, "b\\" + n}},
        {"\\tg\\data", {n, "\\tg\\data\\" + n}},
    };
    for (const auto& c : cases) EXPECT_EQ(FileSearchCandidates(c.answer, n), c.tried) << c.answer;
}

// A scratch directory that is the current directory while the test runs.
class AskFilePathTest : public testing::Test {
protected:
    fs::path old, dir;
    void SetUp() override {
        unsetenv("ZORVA_DRIVES");
        old = fs::current_path();
        // A writable array, because mkdtemp puts the name it chose over the X characters.
        char name[] = "/tmp/zaXXXXXX";
        dir = mkdtemp(name);
        fs::current_path(dir);
        T::Start();
        MoveCursor(1, 4);
    }
    void TearDown() override {
        // Leaves the scratch directory before it is removed, so the next test does not start in a
        // directory that is gone.
        fs::current_path(old);
        fs::remove_all(dir);
    }
    static void Touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    // Only queues the keys. It has to come before the AskFilePath call that reads them, and
    // several answers are read in the order they were queued.
    static void Answer(const std::string& text) { T::Type(text + "\r"); }
};

TEST_F(AskFilePathTest, FirstMatchWins) {
    Touch(dir / "two" / "FASTECHO.CFG");
    // An existing directory without the file, so the search has to pass over it and go on to the
    // second entry.
    fs::create_directories(dir / "one");
    Answer("one;two");
    std::string found = AskFilePath("FASTECHO.CFG");
    EXPECT_EQ(found, FullPath("two\\FASTECHO.CFG"));
    // 17 is the length of "\TWO\FASTECHO.CFG"; on a shorter result the subtraction below would
    // wrap round.
    ASSERT_GE(found.size(), 17u);
    if (kUpperCaseFullPath) { EXPECT_EQ(found.substr(found.size() - 17), "\\TWO\\FASTECHO.CFG"); }

    // A copy in the current directory wins over any answer.
    Touch(dir / "FASTECHO.CFG");
    Answer("two");
    EXPECT_EQ(AskFilePath("FASTECHO.CFG"), FullPath("FASTECHO.CFG"));
}

// The returned form under a drive map, written out rather than computed: drive letter,
// the current directory put in front, no doubled separator, the build's letter case.
TEST_F(AskFilePathTest, FoundPathInTheFormOfItsDrive) {
    fs::create_directories(dir / "c" / "Bbs");
    fs::create_directories(dir / "d" / "fido");
    setenv("ZORVA_DRIVES", ("C=" + (dir / "c").string() + ";D=" + (dir / "d").string()).c_str(), 1);
    // Inside the mapped drive C, so the current directory is C:\Bbs and a bare file name has to
    // come back with that in front.
    fs::current_path(dir / "c" / "Bbs");
    const struct {
        fs::path file;  // where the only copy lies, below the scratch directory
        std::string answer, dosForm, os2Form;
    } cases[] = {
        {"d/fido/FASTECHO.CFG", "c:\\fe;d:\\fido", "D:\\FIDO\\FASTECHO.CFG", "D:\\fido\\FASTECHO.CFG"},
        {"c/FASTECHO.CFG", "C:\\", "C:\\FASTECHO.CFG", "C:\\FASTECHO.CFG"},
        {"c/Bbs/FASTECHO.CFG", "nowhere", "C:\\BBS\\FASTECHO.CFG", "C:\\Bbs\\FASTECHO.CFG"},
        {"d/FASTECHO.CFG", "d:\\fido\\..", "D:\\FASTECHO.CFG", "D:\\FASTECHO.CFG"},
    };
    for (const auto& c : cases) {
        Touch(dir / c.file);
        T::Start();
        MoveCursor(1, 4);
        Answer(c.answer);
        EXPECT_EQ(AskFilePath("FASTECHO.CFG"), kUpperCaseFullPath ? c.dosForm : c.os2Form) << c.answer;
        // The next row needs its own copy to be the only one; a file left in the current directory
        // would win over its answer.
        fs::remove(dir / c.file);
    }
    fs::current_path(dir);
    // The map belongs to the whole process and would otherwise outlive this test.
    unsetenv("ZORVA_DRIVES");
}

TEST_F(AskFilePathTest, AsksUntilFoundAndRefusesDirectories) {
    // Opening or merely finding the name is not enough: this entry exists under the right name and
    // must still be reported as not found.
    fs::create_directories(dir / "one" / "CONFIG.TG");  // a directory named like the file
    Touch(dir / "two" / "CONFIG.TG");
    Answer("one");
    Answer("nowhere");
    // An empty answer tries the current directory alone, where there is no such file, so the
    // question comes again.
    Answer("");
    Answer("two");
    EXPECT_EQ(AskFilePath("CONFIG.TG"), FullPath("two\\CONFIG.TG"));
    const struct {
        int row;
        std::string text;
    } rows[] = {
        {5, "   Enter the path to CONFIG.TG: one"},
        {6, ""},
        {7, "CONFIG.TG not found!"},
        {8, ""},
        {9, "   Enter the path to CONFIG.TG: nowhere"},
        {11, "CONFIG.TG not found!"},
        {13, "   Enter the path to CONFIG.TG: "},
        {15, "CONFIG.TG not found!"},
        {17, "   Enter the path to CONFIG.TG: two"},
        {18, ""},
    };
    for (const auto& r : rows) {
        std::string shown = T::RowText(r.row);
        EXPECT_EQ(shown.substr(0, r.text.size()), r.text) << r.row;
        // The rest of the row must be blank, which also proves that the rows with an empty text
        // are wholly empty.
        EXPECT_EQ(shown.substr(r.text.size()), std::string(80 - r.text.size(), ' ')) << r.row;
    }
    // "   Enter the path to " is 21 characters, so the nine-letter name covers columns 22 to 30
    // and the colon after it is back in the normal attribute at column 31.
    EXPECT_EQ(T::At(22, 5).attr, 0x0F);  // the name in white
    EXPECT_EQ(T::At(31, 5).attr, 0x07);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 18);
}

TEST_F(AskFilePathTest, FullPathTooLongIsAskedAgain) {
    // A current directory so deep that one more long name overflows a path text (of
    // names DOS can open, as the DOS build finds nothing else).
    fs::path deep = dir;
    // Each turn adds a separator and eight letters. The loop stops about 60 characters short of
    // the limit, so the long answer can be made up of several short names.
    while (FullPath(DosPathOfHost((deep / "d").string())).size() < size_t(kPathLength) - 60)
        deep /= std::string(8, 'd');
    fs::create_directories(deep);
    fs::current_path(deep);
    // Names DOS can open, making the full path two longer than a path text holds: in
    // the DOS build 81 characters, the longest DOS opens.
    const size_t room = size_t(kPathLength) + 2 - FullPath(DosPathOfHost(deep.string())).size() - 1 -
                        std::string("\\FASTECHO.CFG").size();
    std::string longName;
    while (longName.size() < room) {
        size_t left = room - longName.size() - (longName.empty() ? 0 : 1);
        // With 9 left, a name of 8 would leave room for a separator alone and the path would end
        // in a slash. Taking 7 leaves 2: a separator and a name of one letter.
        if (left > 8 && left < 10) left = 7;  // no name of nothing at the end
        if (!longName.empty()) longName += "/";
        longName += std::string(std::min<size_t>(left, 8), 'x');
    }
    ASSERT_EQ(longName.size(), room);
    // The file does exist at the long path, so the refusal comes from the length and not from a
    // missing file.
    Touch(deep / longName / "FASTECHO.CFG");
    Touch(deep / "s" / "FASTECHO.CFG");
    Answer(longName);
    Answer("s");
    std::string found = AskFilePath("FASTECHO.CFG");
    EXPECT_EQ(found, FullPath("s\\FASTECHO.CFG"));
    EXPECT_LE(found.size(), size_t(kPathLength));

    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += T::RowText(row);
    EXPECT_NE(screen.find(" is too long!"), std::string::npos);
    // The long answer must be reported as too long and not also as missing, since that message
    // would send the user looking for the wrong mistake.
    EXPECT_EQ(screen.find("not found!"), std::string::npos);
}

}  // namespace
