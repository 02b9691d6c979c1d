// The terminal that shows the program's video memory: the controlling terminal in raw
// mode, drawn at the top left with VT sequences, only changed cells sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal_keys.h"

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
// Sends the changed cells and the cursor. Called before every key read, pause and exit.
// False when the terminal could not be written.
bool FlushTerminal();
// The same, from writes: sends at most every 1/30 s, otherwise leaves the changes for
// the next flush. False when the terminal could not be written.
bool FlushTerminalSoon();
// While held, FlushTerminalSoon sends nothing: the caller sends each frame itself with
// FlushTerminal, when FrameDue says that 1/30 s has passed since the last one.
void HoldFrames(bool hold);
bool FrameDue();
// Sends what FlushTerminalSoon held back, if anything: called when the program turns
// from the screen to other work, so that a long file operation never hides the text
// written just before it. False when the terminal could not be written.
bool FlushHeldBack();
// Flushes and restores the terminal's own modes; safe to call more than once.
void RestoreTerminal();

// Key codes that are not keys.
inline constexpr int kKeyInterrupted = -1;  // the interrupt key was pressed while waiting
inline constexpr int kKeyFailed = -2;       // the terminal could not be read
inline constexpr int kKeyStopped = -3;      // a stop signal came (StopSignal, system.h)

// Waits for the next key code: characters as code page 437 codes; an extended key
// yields 0 and then its DOS scan code on the next call. Returns kKeyInterrupted,
// kKeyStopped or kKeyFailed instead of a key.
int ReadTerminalKey();
// Empties the keyboard buffer: keys typed ahead and the terminal's input queue.
void DiscardTerminalInput();
// True once the interrupt key has been pressed (DOS build only); clears the flag.
bool TakeInterrupt();
// Flushes, then waits that many milliseconds.
void PauseMilliseconds(int ms);

// The byte primitives the terminal is reached through; a test puts its own in place
// (and calls ResetTerminalShadow) to run the screen model and key decoding with no
// terminal at all.
// A read gives kNoByte or kReadFailed (terminal_keys.h) when it gets no byte.
struct TerminalIo {
    // The next input byte 0-255, waiting at most timeoutMs (negative: no limit).
    int (*readByte)(int timeoutMs);
    // Sends all the bytes; false when the terminal failed.
    bool (*writeBytes)(const char* bytes, size_t count);
};
extern TerminalIo terminalIo;
// Every cell and attribute of the terminal counts as unknown; typed-ahead keys dropped.
void ResetTerminalShadow();
