// The text console: every operation acts on the video memory exactly as a DOS program
// writes to the screen; the terminal shows it.
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/build_profile.h"
#include "platform/report.h"
#include "platform/system.h"
#include "platform/terminal.h"

// Text goes into video.cells at a zero-based cursor in the current textAttr, and the cells are
// then handed to the terminal. WriteText and NewLine do that through Show, while key reads, pauses
// and ShowScreen use the immediate ShowNow. ClearScreen, MoveCursor and the colour setters only
// change memory, so their effect appears with the next send. InitConsole has to run first, because
// it opens the terminal and blanks the cells. Line input is built on NextKey, with PutCharacter
// and EraseEcho keeping the echo in step with the collected string.
Attr textAttr = 7;
Attr normalAttr = 7;

namespace {

void ScrollUp() {
    for (int r = 1; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenColumns; ++c) video.cells[r - 1][c] = video.cells[r][c];
    // The new bottom row takes textAttr, so a background colour in force fills the whole row.
    for (int c = 0; c < kScreenColumns; ++c) video.cells[kScreenRows - 1][c] = {' ', textAttr};
}

void LineFeed() {
    video.cursorColumn = 0;
    if (++video.cursorRow >= kScreenRows) {
        // Back to index 24, the last valid row; left at 25, the next write would fall outside
        // cells.
        video.cursorRow = kScreenRows - 1;
        ScrollUp();
    }
}

void PutCharacter(uint8_t ch) {
    video.cells[video.cursorRow][video.cursorColumn] = {ch, textAttr};
    // The wrap happens as soon as column 79 is filled, so the column is a valid index on return. A
    // character in the bottom right cell therefore scrolls the screen at once.
    if (++video.cursorColumn >= kScreenColumns) LineFeed();
}

void Show(const Site& site) {
    if (!FlushTerminalSoon()) IoErrorReport(kDeviceWriteFault, site);
}

void ShowNow(const Site& site) {
    if (!FlushTerminal()) IoErrorReport(kDeviceWriteFault, site);
}

// The interrupt key of the DOS build is acted on at the next key read or text write.
void CheckInterrupt() {
    if (!kInterruptEndsProgram || !TakeInterrupt()) return;
    DiscardTerminalInput();
    PutCharacter('^');
    PutCharacter('C');
    LineFeed();
    FlushTerminal();
    EndProgram(255);
}

bool enterOnStop = false;

// One key, the terminal's failure ending the program with the report of the caller. A
// stop signal is Enter where the program says so, and otherwise ends it at the wait,
// where nothing is being written.
int NextKey(const Site& site) {
    for (;;) {
        CheckInterrupt();
        ShowNow(site);
        int key = ReadTerminalKey();
        if (key == kKeyStopped) {
            if (enterOnStop) return 13;
            EndProgram(0);
        }
        if (key == kKeyFailed) IoErrorReport(kDeviceReadFault, site);
        if (key != kKeyInterrupted) return key;
    }
}

// Takes back the echo of one typed character.
void EraseEcho() {
    // Steps back over a wrap too: from column 0 of row 5 to column 79 of row 4.
    if (video.cursorColumn > 0) {
        --video.cursorColumn;
    } else if (video.cursorRow > 0) {
        --video.cursorRow;
        video.cursorColumn = kScreenColumns - 1;
    }
    video.cells[video.cursorRow][video.cursorColumn] = {' ', textAttr};
}

}  // namespace

void InitConsole() {
    OpenTerminal();
    normalAttr = 7;
    textAttr = normalAttr;
    for (auto& row : video.cells)
        for (Cell& cell : row) cell = {' ', normalAttr};
    video.cursorColumn = 0;
    video.cursorRow = 0;
}

void ResetTextMode() { textAttr = normalAttr; }

void ClearScreen() {
    for (auto& row : video.cells)
        for (Cell& cell : row) cell = {' ', textAttr};
    video.cursorColumn = 0;
    video.cursorRow = 0;
}

