// The defaults screen: every field of the defaults record on its own row.
#include "defaults/defaults_screen.h"

#include "bbs/defaults_record.h"
#include "common/path_parts.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/flags_editor.h"
#include "foreign/network.h"

namespace {

// The directory part shown on rows 4 and 5 holds at most 67 characters in the DOS build.
constexpr size_t kShownDirectoryLength = kOs2Build ? 255 : 67;

// Subtracts first from the code, so the first text belongs to the lowest valid code. With first =
// 1, posting code 3 gives index 2, "Public/Private", while code 0 gives index -1 and comes back as
// "". The range check has to stand before the indexing, because the code is a raw byte from the
// record and may hold any value.
std::string CodeText(int code, int first, std::initializer_list<const char*> texts) {
    int index = code - first;
    if (index < 0 || index >= int(texts.size())) return "";
    return texts.begin()[index];
}

// "    A. Telegard Path        : " with its colours; the value follows in colour 7.
void WriteOptionStart(char key, const char* label) {
    // The parts add up to 30 columns: 4 spaces, the key, 2 for ". ", a label padded to 21 and 2
    // for ": ". That puts the value at column 31, where the option choosers rewrite it, so a label
    // of another length would break the refresh in place.
    WriteIn(7, "    ");
    WriteText(std::string(1, key));
    WriteIn(8, ". ");
    WriteIn(7, label);
    WriteIn(8, ": ");
    SetForeground(7);
}

// Writes at the cursor and ends with a line break, so the order of the calls alone decides which
// screen row an option gets.
void WriteOptionRow(char key, const char* label, const std::string& value) {
    WriteOptionStart(key, label);
    WriteText(value);
    NewLine();
}

// Writes a sample such as "Text(7) ", the number being the attribute itself. The attribute stays
// set afterwards, so the caller has to restore it after the last sample.
void WriteColourSample(const char* name, Attr colour, const char* close) {
    textAttr = colour;
    WriteText(name);
    WriteText("(");
    WriteNumber(colour);
    WriteText(close);
}

}  // namespace

// Posting, anonymous and tracking codes count from 1, scan and signature codes from 0. These
// bounds must agree with the ranges the option choosers step through or store.
std::string PostingTypeText(int code) { return CodeText(code, 1, {"Public", "Private", "Public/Private"}); }
std::string ScanTypeText(int code) { return CodeText(code, 0, {"Default ON", "Default OFF", "Mandatory"}); }
std::string SignaturesText(int code) { return CodeText(code, 0, {"None", "Use Short", "Use Long"}); }
std::string AnonymousTypeText(int code) {
    return CodeText(
        code, 1,
        {"No anonymous allowed", "Anonymous allowed", "Forced anonymous", "Dear Abby", "Any name", "RealName/Handle"});
}
// The stored order is the reverse of the list in the anonymous chooser: "None" is code 3 here but
// key 1 there.
std::string AnonymousTrackingText(int code) { return CodeText(code, 1, {"^aREALNAME Kludge", "UserID", "None"}); }

// The cut affects only what is shown; the path in the record keeps its full length.
std::string DirectoryPart(const std::string& path) {
    return PathDirectory(path, false).substr(0, kShownDirectoryLength);
}

std::string InfoFileText(const ImportDefaults& defaults) {
    return defaults.infoFile.empty() ? "None" : defaults.infoFile.str();
}

void DrawDefaultsScreen(const ImportDefaults& defaults, const networkrec& network) {
    ClearEditorArea();
    MoveCursor(1, 4);
    WriteOptionRow('A', "Telegard Path        ", DirectoryPart(defaults.configTgFile.str()));
    WriteOptionRow('B', "FastEcho Path        ", DirectoryPart(defaults.fastEchoCfgFile.str()));
    WriteOptionRow('C', "Posting ACS          ", defaults.postAcs.str());
    WriteOptionRow('D', "Reading ACS          ", defaults.readAcs.str());
    WriteOptionRow('E', "Sysop ACS            ", defaults.sysopAcs.str());
    WriteOptionRow('F', "Network ACS          ", defaults.networkAcs.str());

    // Each sample in its own attribute, so the operator sees the colour as it will look.
    WriteOptionStart('G', "Colors               ");
    WriteColourSample("Text", defaults.textColor, ") ");
    WriteColourSample("Kludge", defaults.kludgeColor, ") ");
    WriteColourSample("Quote", defaults.quoteColor, ") ");
    WriteColourSample("Tear", defaults.tearColor, ") ");
    WriteColourSample("Origin", defaults.originColor, ")");
    NewLine();
    // The samples set the whole attribute, background included, so it is put back here before the
    // next row is written.
    textAttr = 7;

    WriteOptionStart('H', "Message Flags        ");
    WriteText(EchoFlagStrip(defaults.echoFlags));
    WriteIn(8, "/");
    WriteIn(7, NetFlagStrip(defaults.netFlags));
    NewLine();

    WriteOptionRow('I', "Posting Type         ", PostingTypeText(defaults.postingType));
    WriteOptionRow('J', "Scan Type            ", ScanTypeText(defaults.scanType));
    WriteOptionRow('K', "Signatures           ", SignaturesText(defaults.signatures));
    // 0 and anything above 21 come only from a damaged file: shown as nothing, like
    // every other code out of its range.
    int aka = defaults.defaultAka;
    // Code 21 is no entry of the address list but the choice to match the AKA; other codes are
    // looked up in network, so 3 shows the third address.
    WriteOptionRow('L', "Default AKA          ", aka == 21 ? "AKA Matching" : AkaText(network, aka));

    // One row carries two codes. Each is looked up by itself, so an invalid one leaves its side of
    // the slash blank and the other still shows.
    WriteOptionStart('M', "Anonymous / Tracking ");
    WriteText(AnonymousTypeText(defaults.anonymousType));
    WriteIn(8, " / ");
    WriteIn(7, AnonymousTrackingText(defaults.anonymousTracking));
    NewLine();

    WriteOptionRow('N', "Max # of Messages    ", std::to_string(defaults.maxMessages.get()));
    WriteOptionRow('O', "Max # of Days        ", std::to_string(defaults.maxDays.get()));
    WriteOptionRow('P', "Information File     ", InfoFileText(defaults));
    WriteOptionRow('R', "Origin Line          ", defaults.originLine.str());
    WriteOptionRow('S', "Import Area Tag      ", defaults.importAreaTag != 0 ? "Yes" : "No");

    // Stands apart from the list, at the lower right. The text fills columns 57 to 76 and no line
    // break follows, so the cursor rests just behind it.
    MoveCursor(57, 23);
    WriteIn(7, "    Q");
    WriteIn(8, ". ");
    WriteIn(7, "Quit and Save");
}
