/*
 * Checks the shared text helpers and the 64-bit digest on values held in memory. The list, path
 * and help tests compare exact results, so blanks, empty entries and separators count. The digest
 * test has no fixed expected number: it compares the one-call digest with the streamed one, and
 * then with digests of altered bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/digest.h"
#include "common/help_text.h"
#include "common/path_parts.h"
#include "common/text_list.h"

namespace {

// The number of entries is the number of separators plus one. "A;;B;" has three separators and
// gives four entries, two of them empty, and an empty text gives one empty entry, not an empty
// list.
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

// The directory is the text up to and including the last slash or backslash. The flag lets a colon
// end it as well: "C:\MSGS\A:B" is cut after "A:" with the flag and after "MSGS\" without it.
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

// A note's digest of a file is taken a block at a time: how the bytes are cut must not
// change it, and a change of any byte, or of the length, must.
// Help too narrow for the description column: each option still begins a line of its own,
// and its text goes on under its name, the lines the help continued it on joined to it.
TEST(CommonText, NarrowHelpKeepsEachOptionOnItsOwnLine) {
    const std::string help =
        "Options:\n"
        "  -h,--help                   Print this help message and exit\n"
        "  --json                      print one JSON object instead of lines; --json=compact or\n"
        "                              --json=pretty chooses the layout\n"
        "  --type TEXT:{a,b}\n"
        "                              the kind of the file\n";
    // The description starts after 30 columns. "print one JSON object instead of lines;" takes 39
    // more and ends at column 69; "--json=compact" would end at 84, so it moves to the next line.
    EXPECT_EQ(WrapHelp(help, 80),
              "Options:\n"
              "  -h,--help                   Print this help message and exit\n"
              "  --json                      print one JSON object instead of lines;\n"
              "                              --json=compact or --json=pretty chooses the layout\n"
              "  --type TEXT:{a,b}\n"
              "                              the kind of the file\n");
    // Here 10 columns remain beside the names, just enough for "Print this". The rest continues
    // after six blanks instead of under the description column, which leaves 34 columns for it.
    EXPECT_EQ(WrapHelp(help, 40),
              "Options:\n"
              "  -h,--help                   Print this\n"
              "      help message and exit\n"
              "  --json                      print one\n"
              "      JSON object instead of lines;\n"
              "      --json=compact or --json=pretty\n"
              "      chooses the layout\n"
              "  --type TEXT:{a,b}\n"
              "      the kind of the file\n");
}

TEST(CommonDigest, TheWideDigestDependsOnTheBytesNotOnTheBlocks) {
    std::vector<uint8_t> bytes(1000);
    // i * 7 alone would repeat after 256 bytes; adding i / 13 breaks that period, so stretches of
    // the buffer are not copies of each other.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 13);
    const uint64_t whole = WideDigest64(bytes.data(), bytes.size());
    // The cuts include empty first and second blocks and lengths on both sides of 32, so a stream
    // that loses or repeats bytes it holds over between calls would show.
    for (size_t cut : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(33), size_t(500), size_t(999)}) {
        for (size_t second : {size_t(0), size_t(5), size_t(64)}) {
            // For a cut at 999 and a second block of 5 the remaining length, 1000 - 1004, would
            // wrap round to a huge size_t.
            if (cut + second > bytes.size()) continue;
            WideDigestStream stream;
            stream.Add(bytes.data(), cut);
            stream.Add(bytes.data() + cut, second);
            stream.Add(bytes.data() + cut + second, bytes.size() - cut - second);
            EXPECT_EQ(stream.Value(), whole) << "cut at " << cut << " and " << cut + second;
        }
    }
    // One flipped bit at the first byte, inside the buffer, near the end and at the very last
    // byte, so that a skipped tail would be noticed.
    for (size_t at : {size_t(0), size_t(31), size_t(990), size_t(999)}) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0x80;
        EXPECT_NE(WideDigest64(changed.data(), changed.size()), whole) << "byte " << at;
    }
    EXPECT_NE(WideDigest64(bytes.data(), bytes.size() - 1), whole);
}

}  // namespace
