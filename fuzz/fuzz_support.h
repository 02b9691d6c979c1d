// What every fuzz target shares: a scratch directory for the files a reader opens, and
// a terminal stand-in that checks every byte the console sends.
//
// The readers end the program on a failed guarded operation, so a target shapes its input
// only as far as needed to keep clear of the ends it is not about (a record padded to its
// size, for instance); everything else the bytes may hold reaches the reader unchanged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "console/console.h"
#include "platform/terminal.h"

namespace fuzz {

// A directory of this process's own, ending in "/".
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        char templ[] = "/tmp/zfXXXXXX";
        if (mkdtemp(templ) == nullptr) std::abort();
        return std::string(templ) + "/";
    }();
    return dir;
}

// Writes size bytes to the file (padded with zeros up to padTo); returns its path.
inline std::string WriteScratch(const char* name, const uint8_t* data, size_t size, size_t padTo = 0) {
    std::string path = ScratchDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    for (size_t k = size; k < padTo; ++k) std::fputc(0, f);
    std::fclose(f);
    return path;
}

// Dies unless the bytes are UTF-8 text with nothing but the cursor and colour sequences
// the console draws with: no other control code, no C1 code, no stray ESC.
inline void CheckDrawing(const std::string& out) {
    size_t i = 0;
    while (i < out.size()) {
        uint8_t b = uint8_t(out[i]);
        if (b == 0x1B) {
            if (i + 1 >= out.size() || out[i + 1] != '[') std::abort();
            i += 2;
            while (i < out.size() && uint8_t(out[i]) >= 0x20 && uint8_t(out[i]) <= 0x3F) ++i;
            if (i >= out.size() || uint8_t(out[i]) < 0x40 || uint8_t(out[i]) > 0x7E) std::abort();
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            std::abort();
        } else if (b < 0x80) {
            ++i;
        } else {
            int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
            if (more < 0 || i + size_t(more) >= out.size()) std::abort();
            uint32_t cp = b & (0x3F >> more);
            for (int k = 1; k <= more; ++k) {
                uint8_t c = uint8_t(out[i + size_t(k)]);
                if ((c & 0xC0) != 0x80) std::abort();
                cp = cp << 6 | (c & 0x3F);
            }
            if (cp < 0xA0) std::abort();  // C1 controls, or an overlong form
            i += size_t(more) + 1;
        }
    }
}

// The console on a terminal-less stand-in: keys never come, output is kept.
struct Screen {
    static inline std::string output;
    static int ReadByte(int) { return kReadFailed; }
    static bool WriteBytes(const char* bytes, size_t count) {
        output.append(bytes, count);
        return true;
    }
    // A blank screen in light grey, nothing sent yet.
    static void Start() {
        output.clear();
        terminalIo = {ReadByte, WriteBytes};
        ResetTerminalShadow();
        normalAttr = 7;
        ResetTextMode();
        ClearScreen();
    }
    // Sends what is left and checks all that was sent.
    static void Finish() {
        FlushTerminal();
        CheckDrawing(output);
    }
};

}  // namespace fuzz
