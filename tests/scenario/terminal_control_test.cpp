// No byte read from a file reaches the terminal as a control code: a group name, an area
// tag and an origin line full of ESC, BEL, CR, LF and the other control bytes show as
// their code page 437 glyphs in their own cells, and the rest of the screen is exactly
// what the same texts with harmless letters in their place give.
#include <gtest/gtest.h>

#include "scenario/fault_promises.h"

namespace {

using faults::Bytes;

std::string Range(int from, int to) {
    std::string s;
    for (int b = from; b <= to; ++b) s += char(b);
    return s;
}

// Texts as a sysop's damaged or hostile files may hold them.
const std::string kGroupA = "\x1b[2J\x07\r\n" + Range(0x01, 0x18);  // 30 bytes: all a group shows
const std::string kGroupB = Range(0x19, 0x1F) +
                            "\x7f\x1b]0;title\x07\x9b"
                            "2J";
const std::string kGroupC("AB\0CD", 5);  // a 0 byte inside a name is a blank cell
const std::string kTag =
    "T\x1b[31m\x07\r\n\x01\x1f\x7f\x1b"
    "c"
    "E";
const std::string kDescription =
    "D\x1b[H\x07\r\n\x0e\x0f\x7f"
    "end";
const std::string kOrigin =
    "O\x1b[5m\x1b[?25l\x07\r\n\x08\x09\x0b\x0c\x7f"
    " tail";

// The same text with every control byte (and 0) as a plain letter.
std::string Harmless(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) c = 'x';
    return s;
}

using Screen = std::vector<std::vector<harness::ScreenCell>>;  // [row - 1][col - 1]

Screen Capture(harness::Session& s) {
    s.Settle(150);
    Screen screen(25, std::vector<harness::ScreenCell>(80));
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) screen[size_t(row - 1)][size_t(col - 1)] = s.CellAt(col, row);
    return screen;
}

// Cells that must show a text's bytes as glyphs (0 as a blank).
struct Region {
    int col, row;
    std::string bytes;
};

// The screen must equal the harmless one but for the regions, which show the glyphs in
// the harmless screen's colours. Rows in `skipRows` (timings) are not compared.
void ExpectSameButGlyphs(const Screen& shown, const Screen& harmless, const std::vector<Region>& regions,
                         const std::vector<int>& skipRows = {}) {
    std::vector<std::vector<int>> want(25, std::vector<int>(80, -1));
    for (const Region& r : regions)
        for (size_t i = 0; i < r.bytes.size(); ++i) {
            uint8_t b = uint8_t(r.bytes[i]);
            want[size_t(r.row - 1)][size_t(r.col - 1) + i] = b == 0 ? ' ' : b;
        }
    int wrong = 0;
    std::string first;
    for (int row = 1; row <= 25; ++row) {
        if (std::find(skipRows.begin(), skipRows.end(), row) != skipRows.end()) continue;
        for (int col = 1; col <= 80; ++col) {
            const harness::ScreenCell& got = shown[size_t(row - 1)][size_t(col - 1)];
            const harness::ScreenCell& base = harmless[size_t(row - 1)][size_t(col - 1)];
            int glyph = want[size_t(row - 1)][size_t(col - 1)];
            int ch = glyph >= 0 ? glyph : int(base.ch);
            if (int(got.ch) == ch && got.attr() == base.attr()) continue;
            if (wrong++ < 5)
                first += "\n  column " + std::to_string(col) + ", row " + std::to_string(row) + ": code " +
                         std::to_string(got.ch) + " in " + std::to_string(got.attr()) + ", wanted " +
                         std::to_string(ch) + " in " + std::to_string(base.attr());
        }
    }
    EXPECT_EQ(wrong, 0) << "cells unlike the harmless screen's, the first of them:" << first;
}

// Nothing the program sent is a control code of its own making: no BEL, and every ESC
// starts one of the cursor and colour sequences it draws with.
void ExpectOnlyDrawingSequences(const harness::Session& s) {
    const std::string& raw = s.RawOutput();
    EXPECT_EQ(raw.find('\x07'), std::string::npos);
    for (size_t at = raw.find('\x1b'); at != std::string::npos; at = raw.find('\x1b', at + 1))
        ASSERT_TRUE(at + 1 < raw.size() && raw[at + 1] == '[') << "an ESC not starting a CSI at byte " << at;
}

