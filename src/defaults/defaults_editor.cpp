// The defaults editor: one key selects an option, "Q" saves the record and ends.
#include "defaults/defaults_editor.h"

#include "bbs/defaults_record.h"
#include "common/letters.h"
#include "common/number_text.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/colour_chooser.h"
#include "defaults/defaults_screen.h"
#include "defaults/flags_editor.h"
#include "defaults/option_choosers.h"
#include "platform/system.h"

namespace {

constexpr int kValueColumn = 31;

void BlankValue(int row, int width) {
    MoveCursor(kValueColumn, row);
    WriteText(std::string(size_t(width), ' '));
    MoveCursor(kValueColumn, row);
}

// Blanks the old value, reads the answer in place and keeps its first `used` characters.
std::string AskInPlace(int row, int blankBefore, int used) {
    BlankValue(row, blankBefore);
    return ReadTextLine(used);
}

void ShowInPlace(int row, int blankAfter, const std::string& value) {
    BlankValue(row, blankAfter);
    WriteText(value);
}

// C to F and R: an empty answer keeps the old value.
template <int N>
void EditText(CountedString<N>& field, int row, int blankBefore, int blankAfter) {
    std::string answer = AskInPlace(row, blankBefore, N);
    if (!answer.empty()) field.set(answer);
    ShowInPlace(row, blankAfter, field.str());
}

// N and O: the number cut to its low 16 bits; an empty answer keeps the old value.
void EditNumber(le16& field, int row) {
    std::string answer = AskInPlace(row, 5, 5);
    if (!answer.empty()) field.set(uint16_t(NumberAnswer(answer)));
    ShowInPlace(row, 26, std::to_string(field.get()));
}

// P: stored in upper case; an empty answer means no information file.
void EditInfoFile(ImportDefaults& defaults) {
    defaults.infoFile.set(UpperCaseText(AskInPlace(19, 50, 8)));
    ShowInPlace(19, 51, InfoFileText(defaults));
}

void ToggleImportAreaTag(ImportDefaults& defaults) {
    defaults.importAreaTag = defaults.importAreaTag != 0 ? 0 : 1;
    ShowInPlace(21, 50, defaults.importAreaTag != 0 ? "Yes" : "No");
}

// A and B: the operator names the file's directory again. CONFIG.TG and NETWORK.DAT are
// not read again, so the AKAs stay those read on entry until the next start.
template <int N>
void EditPath(const BbsSettings& settings, CountedString<N>& field, const std::string& name) {
    ClearScreen();
    field.set(AskFilePath(name));
    DrawHeader();
    DrawDefaultsScreen(settings.zorvaDat.record, settings.network);
    DrawEditorBox();
}

void LoadEditorRecords(BbsSettings& settings) {
    // The start-up may have opened the file already; it is read here afresh either way.
    DefaultsFile& zorvaDat = settings.zorvaDat;
    if (zorvaDat.file.fd < 0) OpenHostFile(zorvaDat.file, zorvaDat.name, kZorvaDatSize);
    ReadDefaults(zorvaDat);
    ReadTelegardConfig(settings.configFile, zorvaDat.record.configTgFile.str(), settings.config);
    CloseFile(settings.configFile);
    ReadNetwork(settings);
}

[[noreturn]] void SaveAndEnd(DefaultsFile& zorvaDat) {
    SaveDefaults(zorvaDat);
    NewLine();
    ClearScreen();
    EndProgram(0);
}

}  // namespace

void RunDefaultsEditor(BbsSettings& settings) {
    LoadEditorRecords(settings);
    ImportDefaults& defaults = settings.zorvaDat.record;
    const networkrec& network = settings.network;
    DrawDefaultsScreen(defaults, network);
    for (;;) {
        MoveCursor(2, 23);
        WriteIn(11, "  ZORVA Defaults - Change Which Option?: ");
        SetForeground(7);
        // An extended key arrives as 0 and its scan code: the 0 does nothing and the
        // scan code counts as an ordinary key.
        switch (UpperLetter(ReadKeyPress())) {
        case 'A': EditPath(settings, defaults.configTgFile, "CONFIG.TG"); break;
        case 'B': EditPath(settings, defaults.fastEchoCfgFile, "FASTECHO.CFG"); break;
        case 'C': EditText(defaults.postAcs, 6, 20, 20); break;
        case 'D': EditText(defaults.readAcs, 7, 20, 20); break;
        case 'E': EditText(defaults.sysopAcs, 8, 20, 20); break;
        case 'F': EditText(defaults.networkAcs, 9, 20, 20); break;
        case 'G':
            RunColourChooser(defaults);
            DrawDefaultsScreen(defaults, network);
            break;
        case 'H':
            RunFlagsEditor(defaults);
            DrawDefaultsScreen(defaults, network);
            break;
        case 'I': StepPostingType(defaults); break;
        case 'J': StepScanType(defaults); break;
        case 'K': StepSignatures(defaults); break;
        case 'L':
            RunAkaChooser(defaults, network);
            DrawDefaultsScreen(defaults, network);
            break;
        case 'M':
            RunAnonymousChooser(defaults);
            DrawDefaultsScreen(defaults, network);
            break;
        case 'N': EditNumber(defaults.maxMessages, 17); break;
        case 'O': EditNumber(defaults.maxDays, 18); break;
        case 'P': EditInfoFile(defaults); break;
        case 'R': EditText(defaults.originLine, 20, 50, 50); break;
        case 'S': ToggleImportAreaTag(defaults); break;
        case 'Q': SaveAndEnd(settings.zorvaDat);
        default: break;
        }
    }
}
