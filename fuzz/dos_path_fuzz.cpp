// DOS path texts and drive maps of any bytes: the parse, the folding of "." and "..",
// the drive found for a host place, and the full-path expansion.
// The input is the drive map, a line end, then the path.
#include <cstdlib>
#include <string>

#include "platform/dos_namespace.h"
#include "platform/dos_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\n');
    std::string map = cut == std::string::npos ? std::string() : input.substr(0, cut);
    std::string path = cut == std::string::npos ? input : input.substr(cut + 1);

    std::vector<DriveMapping> drives = ParseDriveMap(map);
    for (const DriveMapping& d : drives)
        if (d.drive < 'A' || d.drive > 'Z') std::abort();

    DosPath parsed = ParseDosPath(path);
    std::vector<std::string> place;
    AppendNames(place, parsed.names);
    for (const std::string& name : place)
        if (name.empty() || name == "." || name == "..") std::abort();
    std::string dos = DosForm(parsed.drive ? parsed.drive : 'C', place, parsed.endsInSeparator);
    std::string host = HostForm(place, parsed.endsInSeparator);
    char drive = 0;
    std::vector<std::string> rest;
    (void)DriveOfHostNames(drives, HostNames(host), drive, rest);
    (void)UpperCaseText(dos);
    std::string chosen;
    (void)ChooseName(place, path, chosen);
    (void)SameNameIgnoringCase(path, dos);

    // The expansion reads the map from the environment, as the program does.
    setenv("ZORVA_DRIVES", map.c_str(), 1);
    (void)FullPath(path);
    return 0;
}