fixtures::Bbs WithTexts(bool hostile) {
    auto text = [hostile](const std::string& t) { return hostile ? t : Harmless(t); };
    fixtures::Bbs b = fixtures::SampleBbs();
    fixtures::FastEchoFile& fe = b.fastecho;
    fe.groupNames[0] = text(kGroupA);
    fe.groupNames[1] = text(kGroupB);
    fe.groupNames[2] = text(kGroupC);
    fe.groupNames.resize(6);
    fe.groupNames[5] = "Zone 21";
    // Group F holds one area only, so that its lines stay on the screen after the run.
    std::erase_if(fe.areas, [](const fixtures::FeArea& a) { return a.group == 5; });
    fixtures::FeArea a;
    a.tag = text(kTag);
    a.description = text(kDescription);
    a.group = 5;
    a.path = "C:\\FE\\MSGS\\CONTROL";
    fe.areas.push_back(a);
    return b;
}

struct ImportScreens {
    Screen groups, end;
    std::string lastName;  // `name` of the appended record
};

ImportScreens RunImport(bool hostile) {
    faults::Tree tree(faults::Journey::kImport, WithTexts(hostile));
    tree.Snapshot();
    auto s = faults::Start(tree.Options(faults::Journey::kImport));
    ImportScreens out;
    EXPECT_TRUE(s->WaitFor(faults::kGroupPrompt));
    out.groups = Capture(*s);
    s->Press("F");
    EXPECT_TRUE(s->WaitFor("Viva la Morvane!"));
    out.end = Capture(*s);
    harness::ExitStatus end = s->WaitExit();
    for (const std::string& broken : faults::BrokenPromises(tree, *s, end, 0)) ADD_FAILURE() << broken;
    if (hostile) ExpectOnlyDrawingSequences(*s);
    std::vector<fixtures::MArea> areas = fixtures::DecodeMAreas(fixtures::ReadFile(tree.Data("MAREAS.DAT")));
    if (!areas.empty()) out.lastName = areas.back().name;
    return out;
}

// A NUL-terminated field as the group screen shows it: 36 cells, of which the right
// column leaves the first 30 visible.
std::string VisibleGroupName(const std::string& name) {
    std::string field = name + std::string(36 - name.size(), '\0');
    return field.substr(0, 30);
}

TEST(TerminalControl, GroupNamesAndAreaTagsShowAsGlyphs) {
    ImportScreens harmless = RunImport(false);
    ImportScreens hostile = RunImport(true);
    ExpectSameButGlyphs(
        hostile.groups, harmless.groups,
        {{19, 4, VisibleGroupName(kGroupA)}, {19, 5, VisibleGroupName(kGroupB)}, {19, 6, VisibleGroupName(kGroupC)}});
    // Row 7: "Importing area " and the tag; the timing rows of the summary differ anyway.
    ExpectSameButGlyphs(hostile.end, harmless.end, {{16, 7, kTag}}, {10, 11});
    // The description becomes the area's name byte for byte.
    EXPECT_EQ(hostile.lastName, kDescription);
}

Screen RunEditor(bool hostile) {
    faults::Tree tree(faults::Journey::kEdit);
    fixtures::ZorvaDefaults d = fixtures::SampleDefaults();
    d.originLine = hostile ? kOrigin : Harmless(kOrigin);
    fixtures::WriteZorvaDat(tree.dir.path(), fixtures::ThisBuild(), d);
    auto s = faults::Start(tree.Options(faults::Journey::kEdit));
    EXPECT_TRUE(s->WaitFor(faults::kEditorPrompt));
    Screen screen = Capture(*s);
    s->Press("Q");
    EXPECT_EQ(s->WaitExit().code, 0);
    if (hostile) ExpectOnlyDrawingSequences(*s);
    return screen;
}

TEST(TerminalControl, OriginLineShowsAsGlyphs) {
    Screen harmless = RunEditor(false);
    Screen hostile = RunEditor(true);
    ExpectSameButGlyphs(hostile, harmless, {{31, 20, kOrigin}});
}

}  // namespace
