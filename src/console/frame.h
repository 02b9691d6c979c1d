// The screen furniture shared by every screen: the title box, the two prompt boxes,
// the blankers of the working areas, and the question for a file's location.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Screen reset and cleared, title box on rows 1-3, cursor at column 1 of row 4, colour 7.
void DrawHeader();
// Prompt box on rows 22-24, cursor at column 1 of row 25, colour 7.
void DrawEditorBox();
// Prompt box on rows 20-22, cursor at column 1 of row 23, colour 7.
void DrawGroupBox();
// Rows 4-21 and columns 2-77 of row 23 blank, in textAttr.
void ClearEditorArea();
// Rows 4-19 and columns 2-77 of row 21 blank, in textAttr.
void ClearGroupArea();
// Clears the screen and writes the light red " **ERROR** -" heading and an empty line;
// the caller goes on in colour 7.
void DrawErrorHeading();
// A key the operator may press and what it does, as every chooser lists them: open, the
// key, close in cyan (3) around it, the key and the label in light cyan (11). open and
// close carry the spaces of the screen's layout; the foreground is left at 11.
void WriteKeyLabel(std::string_view open, char key, std::string_view close, std::string_view label);
// Asks where the named file is until it is found; returns its full path (at most
// kPathLength characters; a longer one is refused and asked again).
std::string AskFilePath(const std::string& name);
// The paths AskFilePath tries, in order: the name itself (the current directory), then
// each ";"-separated entry of the answer with the name, a "\" put between them unless
// the entry ends in ":", "\" or "/". Empty entries are skipped.
std::vector<std::string> FileSearchCandidates(const std::string& answer, const std::string& name);
