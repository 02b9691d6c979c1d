/*
 * Checks the console in two stages: writing calls change a model of 25 rows by 80 columns in
 * video, and flushing sends the terminal the difference as UTF-8 and escape sequences. Model tests
 * read cells back through ScriptedTerminal, while terminal tests compare the collected bytes or
 * feed them to a libvterm emulator and compare its screen with the model. The model, textAttr and
 * the terminal hooks are globals shared by all tests, so a test that depends on them begins with
 * Start or sets what it needs.
 */
#include <gtest/gtest.h>

#include <vterm.h>

#include "common/cp437.h"
#include "common/number_text.h"
#include "console/console.h"
#include "console_test_terminal.h"

namespace {

using T = ScriptedTerminal;

TEST(ConsoleScreen, WritesWrapAfterColumn80) {
    T::Start();
    MoveCursor(79, 1);
    // The a goes to column 79 and the b to column 80, which moves the cursor to column 1 of row 2
    // at once. The c lands there and leaves the cursor at column 2.
    WriteText("abc");
    EXPECT_EQ(T::At(79, 1).ch, 'a');
    EXPECT_EQ(T::At(80, 1).ch, 'b');
    EXPECT_EQ(T::At(1, 2).ch, 'c');
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 2);
}

TEST(ConsoleScreen, ScrollsAtTheBottomWithTheNewRowInTextAttr) {
    T::Start();
    MoveCursor(1, 1);
    WriteText("top");
    MoveCursor(1, 25);
    WriteText("bottom");
    // Changing colours after both writes separates the two sources of colour: the new row must
    // take the attribute current at NewLine, 1 * 16 + 14 = 0x1E, and not the 7 that the old rows
    // were written in.
    SetBackground(1);
    SetForeground(14);
    NewLine();
    EXPECT_EQ(T::RowText(24).substr(0, 6), "bottom");
    EXPECT_EQ(T::RowText(1).substr(0, 3), "   ");  // the old first row is gone
    for (int c = 1; c <= 80; ++c) {
        EXPECT_EQ(T::At(c, 25).ch, ' ');
        EXPECT_EQ(T::At(c, 25).attr, 0x1E);
    }
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);

    // The last cell of the screen scrolls as soon as it is written.
    MoveCursor(80, 25);
    WriteText("z");
    EXPECT_EQ(T::At(80, 24).ch, 'z');
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);
}

TEST(ConsoleScreen, MoveCursorOutsideTheScreenIsIgnored) {
    // Each pair has exactly one coordinate outside 1..80 by 1..25. A MoveCursor that applied the
    // valid half would be caught: {-5, 3} would change row 5 to 3.
    const int outside[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, 3}, {80, 26}};
    for (const auto& p : outside) {
        T::Start();
        MoveCursor(10, 5);
        MoveCursor(p[0], p[1]);
        EXPECT_EQ(CursorColumn(), 10) << p[0] << "," << p[1];
        EXPECT_EQ(CursorRow(), 5) << p[0] << "," << p[1];
    }
    // The limits themselves are inside the screen, so a range check that is off by one fails here.
    T::Start();
    MoveCursor(80, 25);
    EXPECT_EQ(CursorColumn(), 80);
    EXPECT_EQ(CursorRow(), 25);
}

TEST(ConsoleScreen, ForegroundAndBackground) {
    // An attribute keeps the foreground in bits 0 to 3, the background in bits 4 to 6 and blink in
    // bit 7. For 0x17 and foreground 16, the colour becomes 16 mod 16 = 0, background 1 stays and
    // blink is set, which gives 0x90.
    const struct {
        Attr before;
        bool foreground;
        int c;
        Attr after;
    } cases[] = {
        {0x17, true, 14, 0x1E},                           // background kept
        {0x97, true, 3, 0x13},                            // blink cleared
        {0x17, true, 16, 0x90},                           // above 15: c mod 16 and blink
        {0x07, true, 31, 0x8F}, {0x07, true, 143, 0x8F},  // a stored colour with its blink bit
        {0x8F, false, 4, 0xCF},                           // foreground and blink kept
        {0x1E, false, 9, 0x1E},                           // c mod 8
        {0x7F, false, 0, 0x0F},
    };
    for (const auto& c : cases) {
        textAttr = c.before;
        if (c.foreground)
            SetForeground(c.c);
        else
            SetBackground(c.c);
        EXPECT_EQ(textAttr, c.after) << int(c.before) << (c.foreground ? " fg " : " bg ") << c.c;
    }
}

