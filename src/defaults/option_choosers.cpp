// Options I to M: the codes for posting, scanning, signatures, the default AKA and
// anonymous posting with its tracking.
#include "defaults/option_choosers.h"

#include "bbs/defaults_record.h"
#include "common/letters.h"
#include "common/number_text.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/defaults_screen.h"
#include "foreign/network.h"

namespace {

// A code outside first..last (a damaged file) stays as it is.
void StepCode(uint8_t& code, int first, int last, int row, std::string (*text)(int)) {
    // Advances by one and wraps from last to first: posting type goes 1, 2, 3, 1 and scan type 0,
    // 1, 2, 0. A posting type of 0 stays 0, and its row is then rewritten as blank.
    if (code >= first && code <= last) code = code == last ? uint8_t(first) : uint8_t(code + 1);
    MoveCursor(31, row);
    // Blanks the old value first, since the new one may be shorter. Stepping from 3 to 1 would
    // otherwise write "Public" over "Public/Private" and appear to change nothing.
    WriteText(std::string(20, ' '));
    MoveCursor(31, row);
    WriteText(text(code));
}

// "   7. 1:234/56": number in 7, ". " in 8, the address in 15, then back to 7.
void WriteAkaEntry(const char* number, const std::string& address) {
    WriteIn(7, number);
    WriteIn(8, ". ");
    WriteIn(15, address);
    SetForeground(7);
}

// Two columns of ten addresses share rows 8 to 17, with entry 21 below them on row 19.
void DrawAkaChooser(const networkrec& network) {
    ClearEditorArea();
    MoveCursor(2, 6);
    WriteIn(9, "Default AKA's");
    WriteIn(1, " - ");
    NewLine();
    NewLine();
    SetForeground(7);
    // One-digit numbers get three leading spaces and 10 gets two, so the last digits line up.
    for (int n = 1; n <= 9; ++n) {
        WriteAkaEntry(("   " + std::to_string(n)).c_str(), AkaText(network, n));
        NewLine();
    }
    WriteAkaEntry("  10", AkaText(network, 10));
    for (int n = 11; n <= 19; ++n) {
        // Entry 11 goes to row 8 and 19 to row 16, level with 1 and 9. These carry three spaces
        // from column 40, while 20 has two from column 41, so all the numbers end in column 44.
        MoveCursor(40, 8 + n - 11);
        WriteAkaEntry(("   " + std::to_string(n)).c_str(), AkaText(network, n));
        NewLine();
    }
    MoveCursor(41, 17);
    WriteAkaEntry("  20", AkaText(network, 20));
    NewLine();
    NewLine();
    WriteAkaEntry("  21", "AKA Matching");
}

// The chooser's own words for the codes, longer than the defaults screen's.
std::string CurrentAnonymousText(int code) {
    static const char* const texts[] = {
        "No Anonymous Allowed",           "Anonymous Allowed", "Forced Anonymous", "Dear Abby", "Any Name",
        "Real Name/Handle (User chooses)"};
    // The range is checked before indexing, so an invalid code shows as nothing.
    return code >= 1 && code <= 6 ? texts[code - 1] : "";
}

void DrawAnonymousChooser(const ImportDefaults& defaults) {
    ClearEditorArea();
    MoveCursor(2, 6);
    WriteIn(9, "Anonymous");
    WriteIn(1, " / ");
    WriteIn(9, "Anonymous Tracking");
    WriteIn(1, " - ");
    NewLine();
    NewLine();

    WriteIn(9, "   Anonymous Types");
    WriteIn(1, ":");
    WriteIn(9, std::string(23, ' ') + "  Anonymous Tracking");
    WriteIn(1, ":");
    NewLine();
    NewLine();

    // Each right-hand entry starts at column 46 after its spaces.
    WriteKeyLabel("    (", 'A', ") ", "No Anonymous Allowed");
    WriteText(std::string(17, ' '));
    WriteKeyLabel("(", '1', ")", " None");
    NewLine();
    WriteKeyLabel("    (", 'B', ")", " Anonymous Allowed");
    WriteText(std::string(20, ' '));
    WriteKeyLabel("(", '2', ")", " UserID");
    NewLine();
    WriteKeyLabel("    (", 'C', ")", " Forced Anonymous");
    WriteText(std::string(21, ' '));
    WriteKeyLabel("(", '3', ")", " ^aREALNAME Kludge");
    NewLine();
    WriteKeyLabel("    (", 'D', ")", " Dear Abby");
    NewLine();
    WriteKeyLabel("    (", 'E', ")", " Any Name");
    WriteText(std::string(29, ' '));
    WriteKeyLabel("(", 'Q', ")", " Quit");
    NewLine();
    WriteKeyLabel("    (", 'F', ")", " Real Name/Handle ");
    WriteIn(3, "(");
    WriteIn(11, "User chooses");
    WriteIn(3, ")");
    NewLine();
    NewLine();

    // Taken from the record on every redraw, so this line confirms the key pressed last. The
    // tracking words come from the defaults screen's own lookup.
    WriteIn(9, "    Current: ");
    WriteIn(11, CurrentAnonymousText(defaults.anonymousType));
    WriteIn(9, " / ");
    WriteIn(11, AnonymousTrackingText(defaults.anonymousTracking));
    NewLine();
    NewLine();

    MoveCursor(2, 23);
    WriteIn(11, "  Which would you like to change?: ");
}

}  // namespace

