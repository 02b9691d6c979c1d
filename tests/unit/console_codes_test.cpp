/*
 * Writes texts with colour codes to a scripted terminal and checks what reaches the screen, in
 * which attribute, and what textAttr is left at. A code changes textAttr and shows nothing;
 * something that only resembles a code is shown as plain text. The line form does the same and
 * then moves to the start of the next row.
 */
#include <gtest/gtest.h>

#include "console/colour_codes.h"
#include "console_test_terminal.h"

namespace {

using T = ScriptedTerminal;

// Pipe values 0 to 15 replace the low hex digit of the attribute: |04 turns 0x9E into 0x94. Values
// 16 to 31 replace the high digit with the value less 16: |24 turns 0x1E into 0x8E. The backtick
// form sets both digits at once.
TEST(ConsoleColourCodes, PipeAndBacktick) {
    const struct {
        Attr before;
        std::string text;
        std::string shown;  // what lands on row 1
        Attr lastShown;     // attribute of the last character shown
        Attr after;         // textAttr afterwards
    } cases[] = {
        {0x07, "|15A", "A", 0x0F, 0x0F},
        {0x07, "ab|5", "ab|5", 0x07, 0x07},  // a code needs two characters after it
        {0x07, "ab|", "ab|", 0x07, 0x07},
        {0x0F, "| 7x", "x", 0x07, 0x07},
        {0x0F, "|+7x", "x", 0x07, 0x07},
        {0x07, "|$Fx", "x", 0x0F, 0x0F},
        {0x07, "|$fx", "x", 0x0F, 0x0F},
        {0x07, "|-0x", "x", 0x00, 0x00},
        {0x9E, "|04x", "x", 0x94, 0x94},  // background and blink kept
        {0x8E, "|17", "", 0, 0x1E},       // blink off, background blue
        {0x1E, "|24", "", 0, 0x8E},
        {0x1E, "|31", "", 0, 0xFE},
        {0x07, "|03|11x", "x", 0x0B, 0x0B},
        {0x07, "|32x", "|32x", 0x07, 0x07},  // values from 32 are no codes
        {0x07, "|99x", "|99x", 0x07, 0x07},
        {0x07, "|-1x", "|-1x", 0x07, 0x07},  // low 8 bits 255
        {0x07, "|  x", "|  x", 0x07, 0x07},
        {0x07, "|1ax", "|1ax", 0x07, 0x07},
        {0x07, "|ab", "|ab", 0x07, 0x07},
        {0x07, "`4Fx", "x", 0x4F, 0x4F},
        {0x07, "`CFx", "x", 0xCF, 0xCF},
        {0x07, "`9Ax", "x", 0x9A, 0x9A},
        {0x07, "`00x", "x", 0x00, 0x00},
        {0x07, "`4fx", "`4fx", 0x07, 0x07},  // upper case only
        {0x07, "`4", "`4", 0x07, 0x07},
        {0x07, "`|15x", "`x", 0x0F, 0x0F},  // the pipe is tried after the accent
        {0x07, "`1E|12x", "x", 0x1C, 0x1C},
        {0x07, "|11Blinking? |03(|11Y|03/|11N|03) ", "Blinking? (Y/N) ", 0x03, 0x03},
        {0x4E, "", "", 0, 0x4E},
    };
    for (const auto& c : cases) {
        T::Start();
        // Set after Start, so that the row begins with its own attribute whatever the terminal was
        // started with.
        textAttr = c.before;
        WriteCoded(c.text);
        // Compares one character more than is shown: the blank after it proves that no remainder
        // of a code was written.
        EXPECT_EQ(T::RowText(1).substr(0, c.shown.size() + 1), c.shown + " ") << c.text;
        // An empty result has no last character, and column 0 is not on the screen.
        if (!c.shown.empty()) { EXPECT_EQ(T::At(int(c.shown.size()), 1).attr, c.lastShown) << c.text; }
        EXPECT_EQ(textAttr, c.after) << c.text;
        EXPECT_EQ(CursorRow(), 1) << c.text;
    }
}

TEST(ConsoleColourCodes, LineFormEndsTheLine) {
    T::Start();
    WriteCodedLine("|03Foreground |11- ");
    // The visible text is 13 characters long including its final blank; the 14th must be
    // untouched. The hyphen stands in column 12, where the second code is in force.
    EXPECT_EQ(T::RowText(1).substr(0, 14), "Foreground -  ");
    EXPECT_EQ(T::At(1, 1).attr, 0x03);
    EXPECT_EQ(T::At(12, 1).attr, 0x0B);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 2);

    // An empty text still ends a line, so the cursor goes from row 2 to row 3.
    WriteCodedLine("");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 3);
}

}  // namespace
