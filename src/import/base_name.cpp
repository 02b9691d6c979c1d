#include "import/base_name.h"

#include "common/letters.h"
#include "platform/dos_path.h"

std::string BaseNameForTag(std::string_view tag, const std::function<bool(const std::string&)>& taken) {
    constexpr size_t kLength = 8;
    std::string stem;
    for (char c : tag) {
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (kept && stem.size() < kLength) stem += char(UpperLetter(static_cast<unsigned char>(c)));
    }
    if (stem.empty()) stem = "AREA";
    if (!taken(stem)) return stem;
    // More numbers than Telegard has areas (32768): one of them is always free.
    for (unsigned n = 2; n < 100000u; ++n) {
        std::string number = std::to_string(n);
        // The stem is cut only as far as the number needs: FIDOTEST with 10 becomes FIDOTE10,
        // while AB becomes AB10.
        std::string name = stem.substr(0, kLength - number.size()) + number;
        if (!taken(name)) return name;
    }
    return std::string();
}

bool IsDeviceBaseName(std::string_view baseName) { return IsDosDeviceName(baseName); }

std::string DeviceNameInDirectory(std::string_view directory) {
    // Asked of every area an import decides, and most directories hold no device name:
    // the path is parsed only when a piece of it (split at a drive's colon too) is one.
    bool device = false;
    for (size_t at = 0; at <= directory.size() && !device;) {
        const size_t end = std::min(directory.find_first_of(std::string_view("\\/:\0", 4), at), directory.size());
        device = IsDosDeviceName(directory.substr(at, end - at));
        at = end + 1;
    }
    if (!device) return std::string();
    for (const std::string& name : ParseDosPath(directory).names)
        if (IsDosDeviceName(name)) return name;
    return std::string();
}
