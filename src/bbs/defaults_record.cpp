// ZORVA.DAT: where it lives, and how its one record is opened, read and written.
#include "bbs/defaults_record.h"

#include "common/letters.h"
#include "common/path_parts.h"
#include "platform/syscalls.h"
#include "platform/system.h"

namespace {

// The program's directory, as a host path ending with "/": it may lie under no drive.
std::string ProgramDirectory() { return PathDirectory(ProgramPath(), false); }

// Beside ZORVA.DAT: the record of a first start is written here before it takes its place.
// A file ZORVA_DEFAULTS names by another name keeps that name, with the extension NEW.
std::string NewDefaultsFileName(const DefaultsFile& zorvaDat) {
    const std::string& name = zorvaDat.name;
    const size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
    std::string fresh = name.substr(0, dot) + ".NEW";
    if (UpperCaseText(fresh) == UpperCaseText(name)) fresh = name + ".NEW";
    return fresh;
}

}  // namespace

std::string DefaultsBesideProgram() {
    // Never cut: a cut name would put the file somewhere other than beside the program.
    return ProgramDirectory() + "ZORVA.DAT";
}

void LocateDefaults(DefaultsFile& zorvaDat) {
    const std::string named = SysEnvironment(kDefaultsVariable);
    if (!named.empty()) {
        zorvaDat.place = DefaultsPlace::kNamed;
        zorvaDat.name = named[0] == '/' ? named : SysCurrentDirectory() + "/" + named;
        return;
    }
    zorvaDat.place = DefaultsPlace::kBesideProgram;
    zorvaDat.name = DefaultsBesideProgram();
    HostStatus status;
    if (SysPathStatus(zorvaDat.name, status, false) == 0 || SysMayWrite(ProgramDirectory()) == 0) return;
    // An install the user may not write in (a package's, root's): the user's own copy.
    const std::string config = UserConfigDirectory();
    if (config.empty()) return;
    zorvaDat.place = DefaultsPlace::kConfigDirectory;
    zorvaDat.name = config + "zorva/" + (kOs2Build ? "os2" : "dos") + "/ZORVA.DAT";
}

bool OpenDefaults(DefaultsFile& zorvaDat) { return TryOpenHostFile(zorvaDat.file, zorvaDat.name, kZorvaDatSize) == 0; }

std::string OtherBuildDefaultsText(uint64_t bytes) {
    if (kOs2Build || bytes != sizeof(Os2ImportDefaults)) return {};
    return "762 bytes, the OS/2 build's ZORVA.DAT record (this build's is 410 bytes): the builds cannot share one "
           "ZORVA.DAT; give each its own (a ZORVA_DEFAULTS or --defaults of its own)";
}

// Every caller has just opened the file, so record 0 is where the file stands.
void ReadDefaults(DefaultsFile& zorvaDat) {
    const std::string otherBuild = OtherBuildDefaultsText(zorvaDat.file.size);
    if (!otherBuild.empty()) RefuseRecordRead(zorvaDat.file, otherBuild.c_str());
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
    if (zorvaDat.place == DefaultsPlace::kConfigDirectory) MakeHostDirectories(PathDirectory(zorvaDat.name, false));
    DosFile probe;
    int error = TryOpenHostFile(probe, zorvaDat.name, kZorvaDatSize);
    if (error == 0) {
        CloseFile(probe);
    } else if (error != kFileNotFound) {
        IoErrorReport(error, Site::current());
    }
    // ZORVA.NEW is made once here, so that a create it would meet fails before the
    // questions too, and is made again only for the answers: a setup broken off in
    // between leaves nothing behind.
    CreateHostFile(zorvaDat.file, NewDefaultsFileName(zorvaDat), kZorvaDatSize);
    const std::string made = zorvaDat.file.hostPath;  // an old one may be spelt otherwise
    CloseFile(zorvaDat.file);
    SysUnlink(made);
}

void WriteFirstDefaults(DefaultsFile& zorvaDat) {
    CreateHostFile(zorvaDat.file, NewDefaultsFileName(zorvaDat), kZorvaDatSize);
    WriteRecord(zorvaDat.file, &zorvaDat.record);
    FlushFile(zorvaDat.file);
}

void InstallFirstDefaults(DefaultsFile& zorvaDat) {
    CloseFile(zorvaDat.file);
    RenameHostFile(NewDefaultsFileName(zorvaDat), zorvaDat.name);
}