TEST(ConsoleScreen, ClearScreenAndHeaderReset) {
    T::Start();
    WriteText("x");
    // An attribute other than the starting 7 shows that ClearScreen fills with textAttr; the two
    // opposite corners stand for the whole area.
    textAttr = 0x4E;
    ClearScreen();
    EXPECT_EQ(T::At(1, 1).ch, ' ');
    EXPECT_EQ(T::At(1, 1).attr, 0x4E);
    EXPECT_EQ(T::At(80, 25).attr, 0x4E);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    ResetTextMode();
    EXPECT_EQ(textAttr, 7);
}

TEST(ConsoleScreen, NumberForms) {
    T::Start();
    WriteNumber(-42);
    WriteText(" ");
    WriteNumber(0);
    WriteText(" ");
    // This is 2 to the power 32, which would come out as 0 if the value passed through 32 bits on
    // the way.
    WriteNumber(4294967296);
    EXPECT_EQ(T::RowText(1).substr(0, 16), "-42 0 4294967296");

    // 0.125 is exact in binary, so it is a true tie and must round away from zero on both sides.
    // -0.001 rounds to nothing and must lose its sign too.
    const struct {
        double value;
        const char* text;
    } fixed[] = {{2.5, "2.50"},         {0.126, "0.13"}, {-1.5, "-1.50"},   {0, "0.00"},
                 {1234.499, "1234.50"}, {0.125, "0.13"}, {-0.125, "-0.13"}, {-0.001, "0.00"}};
    for (const auto& f : fixed) EXPECT_EQ(FixedTwo(f.value), f.text) << f.value;
}

bool FailingWrite(const char*, size_t) { return false; }

TEST(ConsoleScreen, TerminalFailuresEndWithTheReport) {
    // EXPECT_EXIT runs the block in a child process, so the replaced writeBytes and the exit do
    // not touch the other tests. Nothing follows WriteText, so the failure has to surface inside
    // that call.
    EXPECT_EXIT(
        {
            T::Start();
            terminalIo.writeBytes = FailingWrite;
            WriteText("x");
        },
        testing::ExitedWithCode(160), "");
    // Once both keys are taken, ReadByte answers a wait without limit with kReadFailed, which has
    // to end the program with 161 instead of returning a partial line.
    EXPECT_EXIT(
        {
            T::Start();
            T::Type("ab");  // and then the terminal is gone
            ReadTextLine(10);
        },
        testing::ExitedWithCode(161), "");
}

