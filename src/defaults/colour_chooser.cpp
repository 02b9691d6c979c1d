// The colour chooser: foreground, background and blinking for one of the five colours.
#include "defaults/colour_chooser.h"

#include "bbs/defaults_record.h"
#include "common/letters.h"
#include "common/number_text.h"
#include "console/colour_codes.h"
#include "console/console.h"
#include "console/frame.h"
#include "defaults/defaults_screen.h"

namespace {

struct ColourItem {
    char key;
    const char* label;
    Attr ImportDefaults::*field;
};

constexpr ColourItem items[] = {
    {'A', " Text Color   ", &ImportDefaults::textColor},   {'B', " Kludge Color ", &ImportDefaults::kludgeColor},
    {'C', " Quote Color  ", &ImportDefaults::quoteColor},  {'D', " Tear Color   ", &ImportDefaults::tearColor},
    {'E', " Origin Color ", &ImportDefaults::originColor},
};

void DrawChooser(const ImportDefaults& defaults) {
    textAttr = 9;
    ClearEditorArea();
    MoveCursor(3, 5);
    WriteText("Color Choices - ");
    NewLine();
    NewLine();
    // Each value in its own colour: the preview of what was chosen.
    for (const ColourItem& item : items) {
        WriteKeyLabel("   (", item.key, ")", item.label);
        WriteIn(9, "- ");
        textAttr = defaults.*item.field;
        WriteNumber(defaults.*item.field);
        NewLine();
        textAttr = 3;
    }
    WriteKeyLabel("   (", 'Q', ")", " Quit");
    NewLine();
    NewLine();
    MoveCursor(2, 23);
    WriteText("  Which color would you like to change?: ");
}

void BlankWorkRows() {
    MoveCursor(3, 15);
    WriteText(std::string(50, ' '));
    MoveCursor(3, 17);
    WriteText(std::string(77, ' '));
    MoveCursor(3, 19);
    WriteText(std::string(77, ' '));
}

// Shows the colour numbers 0 to last, each in its colour, and reads the answer.
std::string AskColour(const char* heading, int last, const char* range, const char* question) {
    MoveCursor(3, 15);
    WriteCodedLine(heading);
    MoveCursor(3, 17);
    WriteIn(8, "(0) ");
    for (int i = 1; i <= last; ++i) {
        SetForeground(i);
        WriteText("(");
        WriteNumber(i);
        WriteText(") ");
    }
    NewLine();
    NewLine();
    WriteIn(3, question);
    WriteIn(11, range);
    WriteIn(3, ")");
    WriteIn(11, ": ");
    SetForeground(3);
    return ReadTextLine(5);
}

// The new attribute is built in textAttr itself, which the blink question left at 3:
// an out-of-range foreground stays 3, an out-of-range background stays 0.
void ComposeColour(Attr& field, const std::string& foreground, const std::string& background, int blinkKey) {
    int fg = 0;
    int bg = 0;
    if (!foreground.empty()) fg = uint8_t(NumberAnswer(foreground));
    if (!background.empty()) bg = uint8_t(NumberAnswer(background));
    if (fg <= 15) SetForeground(fg);
    if (bg <= 7) SetBackground(bg);
    if ((blinkKey == 'Y' || blinkKey == 'y') && textAttr != 0) textAttr = Attr(textAttr + 128);
    // Black on black is never stored: the item keeps its colour.
    if (textAttr != 0) field = textAttr;
}

}  // namespace

void RunColourChooser(ImportDefaults& defaults) {
    for (;;) {
        DrawChooser(defaults);
        int key = UpperLetter(ReadKeyPress());
        NewLine();
        for (const ColourItem& item : items) {
            if (item.key != key) continue;
            std::string foreground =
                AskColour("|03Foreground |11- ", 15, "0-15", "  What would you like the new foreground color to be? (");
            BlankWorkRows();
            std::string background =
                AskColour("|03Background |11- ", 7, "0-7", "  What would you like the new background color to be? (");
            BlankWorkRows();
            MoveCursor(3, 15);
            WriteCoded("|11Blinking? |03(|11Y|03/|11N|03) ");
            int blinkKey = ReadKeyPress();
            ComposeColour(defaults.*item.field, foreground, background, blinkKey);
        }
        if (key == 'Q') return;
    }
}
