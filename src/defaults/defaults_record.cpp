// ZORVA.DAT: where it lives, and how its one record is opened, read and written.
#include "defaults/defaults_record.h"

#include "common/path_parts.h"
#include "platform/system.h"

ImportDefaults defaults;
DosFile defaultsFile;
std::string defaultsFileName;

namespace {

// The program's directory, as a host path ending with "/": it may lie under no drive.
std::string ProgramDirectory() {
    return PathDirectory(ProgramPath(), false);
}

// Beside ZORVA.DAT: the record of a first start is written here before it takes its place.
std::string NewDefaultsFileName() {
    return defaultsFileName.substr(0, defaultsFileName.size() - std::string("ZORVA.DAT").size()) +
           "ZORVA.NEW";
}

}  // namespace

void LocateDefaults() {
    // Never cut: a cut name would put the file somewhere other than beside the program.
    defaultsFileName = ProgramDirectory() + "ZORVA.DAT";
}

bool OpenDefaults() {
    return TryOpenHostFile(defaultsFile, defaultsFileName, kZorvaDatSize) == 0;
}

// Every caller has just opened the file, so record 0 is where the file stands.
void ReadDefaults() {
    ReadRecord(defaultsFile, &defaults);
}

void SaveDefaults() {
    Seek(defaultsFile, 0);
    WriteRecord(defaultsFile, &defaults);
    CloseFile(defaultsFile);
}

void CreateDefaults() {
    // Creating over ZORVA.DAT must fail as it would at once: a read-only file or a
    // directory of that name is refused before the operator answers anything.
    DosFile probe;
    int error = TryOpenHostFile(probe, defaultsFileName, kZorvaDatSize);
    if (error == 0) {
        CloseFile(probe);
    } else if (error != kFileNotFound) {
        IoErrorReport(error, Site::current());
    }
    CreateHostFile(defaultsFile, NewDefaultsFileName(), kZorvaDatSize);
}

void WriteFirstDefaults() {
    WriteRecord(defaultsFile, &defaults);
    FlushFile(defaultsFile);
}

void InstallFirstDefaults() {
    CloseFile(defaultsFile);
    RenameHostFile(NewDefaultsFileName(), defaultsFileName);
}
