#include "import/group_choice.h"

#include <string>

#include "common/import_state.h"
#include "common/letters.h"
#include "console/console.h"
#include "console/frame.h"
#include "foreign/fastecho.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

// Groups 0-25 are the letters A-Z, 26-31 the digits 1-6.
char GroupLabel(int k) {
    return k < 26 ? char('A' + k) : char('1' + (k - 26));
}

// The label, then the whole 36-byte name field in light cyan: a NUL shows as a
// blank cell, and a right-hand field runs on into the next row as the console wraps.
void WriteGroupEntry(int k) {
    WriteText(std::string(1, GroupLabel(k)) + ". ");
    SetForeground(11);
    WriteText(GroupText(k));
    NewLine();
    SetForeground(7);
}

void DrawGroupScreen() {
    ClearGroupArea();
    MoveCursor(1, 4);
    for (int k = 0; k < 16; ++k) {
        WriteText(std::string(15, ' '));
        WriteGroupEntry(k);
    }
    for (int k = 16; k < 32; ++k) {
        MoveCursor(49, 4 + (k - 16));
        WriteGroupEntry(k);
    }
    DrawGroupBox();
    MoveCursor(63, 21);
    WriteText("!. ");
    SetForeground(11);
    WriteText("Import All");
    SetForeground(7);
    MoveCursor(2, 21);
    WriteText("  Which Group would you like to import? ");
}

void ShowGroupError() {
    DrawErrorHeading();
    WriteText("     You Have chosen a valid group, but nothing is defined for it.");
    NewLine();
    WriteText("     If there are areas to import that use this group, then please");
    NewLine();
    WriteText("     define a name for it, and try importing it again.");
    NewLine();
    NewLine();
    WriteText("     Press Enter to Continue ");
    ReadTextLine(126);
    DrawHeader();
}

}  // namespace

void ChooseGroup() {
    for (;;) {
        DrawGroupScreen();
        // Every code the keyboard delivers is one press: an extended key's 0 redraws,
        // and its scan code is then taken as a key of its own.
        int key = UpperLetter(ReadKeyPress());

        int group;
        if (key == 13) {
            ClearScreen();
            EraseFile(lockFile);
            EndProgram(0);
        } else if (key >= 'A' && key <= 'Z') {
            group = key - 'A';
        } else if (key >= '1' && key <= '6') {
            group = key - '1' + 26;
        } else if (key == '!') {
            importAll = true;
            return;
        } else {
            continue;
        }

        chosenGroup = uint8_t(group);
        if (IsGroupDefined(group)) return;
        ShowGroupError();
    }
}