// The ranges match the text lists of the defaults screen, and rows 12, 13 and 14 are where
// DrawDefaultsScreen puts options I, J and K.
void StepPostingType(ImportDefaults& defaults) { StepCode(defaults.postingType, 1, 3, 12, PostingTypeText); }
void StepScanType(ImportDefaults& defaults) { StepCode(defaults.scanType, 0, 2, 13, ScanTypeText); }
void StepSignatures(ImportDefaults& defaults) { StepCode(defaults.signatures, 0, 2, 14, SignaturesText); }

// Writes only to the record; the list stays on the screen when it returns, so the defaults screen
// has to be redrawn afterwards.
void RunAkaChooser(ImportDefaults& defaults, const networkrec& network) {
    DrawAkaChooser(network);
    MoveCursor(2, 23);
    WriteIn(11, "What would you like to use as your default AKA? ");
    SetForeground(3);
    std::string answer = ReadTextLine(5);
    // An empty answer keeps the current AKA.
    if (answer.empty()) return;
    // Only the low eight bits count, read as a signed number: 200 becomes -56 and fails the range
    // check below, while 257 becomes 1 and selects the first address.
    int aka = int8_t(uint8_t(NumberAnswer(answer)));
    // Anything outside 1 to 21 leaves the old choice in place without a message or a second
    // question.
    if (aka >= 1 && aka <= 21) defaults.defaultAka = uint8_t(aka);
}

// Each key changes at most one of the two codes and takes effect at once, so "Q" only leaves and
// cancels nothing.
void RunAnonymousChooser(ImportDefaults& defaults) {
    for (;;) {
        DrawAnonymousChooser(defaults);
        int key = UpperLetter(ReadKeyPress());
        // 'A' stores 1 and 'F' stores 6, the codes that CurrentAnonymousText and AnonymousTypeText
        // expect.
        if (key >= 'A' && key <= 'F') defaults.anonymousType = uint8_t(key - 'A' + 1);
        // The tracking keys number the list as it is shown, not the stored codes.
        if (key == '1') defaults.anonymousTracking = 3;
        // Key and stored code add up to 4: key 1 stores 3 (None), key 2 stores 2 (UserID) and key
        // 3 stores 1 (the kludge).
        if (key == '2') defaults.anonymousTracking = 2;
        if (key == '3') defaults.anonymousTracking = 1;
        if (key == 'Q') return;
    }
}
