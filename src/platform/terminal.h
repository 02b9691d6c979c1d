// The terminal that shows the program's video memory: the controlling terminal in raw
// mode, drawn at the top left with VT sequences, only changed cells sent.
#pragma once

#include <cstdint>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
    uint8_t ch;    // code page 437
    uint8_t attr;  // text attribute byte
};

// The video memory the console writes into, as a DOS program writes to the screen.
struct VideoMemory {
    Cell cells[kScreenRows][kScreenColumns];
    int cursorColumn;  // 0-based
    int cursorRow;     // 0-based
};
extern VideoMemory video;

// Opens /dev/tty, refuses a terminal smaller than 80x25 (message on standard error,
// non-zero exit), saves and sets the modes, clears the terminal and marks every cell
// unknown. Ends the program with a message when there is no terminal.
void OpenTerminal();
// Sends the changed cells and the cursor. Called before every key read, pause and exit,
// and from writes at most every 1/30 s.
void FlushTerminal();
void FlushTerminalSoon();
// Flushes and restores the terminal's own modes; safe to call more than once.
void RestoreTerminal();
// Waits for the next key code: characters as code page 437 codes; an extended key
// yields 0 and then its DOS scan code on the next call.
int ReadTerminalKey();
// True once the interrupt key has been pressed (DOS build only; cleared by the caller).
bool TakeInterrupt();
// Waits that many milliseconds.
void PauseMilliseconds(int ms);
