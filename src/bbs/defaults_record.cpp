// ZORVA.DAT: where it lives, and how its one record is opened, read and written.
#include "bbs/defaults_record.h"

#include "common/path_parts.h"
#include "platform/system.h"

namespace {

// The program's directory, as a host path ending with "/": it may lie under no drive.
std::string ProgramDirectory() {
    return PathDirectory(ProgramPath(), false);
}

// Beside ZORVA.DAT: the record of a first start is written here before it takes its place.
std::string NewDefaultsFileName(const DefaultsFile& zorvaDat) {
    return zorvaDat.name.substr(0, zorvaDat.name.size() - std::string("ZORVA.DAT").size()) + "ZORVA.NEW";
}

}  // namespace

void LocateDefaults(DefaultsFile& zorvaDat) {
    // Never cut: a cut name would put the file somewhere other than beside the program.
    zorvaDat.name = ProgramDirectory() + "ZORVA.DAT";
}

bool OpenDefaults(DefaultsFile& zorvaDat) {
    return TryOpenHostFile(zorvaDat.file, zorvaDat.name, kZorvaDatSize) == 0;
}

// Every caller has just opened the file, so record 0 is where the file stands.
void ReadDefaults(DefaultsFile& zorvaDat) {
    ReadRecord(zorvaDat.file, &zorvaDat.record);
}

void SaveDefaults(DefaultsFile& zorvaDat) {
    Seek(zorvaDat.file, 0);
    WriteRecord(zorvaDat.file, &zorvaDat.record);
    CloseFile(zorvaDat.file);
}

void CreateDefaults(DefaultsFile& zorvaDat) {
    // Creating over ZORVA.DAT must fail as it would at once: a read-only file or a
    // directory of that name is refused before the operator answers anything.
    DosFile probe;
    int error = TryOpenHostFile(probe, zorvaDat.name, kZorvaDatSize);
    if (error == 0) {
        CloseFile(probe);
    } else if (error != kFileNotFound) {
        IoErrorReport(error, Site::current());
    }
    CreateHostFile(zorvaDat.file, NewDefaultsFileName(zorvaDat), kZorvaDatSize);
}

void WriteFirstDefaults(DefaultsFile& zorvaDat) {
    WriteRecord(zorvaDat.file, &zorvaDat.record);
    FlushFile(zorvaDat.file);
}

void InstallFirstDefaults(DefaultsFile& zorvaDat) {
    CloseFile(zorvaDat.file);
    RenameHostFile(NewDefaultsFileName(zorvaDat), zorvaDat.name);
}
