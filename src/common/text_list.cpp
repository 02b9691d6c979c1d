// One splitting rule for every separated list the program reads.
#include "common/text_list.h"

std::vector<std::string_view> SplitList(std::string_view text, char separator) {
    std::vector<std::string_view> entries;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            entries.push_back(text.substr(start));
            return entries;
        }
        entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}
