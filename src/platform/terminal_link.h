// What the ends of the program and its long file work ask of the terminal: the terminal
// puts its own operations here when it starts to show the screen, so that a program that
// never shows one (zorva-tool) links no terminal at all. Until then each is a no-op, as
// the terminal's own are before it opens.
#pragma once

struct TerminalLink {
    bool (*flush)();          // FlushTerminal
    bool (*flushHeldBack)();  // FlushHeldBack
    void (*restore)();        // RestoreTerminal
};
extern TerminalLink terminalLink;
