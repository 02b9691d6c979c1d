#include "import/import_loop.h"

#include "common/import_state.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/defaults_record.h"
#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "import/area_construction.h"
#include "import/marea.h"
#include "import/scan_flags.h"
#include "platform/files.h"
#include "platform/system.h"

DosFile networkFile;

int32_t AreaSlotsLeft(uint32_t mscanRecordSize, uint32_t areaCount) {
    int64_t limit = int64_t(mscanRecordSize) * 8;
    if (limit > kMaxAreas) limit = kMaxAreas;
    return int32_t(limit - int64_t(areaCount));
}

namespace {

// Ends the run: the areas appended so far get their scan bits, the lock goes.
[[noreturn]] void AreaLimitError(AreaFile& areas) {
    DrawErrorHeading();
    WriteText("     You have reached the maximum number of messages bases specified in");
    NewLine();
    WriteText("     your system configuration's Message Area limits. Please resize your");
    NewLine();
    WriteText("     limits with the INDEX utility (run INDEX LIMITS for the help screen)");
    NewLine();
    WriteText("     and then rerun ZORVA.");
    NewLine();
    CloseAreaFile(areas);
    UpdateScanFlags();
    EraseFile(lockFile);
    EndProgram(0);
}

}  // namespace

void ImportAreas() {
    ClearScreen();
    DrawHeader();
    startTime = TimeOfDaySeconds();

    scanTemplate.assign(config.mscanrecsize.get(), 0);
    // "Import All" gives every area the AKA that matches its zone; ZORVA.DAT keeps
    // the sysop's own choice.
    if (importAll) defaults.defaultAka = 21;

    AreaFile areas;
    OpenAreaFile(areas);
    ReadNetworkRecord(networkFile);
    uint32_t existing = CountMAreas(areas.file);
    firstNewArea = int32_t(existing);
    remainingAreas = AreaSlotsLeft(config.mscanrecsize.get(), existing);

    SeekAreaRecords();
    const int areaCount = fastEcho.AreaCount.gets();
    for (int i = 1; i <= areaCount; ++i) {
        // A file cut short ends the walk; a partly present record is not imported.
        if (!ReadArea()) break;
        int group = Group();
        int areaType = AreaType();
        int format = MsgBaseFormat();
        bool taken = (importAll || group == chosenGroup) && (format == 3 || format == 2) &&
                     (areaType == 0 || areaType == 1);
        if (!taken) continue;
        if (remainingAreas <= 0) AreaLimitError(areas);
        ImportArea(areas, areaType, format, AddressIndex());
    }
    CloseAreaFile(areas);
}
