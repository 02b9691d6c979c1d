// A fidoconfig of any bytes. Every file it includes holds the same bytes, so include
// chains, loops and the limits on them are reached; the drive map is C=/srv;D=/srv/fido.
#include <string>

#include "area_lists_check.h"
#include "foreign/fidoconfig.h"
#include "platform/dos_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::vector<DriveMapping> drives = ParseDriveMap("C=/srv;D=/srv/fido");
    FidoconfigHost host;
    host.readFile = [&](const std::string& path, std::string& content, std::string& error) {
        if (path.rfind("/etc/fido/", 0) != 0) {
            error = "No such file or directory";
            return false;
        }
        content = text;
        return true;
    };
    host.dosPathOf = [](const std::string& path, std::string&) {
        char drive = 0;
        std::vector<std::string> rest;
        if (!DriveOfHostNames(drives, HostNames(path), drive, rest)) return std::string();
        return DosForm(drive, rest, !path.empty() && path.back() == '/');
    };
    host.environment = [](const std::string& name, std::string& value) {
        if (name != "HOME") return false;
        value = "/srv/home";
        return true;
    };
    AreaList list = ReadFidoconfig("/etc/fido/config", host);
    fuzz::CheckAreaList(list, size);
    for (const SourceArea& a : list.areas) {
        // A base to import is either placed on a drive or says why not.
        bool imported = a.format == SourceFormat::kJam || a.format == SourceFormat::kSquish;
        if (imported && a.dosPath.empty() && a.unusable.empty()) std::abort();
        if (!a.dosPath.empty() && a.dosPath[1] != ':') std::abort();
    }
    return 0;
}
