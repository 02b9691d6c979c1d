#include "shell/group_choice.h"

#include <string>

#include "common/letters.h"
#include "console/console.h"
#include "console/frame.h"
#include "foreign/fastecho.h"

namespace {

// The label, then the whole 36-byte name field in light cyan: a NUL shows as a
// blank cell, and a right-hand field runs on into the next row as the console wraps.
void WriteGroupEntry(const FastEchoFile& fastEcho, int k) {
    WriteText(std::string(1, GroupLabel(k)) + ". ");
    SetForeground(11);
    WriteText(GroupText(fastEcho, k));
    NewLine();
    SetForeground(7);
}

void DrawGroupScreen(const FastEchoFile& fastEcho) {
    ClearGroupArea();
    MoveCursor(1, 4);
    for (int k = 0; k < 16; ++k) {
        WriteText(std::string(15, ' '));
        WriteGroupEntry(fastEcho, k);
    }
    for (int k = 16; k < 32; ++k) {
        MoveCursor(49, 4 + (k - 16));
        WriteGroupEntry(fastEcho, k);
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
    ReadTextLine(kLineInputLimit);
    DrawHeader();
}

}  // namespace

GroupChoice ChooseGroup(const FastEchoFile& fastEcho) {
    for (;;) {
        DrawGroupScreen(fastEcho);
        // Every code the keyboard delivers is one press: an extended key's 0 redraws,
        // and its scan code is then taken as a key of its own.
        int key = UpperLetter(ReadKeyPress());

        if (key == 13) return {GroupAnswer::kLeave, 0};
        if (key == '!') return {GroupAnswer::kImportAll, 0};
        const int group = GroupOfLabel(key);
        if (group < 0) continue;
        if (IsGroupDefined(fastEcho, group)) return {GroupAnswer::kGroup, uint8_t(group)};
        ShowGroupError();
    }
}
