#include "import/area_construction.h"

#include "common/import_state.h"
#include "common/letters.h"
#include "console/console.h"
#include "defaults/defaults_record.h"
#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "import/marea.h"
#include "import/scan_flags.h"
#include "platform/build_profile.h"

namespace {

void ReportSkip(const std::string& tag, const char* reason) {
    NewLine();
    WriteText("Skipping ");
    WriteWhite(tag);
    WriteText(reason);
    NewLine();
}

}  // namespace

AreaPathParts SplitAreaPath(const std::string& path) {
    AreaPathParts parts;
    size_t cut = path.find_last_of("\\/:");
    std::string rest = path;
    if (cut != std::string::npos) {
        parts.directory = path.substr(0, cut + 1);
        rest = path.substr(cut + 1);
    }
    size_t dot = kBaseNameAtLastDot ? rest.rfind('.') : rest.find('.');
    parts.fileName = rest.substr(0, dot).substr(0, 8);
    return parts;
}

int32_t SecondsSince1970(const DateTime& t) {
    static const uint32_t monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t days = uint32_t(t.day) - 1;
    for (uint32_t m = 1; m < t.month && m <= 12; ++m) days += monthDays[m - 1] + (m == 2 && t.year % 4 == 0);
    for (uint32_t y = 1970; y < t.year; ++y) days += 365 + (y % 4 == 0);
    return int32_t(((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second);
}

int MatchAka(int addressIndex) {
    // An index beyond the stored addresses names no address; its all-zero entry would
    // otherwise match the first unused 0:0/0 AKA.
    if (addressIndex < 0 || addressIndex >= addressesStored || addressIndex >= 32) return 1;
    uint16_t zone = AddressZone(addressIndex);
    for (int n = 1; n <= 20; ++n)
        if (network.aka[n - 1].zone.get() == zone) return n;
    return 1;
}

void OpenAreaFile(AreaFile& areas) {
    OpenMAreas(areas.file);
    uint32_t count = CountMAreas(areas.file);
    areas.fileNames.reserve(count);
    SeekMArea(areas.file, 0);
    for (uint32_t i = 0; i < count; ++i) {
        ReadNextMArea(areas.file);
        areas.fileNames.insert(UpperCaseText(marea.filename.str()));
    }
}

void CloseAreaFile(AreaFile& areas) {
    CloseMAreas(areas.file);
    areas.fileNames.clear();
}

void ImportArea(AreaFile& areas, int areaType, int formatCode, int addressIndex) {
    AreaPathParts parts = SplitAreaPath(Path());
    std::string tag = AreaTag();
    std::string description = Description();

    const std::string blankRow(80, ' ');
    MoveCursor(1, 6);
    WriteText(blankRow);
    MoveCursor(1, 7);
    WriteText(blankRow);
    MoveCursor(1, 6);
    WriteText("Searching for duplicate filenames...");

    // DOS file names know no case: "localnew" and "LOCALNEW" name one message base.
    std::string key = UpperCaseText(parts.fileName);
    if (areas.fileNames.count(key)) {
        ReportSkip(tag, " - Duplicate filename detected!");
        return;
    }
    if (parts.directory.size() > kMaxMsgPath) {
        ReportSkip(tag, " - Message base path too long!");
        return;
    }
    WriteText(" none found.");
    NewLine();
    WriteText("Importing area ");
    WriteWhite(tag);
    WriteText("...");
    NewLine();

    // The record is built over the buffer, which holds the file's last record: bytes
    // 342 to 379 and the tails of the text fields carry over from it.
    marea.name.set(defaults.importAreaTag != 0 ? tag : description);
    marea.msgpath.set(parts.directory);
    marea.filename.set(parts.fileName);
    marea.infofile.set(defaults.infoFile.str());
    marea.readacs.set(defaults.readAcs.str());
    marea.postacs.set(defaults.postAcs.str());
    marea.sysopacs.set(defaults.sysopAcs.str());
    marea.netacs.set(defaults.networkAcs.str());
    marea.maxmsgs = defaults.maxMessages;
    marea.maxdays = defaults.maxDays;
    if (areaType == 0) {
        marea.flags = defaults.echoFlags;
        marea.areatype = 3;
    } else {
        marea.flags = defaults.netFlags;
        marea.areatype = 2;
    }
    marea.baseformat = formatCode == 3 ? 1 : 2;
    marea.anontype = defaults.anonymousType;
    marea.posttype = defaults.postingType;
    marea.origin.set(defaults.originLine.str());
    marea.kludgecolor = defaults.kludgeColor;
    marea.quotecolor = defaults.quoteColor;
    marea.tearcolor = defaults.tearColor;
    marea.origincolor = defaults.originColor;
    marea.akanum = uint8_t(defaults.defaultAka == 21 ? MatchAka(addressIndex) : defaults.defaultAka);
    marea.scantype = defaults.scanType;
    marea.created.set(uint32_t(SecondsSince1970(ReadClock())));
    highQwkIndex = int32_t(uint32_t(highQwkIndex) + 1u);
    marea.qwkindex.set(uint32_t(highQwkIndex));
    marea.textcolor = defaults.textColor;
    marea.anontracking = defaults.anonymousTracking;
    marea.signatures = defaults.signatures;

    uint32_t index = AppendMArea(areas.file);
    areas.fileNames.insert(key);
    remainingAreas -= 1;
    SetScanBit(scanTemplate.data(), int32_t(index), defaults.scanType != 1);
}
