// The text console of 80x25 cells: what every screen of the program is written with.
// Positions are (column, row), both from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fields.h"

extern Attr textAttr;    // attribute of every character written
extern Attr normalAttr;  // 7: a terminal cannot report the attribute under its cursor

// Opens the terminal; textAttr := normalAttr.
void InitConsole();
// 80x25 colour text mode, whole screen, textAttr := normalAttr.
void ResetTextMode();
// Blanks in textAttr, cursor to (1,1).
void ClearScreen();
// Ignored when outside the screen.
void MoveCursor(int column, int row);
// c 0-15: foreground c, blink off; above 15: foreground c mod 16, blink on; background kept.
void SetForeground(int c);
// Background c mod 8; foreground and blink kept.
void SetBackground(int c);
// Writes at the cursor in textAttr; wraps after column 80, scrolls at the bottom.
void WriteText(std::string_view text);
// A file name or area tag: in white (15), then the foreground back to light grey (7).
void WriteWhite(std::string_view text);
// SetForeground(colour), then the text: the habit of every screen of the defaults editor.
void WriteIn(int colour, std::string_view text);
// Decimal, "-" when negative, no leading blanks.
void WriteNumber(int64_t n);
// Column 1 of the next row, scrolling at the bottom.
void NewLine();
// Frames at the caller's pace, for a screen that must not show what is not done yet:
// while held, text written waits for ShowScreen; ScreenDue tells when 1/30 s has passed
// since the screen was last sent. Key reads, pauses and the ends still send it.
void HoldScreen(bool hold);
bool ScreenDue();
void ShowScreen();
// One key, no echo; an extended key gives 0 and its scan code on the next call.
int ReadKeyPress();
// A stop signal (SIGHUP, SIGTERM) at a key wait: while set, it reads as Enter, for a
// screen where Enter is the way out that leaves everything as it was; otherwise it ends
// the program there (EndProgram).
void EnterOnStop(bool enter);
// The most characters line input takes: DOS keeps room for a carriage return and a
// line feed in its 128 bytes.
inline constexpr int kLineInputLimit = 126;
// Echoed line input: Backspace deletes one character, Esc the whole line, Enter ends and
// moves to column 1 of the next row; at most kLineInputLimit typed, the first n kept.
std::string ReadTextLine(int n);
void Pause(int ms);
