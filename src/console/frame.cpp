// The furniture every screen shares: the title box, the prompt boxes, the blankers of
// the working areas and the question for a file's location.
#include "console/frame.h"

#include <string_view>
#include <vector>

#include "common/text_list.h"
#include "common/version.h"
#include "console/console.h"
#include "platform/build_profile.h"
#include "platform/dos_namespace.h"
#include "platform/files.h"

namespace {

// Double-line box characters of code page 437.
constexpr char kTopLeft = char(201);
constexpr char kTopRight = char(187);
constexpr char kBottomLeft = char(200);
constexpr char kBottomRight = char(188);
constexpr char kHorizontal = char(205);
constexpr char kVertical = char(186);

constexpr int kBoxInside = 76;  // columns 2-77
constexpr std::string_view kMakerLine = "FastEcho areas into Telegard";
// The title box writes this from column 50, so 28 characters end at column 77 and the right border
// lands on column 78.
static_assert(kMakerLine.size() == 28);

// An edge is 78 characters wide, short of the wrap after column 80, so NewLine moves down exactly
// one row.
void WriteBoxEdge(char left, char right) {
    WriteText(std::string(1, left) + std::string(kBoxInside, kHorizontal) + std::string(1, right));
    NewLine();
}

// Draws three rows and leaves the cursor on the row after them. With top at 22 that is row 25, the
// last one; a larger top would scroll the screen.
void DrawPromptBox(int top) {
    MoveCursor(1, top);
    SetForeground(1);
    WriteBoxEdge(kTopLeft, kTopRight);
    WriteText(std::string(1, kVertical));
    MoveCursor(78, top + 1);
    WriteText(std::string(1, kVertical));
    NewLine();
    WriteBoxEdge(kBottomLeft, kBottomRight);
    SetForeground(7);
}

// The full rows are blanked edge to edge, but the prompt row only between its borders, so the box
// around it survives.
void ClearArea(int lastFullRow, int promptRow) {
    for (int row = 4; row <= lastFullRow; ++row) {
        MoveCursor(1, row);
        // Filling column 80 wraps to the next row, which would scroll the screen if the last full
        // row were row 25.
        WriteText(std::string(80, ' '));
    }
    MoveCursor(2, promptRow);
    WriteText(std::string(kBoxInside, ' '));
}

}  // namespace

// For the answer "C:;D:\MAIL" and the name X the result is X, C:X and D:\MAIL\X.
std::vector<std::string> FileSearchCandidates(const std::string& answer, const std::string& name) {
    std::vector<std::string> candidates = {name};
    for (std::string_view entry : SplitList(answer, ';')) {
        // An empty entry names the current directory, which has been tried first.
        if (entry.empty()) continue;
        char last = entry.back();
        std::string directory(entry);
        if (last != ':' && last != '\\' && last != '/') directory += '\\';
        candidates.push_back(directory + name);
    }
    return candidates;
}

void DrawHeader() {
    // Must come before ClearScreen, which fills the screen with the current attribute.
    ResetTextMode();
    ClearScreen();
    SetForeground(1);
    WriteBoxEdge(kTopLeft, kTopRight);
    WriteText(std::string(1, kVertical));
    SetForeground(11);
    WriteText(" ");
    WriteText("Zorva");
    WriteText(" v");
    WriteText(kZorvaVersion);
    MoveCursor(50, 2);
    WriteText(kMakerLine);
    SetForeground(1);
    WriteText(std::string(1, kVertical));
    NewLine();
    WriteBoxEdge(kBottomLeft, kBottomRight);
    SetForeground(7);
}

void WriteKeyLabel(std::string_view open, char key, std::string_view close, std::string_view label) {
    SetForeground(3);
    WriteText(open);
    SetForeground(11);
    WriteText(std::string(1, key));
    SetForeground(3);
    WriteText(close);
    SetForeground(11);
    WriteText(label);
}

void DrawEditorBox() { DrawPromptBox(22); }
void DrawGroupBox() { DrawPromptBox(20); }

// Row 21 is the last above the editor box and row 23 its middle; the group box sits two rows
// higher.
void ClearEditorArea() { ClearArea(21, 23); }
void ClearGroupArea() { ClearArea(19, 21); }

// Asks again until a candidate exists and its full path fits. An empty answer still tries the name
// alone, since that candidate heads the list.
std::string AskFilePath(const std::string& name) {
    for (;;) {
        NewLine();
        WriteText("   Enter the path to ");
        WriteWhite(name);
        WriteText(": ");
        std::string answer = ReadTextLine(kPathLength);

        // Keeps "not found" from following a "too long" message in the same round.
        bool tooLong = false;
        for (const std::string& candidate : FileSearchCandidates(answer, name)) {
            if (!IsExistingFile(candidate)) continue;
            std::string full = FullPath(candidate);
            if (full.size() <= size_t(kPathLength)) return full;
            // Stored cut, the path would name another file: say so and look further.
            tooLong = true;
            NewLine();
            WriteText(full + " is too long!");
            NewLine();
        }
        if (!tooLong) {
            NewLine();
            WriteText(name + " not found!");
            NewLine();
        }
    }
}

void DrawErrorHeading() {
    // Cleared before the red is set, so the blanks keep the caller's attribute.
    ClearScreen();
    SetForeground(12);
    WriteText(" **ERROR** -");
    NewLine();
    NewLine();
    SetForeground(7);
}
