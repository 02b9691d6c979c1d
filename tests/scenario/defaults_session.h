// What the scenarios of the defaults editor share: a sample BBS with the editor started
// on it, and checks of a row's values and colours.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace defaults_session {

using harness::Session;

inline harness::RunOptions OptionsFor(const fixtures::TempDir& bbs, std::vector<std::string> args = {}) {
    harness::RunOptions o;
    o.programDir = bbs.path();
    o.args = std::move(args);
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(bbs.path())}};
    return o;
}

// Spans of one row from `column`: {length, attribute}.
inline void ExpectColours(Session& s, int row, const std::vector<std::pair<int, int>>& spans, int column = 1) {
    for (auto [length, attr] : spans) {
        for (int i = 0; i < length; ++i, ++column) {
            EXPECT_EQ(s.AttrAt(column, row), attr) << "column " << column << " row " << row << "\n" << s.Dump();
        }
    }
}

// `left` from column 1, then `right` from column `column`.
inline std::string Columns(std::string left, int column, const std::string& right) {
    left.resize(size_t(column - 1), ' ');
    return left + right;
}

// Waits until `ready` holds; fails the test with `what` and a screen dump on timeout.
inline bool WaitUntil(Session& s, const std::function<bool()>& ready, const std::string& what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        s.Settle(20, 40);
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << what << "\n" << s.Dump();
    return false;
}

// Waits until the row reads exactly `text` (trailing blanks aside) with the cursor at
// (cursorCol, cursorRow), where a screen waits for its next key.
inline bool WaitRow(Session& s, int row, const std::string& text, int cursorCol, int cursorRow) {
    return WaitUntil(
        s, [&] { return s.RowTrimmed(row) == text && s.CursorCol() == cursorCol && s.CursorRow() == cursorRow; },
        "row " + std::to_string(row) + " should read \"" + text + "\"");
}

// A sample BBS with a ZORVA.DAT beside the program, and the editor started on it.
struct Editor {
    fixtures::TempDir bbs;
    std::unique_ptr<Session> s;

    explicit Editor(const fixtures::ZorvaDefaults& start = fixtures::SampleDefaults()) {
        fixtures::WriteSampleBbs(bbs.path());
        fixtures::WriteZorvaDat(bbs.path(), fixtures::ThisBuild(), start);
        s = std::make_unique<Session>(OptionsFor(bbs, {"/C"}));
        EXPECT_TRUE(s->WaitFor("Change Which Option?: "));
    }

    // Waits until the option row's value reads `value` and the prompt has the cursor again.
    void ExpectValue(int row, const std::string& value) {
        WaitUntil(
            *s,
            [&] {
                std::string text = s->RowTrimmed(row);
                return (text.size() > 30 ? text.substr(30) : "") == value && s->CursorCol() == 43 &&
                       s->CursorRow() == 23 && s->Text(57, 23, 20) == "    Q. Quit and Save";
            },
            "the value of row " + std::to_string(row) + " should read \"" + value + "\"");
    }

    fixtures::ZorvaDefaults QuitAndSave(const char* key = "Q") {
        s->Press(key);
        harness::ExitStatus end = s->WaitExit();
        EXPECT_EQ(end.code, 0);
        fixtures::Bytes file = fixtures::ReadFile(bbs / "ZORVA.DAT");
        EXPECT_EQ(file.size(), fixtures::ZorvaDatSize(fixtures::ThisBuild()));
        return fixtures::DecodeZorvaDat(file, fixtures::ThisBuild());
    }
};

}  // namespace defaults_session
