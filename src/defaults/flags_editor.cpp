// The message flags editor: two columns of flags, one key toggles one flag.
#include "defaults/flags_editor.h"

#include "bbs/defaults_record.h"
#include "common/letters.h"
#include "console/console.h"
#include "console/frame.h"

namespace {

// Shows and toggles the two flag sets from two tables that pair a key with a flag and its label.
// The same tables produce the strips, the on-screen lists and the key lookup, so an entry's place
// in its table is also its place in the strip. Changes go straight into the caller's record, and
// each pass of the loop redraws from it.
struct FlagKey {
    char key;
    MAreaFlag member;
    const char* label;
};

// Each column in the order of its flag strip on the defaults screen.
constexpr FlagKey echoKeys[] = {
    {'1', mbrealname, " Real Names Required"},
    {'2', mbvisible, " Visible to All Users"},
    {'3', mbnopubstat, " Public Statistics Not Updated"},
    {'4', mbstrip, " Strip Message Codes"},
    {'5', mbstripcolour, " Strip Color Codes"},
    {'6', mbansi, " Filter Ansi"},
    {'7', mb8bit, " Filter 8-bit Ascii"},
    {'8', mbaddtear, " Add Tear/Origin Line"},
    {'9', mbareasubj, " Badmsgs: AREA Tag in Subject"},
};
// Letters are upper case because the pressed key is converted before the lookup. The same flag can
// have a different key in each column: mbnopubstat is '3' for echomail and 'E' for netmail.
constexpr FlagKey netKeys[] = {
    {'A', mbrealname, " Real Names Required"},
    {'B', mbvisible, " Visible to All Users"},
    {'C', mbfattach, " File Attaches Permitted"},
    {'D', mbnocredit, " Netmail Credits Not Used"},
    {'E', mbnopubstat, " Public Statistics Not Updated"},
    {'F', mbstrip, " Strip Message Codes"},
    {'G', mbstripcolour, " Strip Color Codes"},
    {'H', mbansi, " Filter Ansi"},
    {'I', mb8bit, " Filter 8-bit Ascii"},
    {'J', mbaddtear, " Add Tear/Origin Line"},
};

// Walks the table in order and writes one character per entry. Echomail flags holding just
// mbvisible and mbansi give "-2---6---". The array is taken by reference so that its length is
// known and needs no separate argument.
template <size_t N>
std::string Strip(const FlagKey (&keys)[N], MAreaFlags flags) {
    std::string strip;
    for (const FlagKey& k : keys) strip += flags.has(k.member) ? k.key : '-';
    return strip;
}

// Toggles the member of the key's column; false when no key of the column matches.
template <size_t N>
bool Toggle(const FlagKey (&keys)[N], int key, MAreaFlags& flags) {
    for (const FlagKey& k : keys) {
        if (k.key == key) {
            flags.toggle(k.member);
            return true;
        }
    }
    return false;
}

void DrawFlagsEditor(const ImportDefaults& defaults) {
    ClearEditorArea();
    MoveCursor(2, 5);
    WriteIn(9, "Echomail");
    WriteIn(1, " / ");
    WriteIn(9, "Netmail Default Message Flags");
    WriteIn(1, " -");
    NewLine();
    SetForeground(9);
    NewLine();

    WriteIn(9, "  EchoMail Flags");
    WriteIn(1, ":");
    MoveCursor(42, 7);
    WriteIn(9, "NetMail Flags");
    WriteIn(1, ":");
    NewLine();

    WriteIn(11, "     " + EchoFlagStrip(defaults.echoFlags));
    MoveCursor(44, 8);
    WriteText(NetFlagStrip(defaults.netFlags));
    NewLine();
    NewLine();

    // Draws both columns with one index: n = 0 lands on row 10 and n = 8 on row 18. The netmail
    // table must therefore have at least as many entries as the echomail table. The line break
    // returns the cursor to the left column for the next pair.
    for (size_t n = 0; n < std::size(echoKeys); ++n) {
        WriteKeyLabel(" (", echoKeys[n].key, ")", echoKeys[n].label);
        MoveCursor(41, 10 + int(n));
        WriteKeyLabel("(", netKeys[n].key, ")", netKeys[n].label);
        NewLine();
    }
    // The netmail column is one longer.
    MoveCursor(41, 19);
    WriteKeyLabel("(", netKeys[9].key, ")", netKeys[9].label);
    NewLine();

    MoveCursor(2, 23);
    WriteIn(11, "  Which would you like to change?: ");
}

}  // namespace

std::string EchoFlagStrip(MAreaFlags flags) { return Strip(echoKeys, flags); }
std::string NetFlagStrip(MAreaFlags flags) { return Strip(netKeys, flags); }

// Draws before it reads, so the strips already show the effect of the previous key. It changes the
// record in memory and writes no file.
void RunFlagsEditor(ImportDefaults& defaults) {
    for (;;) {
        DrawFlagsEditor(defaults);
        int key = ReadKeyPress();
        int upper = UpperLetter(key);
        // Digits are looked up as typed and letters in upper case, so 'c' and 'C' both toggle
        // netmail attachments. The netmail table is tried only when the echomail table has no
        // match.
        if (!Toggle(echoKeys, key, defaults.echoFlags)) Toggle(netKeys, upper, defaults.netFlags);
        // 'Q' is a key in neither table, so leaving toggles nothing. A new entry must not use it.
        if (upper == 'Q') return;
    }
}