// The terminal's bytes, read back by a terminal emulator, show exactly the model.
struct Emulator {
    // vterm_new takes the rows first. The emulator owns this handle, and the screen obtained from
    // it goes away with it, so the destructor frees only vt.
    VTerm* vt = vterm_new(25, 80);
    VTermScreen* screen;
    Emulator() {
        // UTF-8 has to be on before any bytes are fed, or each glyph beyond ASCII would be read as
        // several characters.
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    void Feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
};

// The ASSERT checks leave this helper at the first wrong cell, which avoids 2000 failures for one
// fault; the calling test still goes on.
void ExpectShows(Emulator& e) {
    // ANSI counts red as 1 and blue as 4, the DOS attribute the other way round, so the table
    // swaps bits 0 and 2.
    static const int kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenColumns; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(e.screen, VTermPos{r, c}, &cell);
            const Cell& want = video.cells[r][c];
            ASSERT_EQ(cell.chars[0], uint32_t(UnicodeOfCp437(want.ch))) << "at " << c + 1 << "," << r + 1;
            // idx has a meaning only for an indexed colour, so this check must come before the
            // reads below.
            ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
            int fg = cell.fg.indexed.idx;
            // Bit 3 is brightness and passes unchanged: ANSI 9, bright red, becomes 8 | 4 = 12.
            int shownFg = (fg & 8) | kDosOfAnsi[fg & 7];
            ASSERT_EQ(shownFg, want.attr & 0x0F) << "at " << c + 1 << "," << r + 1;
            ASSERT_EQ(kDosOfAnsi[cell.bg.indexed.idx & 7], (want.attr >> 4) & 7);
            ASSERT_EQ(int(cell.attrs.blink), want.attr >> 7);
        }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &cursor);
    EXPECT_EQ(cursor.col, video.cursorColumn);
    EXPECT_EQ(cursor.row, video.cursorRow);
}

TEST(ConsoleTerminal, EmulatorShowsTheModelAfterEveryFlush) {
    T::Start();
    Emulator e;
    // Stale text in other colours shows that the first flush after Start repaints every cell
    // instead of assuming a blank terminal.
    e.Feed("\x1b[31;47mgarbage the terminal showed before");
    FlushTerminal();
    e.Feed(T::output);
    ExpectShows(e);

    // Every code, in every colour, including the last column and a scroll.
    for (int code = 0; code < 256; ++code) {
        // 37 is odd, so the products modulo 256 give each of the 256 codes a different attribute.
        textAttr = Attr(code * 37);
        MoveCursor(1 + code % 80, 1 + code / 80);
        WriteText(std::string(1, char(code)));
    }
    // Six letters fill columns 75 to 80, the screen scrolls, and "ed" lands on the new bottom row.
    MoveCursor(75, 25);
    SetBackground(5);
    WriteText("scrolled");
    T::output.clear();
    FlushTerminal();
    e.Feed(T::output);
    ExpectShows(e);

    // The same again sends nothing; a moved cursor sends only the move.
    T::output.clear();
    FlushTerminal();
    EXPECT_EQ(T::output, "");
    // The sequence names the row before the column, so column 3 of row 4 is sent as 4;3.
    MoveCursor(3, 4);
    FlushTerminal();
    EXPECT_EQ(T::output, "\x1b[4;3H");
}

TEST(ConsoleTerminal, OnlyChangedCellsAndColourParts) {
    T::Start();
    FlushTerminal();
    // The steps depend on their order, since each sends only what differs from the colours left by
    // the step before. From 0x9F to 0x4C all three parts change: 91 for the foreground, 41 for the
    // background and 25 to end the blinking. The cursor is hidden while the cell is drawn.
    const struct {
        Attr attr;
        const char* sent;
    } steps[] = {
        {0x07, "\x1b[?25l\x1b[3;5HA\x1b[3;6H\x1b[?25h"},          // same colours: none sent
        {0x0F, "\x1b[?25l\x1b[3;5H\x1b[97mA\x1b[3;6H\x1b[?25h"},  // foreground only
        {0x1F, "\x1b[?25l\x1b[3;5H\x1b[44mA\x1b[3;6H\x1b[?25h"},  // background only
        {0x9F, "\x1b[?25l\x1b[3;5H\x1b[5mA\x1b[3;6H\x1b[?25h"},   // blink only
        {0x4C, "\x1b[?25l\x1b[3;5H\x1b[91;41;25mA\x1b[3;6H\x1b[?25h"},
    };
    for (const auto& s : steps) {
        T::output.clear();
        textAttr = s.attr;
        MoveCursor(5, 3);
        WriteText("A");
        FlushTerminal();
        EXPECT_EQ(T::output, s.sent) << int(s.attr);
    }
}

