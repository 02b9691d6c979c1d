// The first-run setup: ZORVA.DAT made from two answers, NETWORK.DAT and fixed values.
#include "defaults/first_run.h"

#include <cstring>

#include "bbs/defaults_record.h"
#include "common/version.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/defaults_editor.h"

namespace {

// Builds the first defaults record and hands over to the editor. The setup clears the record,
// stores the two paths the operator gives, reads CONFIG.TG and the network data, and only then
// fills in the remaining fields here. Access strings, origin line and colours come from the
// network record; the rest are fixed, such as posting type 1 (Public), tracking 3 (None) and AKA
// 21 (AKA Matching). The finished record is written before it is installed.
void FillFirstDefaults(ImportDefaults& defaults, const networkrec& network) {
    defaults.postAcs.set(network.postacs.str());
    defaults.readAcs.set(network.readacs.str());
    defaults.originLine.set(network.origin.str());
    defaults.sysopAcs.set("s255");
    defaults.networkAcs.set("%");
    defaults.textColor = network.textcolor;
    defaults.kludgeColor = network.kludgecolor;
    defaults.quoteColor = network.quotecolor;
    defaults.tearColor = network.tearcolor;
    defaults.originColor = network.origincolor;
    defaults.maxMessages.set(1000);
    defaults.maxDays.set(65535);
    defaults.echoFlags.bits.set(0x0020);
    defaults.netFlags.bits.set(0x04BD);
    defaults.postingType = 1;
    defaults.scanType = 0;
    defaults.signatures = 0;
    defaults.anonymousType = 1;
    defaults.anonymousTracking = 3;
    defaults.defaultAka = 21;
    defaults.infoFile.set("");
    defaults.importAreaTag = 0;
}

}  // namespace

void RunFirstRunSetup(BbsSettings& settings) {
    DefaultsFile& zorvaDat = settings.zorvaDat;
    ImportDefaults& defaults = zorvaDat.record;
    CreateDefaults(zorvaDat);
    // Zeros after every text: the record starts blank and each text is set once.
    std::memset(&defaults, 0, sizeof defaults);
    // Has to follow the clearing, which would wipe it.
    defaults.version.set(kZorvaVersion);
    ClearScreen();
    DrawHeader();
    defaults.fastEchoCfgFile.set(AskFilePath("FASTECHO.CFG"));
    defaults.configTgFile.set(AskFilePath("CONFIG.TG"));
    ReadTelegardConfig(settings.configFile, defaults.configTgFile.str(), settings.config);
    ReadNetwork(settings);
    // Needs settings.network filled by ReadNetwork; run earlier, it would copy whatever the
    // network record held before.
    FillFirstDefaults(defaults, settings.network);
    WriteFirstDefaults(zorvaDat);
    CloseFile(settings.configFile);
    InstallFirstDefaults(zorvaDat);
    DrawHeader();
    DrawEditorBox();
    // Never returns, so nothing placed after this call would run.
    RunDefaultsEditor(settings);
}
