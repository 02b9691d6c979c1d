// A stand-in for the terminal: keys come from a script of bytes, output is collected.
// kNoByte in the script is a moment in which nothing is typed.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/terminal.h"

struct ScriptedTerminal {
    static inline std::vector<int> input;
    static inline size_t next = 0;
    static inline std::string output;

    static int ReadByte(int timeoutMs) {
        while (next < input.size()) {
            int b = input[next++];
            if (b != kNoByte || timeoutMs >= 0) return b;  // an endless wait outlasts a pause
        }
        // Out of script: a wait with a limit runs out, an endless wait would never end.
        return timeoutMs >= 0 ? kNoByte : kReadFailed;
    }
    static bool WriteBytes(const char* bytes, size_t count) {
        output.append(bytes, count);
        return true;
    }

    // A blank screen in light grey on black, cursor at the top left, nothing typed.
    static void Start() {
        input.clear();
        next = 0;
        output.clear();
        terminalIo = {ReadByte, WriteBytes};
        ResetTerminalShadow();
        for (auto& row : video.cells)
            for (Cell& cell : row) cell = {' ', 7};
        video.cursorColumn = 0;
        video.cursorRow = 0;
        normalAttr = 7;
        textAttr = 7;
    }
    static void Type(const std::string& bytes) {
        for (unsigned char b : bytes) input.push_back(b);
    }
    static void Wait() { input.push_back(kNoByte); }

    static std::string RowText(int row) {  // 1-based, code page 437 bytes
        std::string text;
        for (const Cell& cell : video.cells[row - 1]) text += char(cell.ch);
        return text;
    }
    static const Cell& At(int column, int row) { return video.cells[row - 1][column - 1]; }
};

// Where the console will write next, 1-based, read from the video memory it writes into.
inline int CursorColumn() { return video.cursorColumn + 1; }
inline int CursorRow() { return video.cursorRow + 1; }
