// Texts of any bytes through the colour-code writer: every code applied, every other
// byte shown as its glyph, never as a control code.
#include "console/colour_codes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Screen::Start();
    WriteCodedLine(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::Screen::Finish();
    return 0;
}
