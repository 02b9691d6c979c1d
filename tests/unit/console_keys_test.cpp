#include <gtest/gtest.h>

#include "console/console.h"
#include "console_test_terminal.h"

namespace {

using T = ScriptedTerminal;

// Every key code the bytes give, until the script runs out.
std::vector<int> KeysOf(const std::vector<std::string>& bursts) {
    T::Start();
    for (size_t i = 0; i < bursts.size(); ++i) {
        if (i > 0) T::Wait();
        T::Type(bursts[i]);
    }
    std::vector<int> keys;
    for (int key; (key = ReadTerminalKey()) >= 0;) keys.push_back(key);
    return keys;
}

TEST(ConsoleKeys, SequencesToDosCodes) {
    const struct {
        std::vector<std::string> typed;  // bursts with a pause between them
        std::vector<int> keys;
    } cases[] = {
        {{"aZ~"}, {'a', 'Z', '~'}},
        {{"\r\n"}, {13, 13}},
        {{"\x7f\x08"}, {8, 8}},
        {{"\x01\t"}, {1, 9}},
        {{"\x1b[A\x1b[B\x1b[D\x1b[C"}, {0, 72, 0, 80, 0, 75, 0, 77}},
        {{"\x1bOA\x1bOB\x1bOD\x1bOC"}, {0, 72, 0, 80, 0, 75, 0, 77}},
        {{"\x1b[H\x1b[F\x1bOH\x1bOF"}, {0, 71, 0, 79, 0, 71, 0, 79}},
        {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}, {0, 71, 0, 79, 0, 71, 0, 79}},
        {{"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"}, {0, 73, 0, 81, 0, 82, 0, 83}},
        {{"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~"}, {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
        {{"\x1b[11~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, {0, 59, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
        {{"\x1b[23~\x1b[24~"}, {0, 133, 0, 134}},
        {{"\x1b[[A\x1b[[E"}, {0, 59, 0, 63}},
        // A lone Esc: nothing follows within the wait, or a plain key follows.
        {{"\x1b"}, {27}},
        {{"\x1b", "[A"}, {27, '[', 'A'}},
        {{"\x1bx"}, {27, 'x'}},
        {{"\x1b\x1b[A"}, {27, 0, 72}},
        // Sequences we do not know are dropped whole.
        {{"\x1b[99~q"}, {'q'}},
        {{"\x1b[1;5Aq"}, {'q'}},
        // Typed characters arrive as code page 437 codes.
        {{"\xc3\xa9\xc3\x87\xe2\x96\x91\xc2\xa0"}, {130, 128, 176, 255}},
        {{"\xe2\x82\xac"
          "a"},
         {'a'}},  // no such character in the code page
        {{"\xe9"
          "a"},
         {'a'}},  // a Latin-1 byte, not UTF-8
        {{"\xff\x80"
          "b"},
         {'b'}},
        {{"\xc3", "c"}, {'c'}},  // a character cut short
        {{std::string("\0d", 2)}, {'d'}},
    };
    for (const auto& c : cases) EXPECT_EQ(KeysOf(c.typed), c.keys) << testing::PrintToString(c.typed);
}

TEST(ConsoleKeys, ReadKeyPressGivesAnExtendedKeyInTwoCalls) {
    T::Start();
    T::Type("\x1b[Ah");
    EXPECT_EQ(ReadKeyPress(), 0);
    EXPECT_EQ(ReadKeyPress(), 72);
    EXPECT_EQ(ReadKeyPress(), 'h');
}

TEST(ConsoleLine, EditingAndEcho) {
    const struct {
        std::string typed;
        int n;
        std::string result;
        std::string echo;  // row 1 from column 1 afterwards
    } cases[] = {
        {"hello\r", 79, "hello", "hello"},
        {"hel\x7flo\r", 79, "helo", "helo "},
        {"ab\b\bcd\r", 79, "cd", "cd"},
        {"\b\bab\r", 79, "ab", "ab"},          // nothing to delete
        {"abc\x1bxy\r", 79, "xy", "xy "},      // Esc takes the whole line
        {"123456\r", 5, "12345", "123456"},    // all echoed, first n kept
        {"\x1b[Aab\x1bOP\r", 79, "ab", "ab"},  // extended keys mean nothing here
        {"a\tb\x01\r", 79, "ab", "ab"},        // nor control codes
        {"\xc3\xa9t\xc3\xa9\r", 79, "\x82t\x82", "\x82t\x82"},
        {"\r", 79, "", " "},
        {"x\n", 79, "x", "x"},
    };
    for (const auto& c : cases) {
        T::Start();
        T::Type(c.typed);
        EXPECT_EQ(ReadTextLine(c.n), c.result) << testing::PrintToString(c.typed);
        EXPECT_EQ(T::RowText(1).substr(0, c.echo.size()), c.echo) << testing::PrintToString(c.typed);
        EXPECT_EQ(CursorColumn(), 1);
        EXPECT_EQ(CursorRow(), 2);
    }
}

TEST(ConsoleLine, AtMost126Typed) {
    T::Start();
    T::Type(std::string(200, 'a') + "\b" + "b\r");
    std::string line = ReadTextLine(255);
    EXPECT_EQ(line, std::string(125, 'a') + "b");
    EXPECT_EQ(CursorRow(), 3);  // 126 echoed from column 1 fill one row and 46 of the next
}

TEST(ConsoleLine, EchoInTextAttrAcrossTheRowEnd) {
    T::Start();
    textAttr = 0x1E;
    MoveCursor(79, 1);
    T::Type("abcd\b\b\b\r");
    EXPECT_EQ(ReadTextLine(10), "a");
    EXPECT_EQ(T::At(79, 1).ch, 'a');
    EXPECT_EQ(T::At(79, 1).attr, 0x1E);
    EXPECT_EQ(T::At(80, 1).ch, ' ');
    EXPECT_EQ(T::At(1, 2).ch, ' ');
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 2);

    // Enter on the last row scrolls.
    T::Start();
    MoveCursor(1, 25);
    T::Type("last\r");
    EXPECT_EQ(ReadTextLine(10), "last");
    EXPECT_EQ(T::RowText(24).substr(0, 4), "last");
    EXPECT_EQ(CursorRow(), 25);
}

}  // namespace