// A held screen goes out only when shown, however long ago it was last sent; after it,
// the next frame is due 1/30 s later, and a key read still sends what is written.
TEST(ConsoleTerminal, HeldScreenGoesOutWhenShown) {
    T::Start();
    HoldScreen(true);
    EXPECT_TRUE(ScreenDue());
    WriteText("held");
    NewLine();
    EXPECT_EQ(T::output, "");
    ShowScreen();
    EXPECT_NE(T::output.find("held"), std::string::npos);
    EXPECT_FALSE(ScreenDue());
    T::output.clear();
    WriteText("typed");
    T::Type("x");
    ReadKeyPress();
    EXPECT_NE(T::output.find("typed"), std::string::npos);
    // Start does not call HoldScreen, so the hold is lifted here for the tests that follow.
    HoldScreen(false);
}

TEST(ConsoleTerminal, NoControlCodeReachesTheTerminal) {
    T::Start();
    for (int code = 0; code < 256; ++code) {
        MoveCursor(1 + code % 80, 1 + code / 80);
        WriteText(std::string(1, char(code)));
    }
    FlushTerminal();
    const std::string& out = T::output;
    for (size_t i = 0; i < out.size(); ++i) {
        // As unsigned char, the UTF-8 bytes from 0x80 up compare as large values and not as
        // negative ones.
        unsigned char b = out[i];
        if (b == 0x1B) {
            // For an escape in the last place, out[i + 1] is the string's terminating NUL, so the
            // check fails without reading past the end.
            EXPECT_EQ(out[i + 1], '[') << "at byte " << i;
            continue;
        }
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b) << " at " << i;
    }
}

TEST(ConsoleTerminal, CodePage437AsUnicode) {
    const struct {
        uint8_t code;
        char32_t shown;
    } cases[] = {
        {0, U' '},   {1, U'☺'},   {7, U'•'},   {10, U'◙'},  {13, U'♪'},  {27, U'←'},  {31, U'▼'},
        {'A', U'A'}, {127, U'⌂'}, {128, U'Ç'}, {176, U'░'}, {186, U'║'}, {187, U'╗'}, {188, U'╝'},
        {200, U'╚'}, {201, U'╔'}, {205, U'═'}, {224, U'α'}, {225, U'ß'}, {254, U'■'}, {255, U' '},
    };
    for (const auto& c : cases) EXPECT_EQ(UnicodeOfCp437(c.code), c.shown) << int(c.code);

    // Every glyph but the two blanks leads back to its code.
    for (int code = 1; code < 255; ++code) EXPECT_EQ(Cp437OfUnicode(UnicodeOfCp437(uint8_t(code))), code);
    EXPECT_EQ(Cp437OfUnicode(U' '), 32);
    EXPECT_EQ(Cp437OfUnicode(0xA0), 255);
    EXPECT_EQ(Cp437OfUnicode(U'€'), -1);
}

// Text in the code page as UTF-8: printable ASCII as it is, every other code as its
// glyph, wherever it falls in the text; appended after what is there.
TEST(ConsoleTerminal, CodePage437TextAsUtf8) {
    // The last row passes its length explicitly, because a string built from the literal alone
    // would end at the NUL; code 0 comes out as a space.
    const struct {
        std::string text;
        std::string utf8;
    } cases[] = {
        {"", ""},
        {"FIDO.SYSOP", "FIDO.SYSOP"},
        {"Caf\x82", "Caf\u00e9"},
        {"\x82t\x82", "\u00e9t\u00e9"},
        {"\x01\x02", "\u263a\u263b"},
        {"a\x7f b\xc9\xcd\xbb", "a\u2302 b\u2554\u2550\u2557"},
        {std::string("x\0y", 3), "x y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8OfCp437(c.text), c.utf8) << c.text;
        std::string out = "row: ";
        AppendUtf8OfCp437(out, c.text);
        EXPECT_EQ(out, "row: " + c.utf8) << c.text;
    }
}

}  // namespace
