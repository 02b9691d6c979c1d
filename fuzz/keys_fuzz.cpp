// Bytes of any kind typed at the terminal: decoded into DOS key codes and echoed by line
// input, which never keeps more than asked and never sends a control code of its own.
// The first byte chooses single keys (odd) or line input of that many characters.
#include <cstdlib>

#include "fuzz_support.h"

namespace {

const uint8_t* typed;
size_t typedCount, next;

// The bytes typed, then Enter for as long as the program waits.
int ReadTyped(int) { return next < typedCount ? typed[next++] : '\r'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::Screen::Start();
    typed = data + 1;
    typedCount = size - 1;
    next = 0;
    terminalIo.readByte = ReadTyped;
    if (data[0] % 2 == 1) {
        while (next < typedCount) {
            int key = ReadKeyPress();
            if (key < 0 || key > 255) std::abort();
        }
    } else {
        int n = data[0] / 2;
        while (next < typedCount)
            if (ReadTextLine(n).size() > size_t(n)) std::abort();
    }
    fuzz::Screen::Finish();
    return 0;
}
