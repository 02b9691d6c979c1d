// What every area list reader promises of any text: areas with a tag and a place in the
// file, and texts free of line ends and other control characters.
#pragma once

#include <cstdlib>
#include <string>

#include "foreign/source_area.h"

namespace fuzz {

inline void CheckText(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') std::abort();
    }
}

inline void CheckAreaList(const AreaList& list, size_t inputSize) {
    for (const SourceArea& a : list.areas) {
        if (a.tag.empty() || a.line < 1 || size_t(a.line) > inputSize + 1) std::abort();
        for (const std::string* text : {&a.tag, &a.description, &a.dosPath, &a.group, &a.formatText, &a.unusable})
            CheckText(*text);
        (void)SourceFormatName(a.format);
        (void)SourceAreaTypeName(a.type);
        (void)WantedAddressText(a.address);
    }
    for (const ListProblem& p : list.problems) {
        if (p.line < 0 || p.text.empty()) std::abort();
        (void)ListProblemText(p);
    }
    CheckText(list.origin);
}

}  // namespace fuzz
