#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/path_parts.h"
#include "common/text_list.h"

namespace {

TEST(CommonText, SplitListKeepsEveryEntry) {
    using List = std::vector<std::string_view>;
    const struct {
        const char* text;
        List entries;
    } cases[] = {
        {"", {""}},
        {"C:\\TG", {"C:\\TG"}},
        {"A;B", {"A", "B"}},
        {";", {"", ""}},
        {"A;;B;", {"A", "", "B", ""}},
        {" A ; B", {" A ", " B"}},  // blanks are the caller's business
        {"C=/srv/bbs;D=/tmp", {"C=/srv/bbs", "D=/tmp"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitList(c.text, ';'), c.entries) << c.text;
}

TEST(CommonText, PathDirectoryWithAndWithoutTheDriveColon) {
    const struct {
        const char* path;
        const char* withColon;
        const char* withoutColon;
    } cases[] = {
        {"C:\\TG\\CONFIG.TG", "C:\\TG\\", "C:\\TG\\"},
        {"C:/tg/data/CONFIG.TG", "C:/tg/data/", "C:/tg/data/"},
        {"C:\\MSGS/FIDO", "C:\\MSGS/", "C:\\MSGS/"},
        {"C:MAIL", "C:", ""},
        {"C:\\MSGS\\A:B", "C:\\MSGS\\A:", "C:\\MSGS\\"},
        {"CONFIG.TG", "", ""},
        {"", "", ""},
        {"C:\\TG\\", "C:\\TG\\", "C:\\TG\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathDirectory(c.path, true), c.withColon) << c.path;
        EXPECT_EQ(PathDirectory(c.path, false), c.withoutColon) << c.path;
    }
}

}  // namespace
