// ZORVA.DAT of any bytes, read as the program reads it and drawn on the defaults screen
// beside a NETWORK.DAT of any bytes; nothing the record holds may reach the terminal as
// a control code. The input is the record (this build's size) followed by NETWORK.DAT.
#include <algorithm>
#include <cstring>

#include "bbs/defaults_record.h"
#include "defaults/defaults_screen.h"
#include "foreign/network.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t recordSize = sizeof(ImportDefaults);
    // A record shorter than its size ends the program with error 100: padded here.
    DefaultsFile zorvaDat;
    zorvaDat.name = fuzz::WriteScratch("ZORVA.DAT", data, std::min(size, recordSize), recordSize);
    if (!OpenDefaults(zorvaDat)) std::abort();
    ReadDefaults(zorvaDat);
    CloseFile(zorvaDat.file);

    networkrec network{};
    if (size > recordSize) std::memcpy(&network, data + recordSize, std::min(size - recordSize, sizeof network));

    fuzz::Screen::Start();
    DrawDefaultsScreen(zorvaDat.record, network);
    fuzz::Screen::Finish();
    return 0;
}
