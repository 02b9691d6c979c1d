// The defaults screen: the editor's menu of eighteen options and "Quit and Save", each
// value from column 31 of its fixed row, so single values can be refreshed in place.
#pragma once

#include <string>
#include <string_view>

#include "bbs/defaults_record.h"
#include "foreign/network.h"

// Draws the whole screen from defaults and network; leaves the cursor after "Quit and Save".
void DrawDefaultsScreen(const ImportDefaults& defaults, const networkrec& network);

// The words for the one-byte codes; a code outside its range has no text ("").
std::string PostingTypeText(int code);
std::string ScanTypeText(int code);
std::string SignaturesText(int code);
std::string AnonymousTypeText(int code);  // this screen's words, not the chooser's
std::string AnonymousTrackingText(int code);

// The directory of a path as rows 4 and 5 show it: up to its last "\" or "/", at most
// 67 characters in the DOS build.
std::string DirectoryPart(const std::string& path);
// infoFile, or "None" when it is empty.
std::string InfoFileText(const ImportDefaults& defaults);