void MoveCursor(int column, int row) {
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
    video.cursorColumn = column - 1;
    video.cursorRow = row - 1;
}

void SetForeground(int c) {
    unsigned colour = unsigned(c);
    Attr blink = colour > 15 ? 0x80 : 0;
    // Example: 20 on attribute 0x17 keeps background 0x10, takes foreground 4 and adds blink 0x80,
    // giving 0x94.
    textAttr = Attr((textAttr & 0x70) | (colour & 0x0F) | blink);
}

void SetBackground(int c) { textAttr = Attr((textAttr & 0x8F) | ((unsigned(c) & 0x07) << 4)); }

void WriteText(std::string_view text) {
    static const Site site = Site::current();
    CheckInterrupt();
    // A row's worth at a time, as PutCharacter would put each character: the import
    // writes hundreds of thousands of them.
    const Attr attr = textAttr;
    // Each pass fills at most the rest of the current row: 100 characters from column index 70 go
    // out as 10, 80 and 10. The column is below 80 on entry, so a pass takes at least one
    // character and the loop ends. Control bytes are stored as cells like any other character; a
    // line end needs NewLine.
    for (size_t at = 0; at < text.size();) {
        const int column = video.cursorColumn;
        const size_t fits = std::min(text.size() - at, size_t(kScreenColumns - column));
        auto* cell = &video.cells[video.cursorRow][column];
        for (size_t k = 0; k < fits; ++k) cell[k] = {uint8_t(text[at + k]), attr};
        at += fits;
        video.cursorColumn = column + int(fits);
        if (video.cursorColumn >= kScreenColumns) LineFeed();
    }
    Show(site);
}

void WriteWhite(std::string_view text) {
    SetForeground(15);
    WriteText(text);
    SetForeground(7);
}

void WriteIn(int colour, std::string_view text) {
    SetForeground(colour);
    WriteText(text);
}

void WriteNumber(int64_t n) { WriteText(std::to_string(n)); }

void NewLine() {
    static const Site site = Site::current();
    CheckInterrupt();
    LineFeed();
    Show(site);
}

void HoldScreen(bool hold) { HoldFrames(hold); }

void EnterOnStop(bool enter) { enterOnStop = enter; }

bool ScreenDue() { return FrameDue(); }

void ShowScreen() { ShowNow(Site::current()); }

int ReadKeyPress() {
    static const Site site = Site::current();
    return NextKey(site);
}

std::string ReadTextLine(int n) {
    static const Site site = Site::current();
    std::string line;
    for (;;) {
        int key = NextKey(site);
        // An extended key takes two reads. Without the second, the scan code of the left arrow,
        // 75, would be echoed as "K".
        if (key == 0) {
            NextKey(site);  // an extended key means nothing to line input
        } else if (key == 13) {
            LineFeed();
            break;
        } else if (key == 8) {
            // Nothing typed means nothing to erase; otherwise Backspace would eat into the prompt.
            if (!line.empty()) {
                line.pop_back();
                EraseEcho();
            }
        } else if (key == 27) {
            while (!line.empty()) {
                line.pop_back();
                EraseEcho();
            }
        } else if (key >= 32 && line.size() < size_t(kLineInputLimit)) {
            // String and echo grow together, so one pop_back matches one EraseEcho. At the limit
            // the key is dropped without an echo.
            line += char(key);
            PutCharacter(uint8_t(key));
        }
    }
    ShowNow(site);
    // A negative n would turn into a huge size_t and keep the whole line. The cut comes after
    // editing: with n = 5, typing 1234567 shows all seven and returns 12345.
    if (n < 0) n = 0;
    if (line.size() > size_t(n)) line.resize(size_t(n));
    return line;
}

void Pause(int ms) {
    static const Site site = Site::current();
    ShowNow(site);
    PauseMilliseconds(ms);
}
