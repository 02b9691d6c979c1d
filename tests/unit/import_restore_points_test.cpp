// The names of the generations in the restore folder, as listed and as undo's journal
// gives them.
#include <gtest/gtest.h>

#include "bbs/restore_points.h"

namespace {

TEST(GenerationNames, OnlyEightDigitsOfANumberFromOneAndTheExtension) {
    struct Case {
        const char* name;
        const char* extension;
        int32_t number;
    };
    const Case cases[] = {
        {"00000002.INF", "INF", 2},
        {"00000002.inf", "INF", 2},          // the host may list it in lower case
        {"99999999.MSC", "MSC", 99999999},
        {"00000002.MAR", "INF", 0},          // another file of the generation
        {"00000000.INF", "INF", 0},          // numbers start at 1
        {"0000002.INF", "INF", 0},
        {"000000002.INF", "INF", 0},
        {"0000000A.INF", "INF", 0},
        {"+0000002.INF", "INF", 0},
        {"00000002INF.", "INF", 0},
        {"00000002.INFO", "INF", 0},
        {"", "INF", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GenerationNumber(c.name, c.extension), c.number) << c.name;
}

}  // namespace
