#include "import/marea.h"

#include "foreign/telegard_config.h"

marearec marea;

void OpenMAreas(DosFile& f) {
    OpenFile(f, DataFileName("MAREAS.DAT"), sizeof(marearec));
}

uint32_t CountMAreas(DosFile& f) {
    return FileSize(f);
}

void ReadNextMArea(DosFile& f) {
    ReadRecord(f, &marea);
}

void SeekMArea(DosFile& f, uint32_t n) {
    Seek(f, n);
}

uint32_t AppendMArea(DosFile& f) {
    // A partial record at the end is not counted, so the new record overwrites it.
    uint32_t n = CountMAreas(f);
    Seek(f, n);
    WriteRecord(f, &marea);
    return n;
}

void CloseMAreas(DosFile& f) {
    CloseFile(f);
}
