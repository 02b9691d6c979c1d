// The terminal after every end: its modes (as stty -g tells them) are those it had
// before the program, whether the program ended as planned, with the I/O error report,
// by the interrupt key or by a signal, at a key wait or in the middle of a typed answer.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "scenario/fault_promises.h"

namespace {

using faults::Journey;

// Where the program is when the end comes.
// kWorking: the moment the last start-up phase is done, in the pause that follows it.
enum class At { kGroupScreen, kEditorMenu, kTypedAnswer, kWorking };

struct End {
    const char* what;
    At at;
    std::string_view key;  // pressed there, or
    int signal = 0;        // sent there
};

TEST(TerminalModes, RestoredAfterEveryEnd) {
    std::vector<End> ends;
    for (At at : {At::kGroupScreen, At::kEditorMenu, At::kTypedAnswer, At::kWorking}) {
        ends.push_back({"Ctrl-C", at, harness::key::CtrlC});
        ends.push_back({"SIGTERM", at, {}, SIGTERM});
        ends.push_back({"SIGHUP", at, {}, SIGHUP});
    }
    ends.push_back({"Enter at the group screen", At::kGroupScreen, harness::key::Enter});
    ends.push_back({"Q in the editor", At::kEditorMenu, "Q"});

    for (const End& e : ends) {
        struct Place {
            Journey journey;
            const char* where;
            std::string_view wait;
        };
        const Place place =
            e.at == At::kGroupScreen  ? Place{Journey::kImport, " at the group screen", faults::kGroupPrompt}
            : e.at == At::kEditorMenu ? Place{Journey::kEdit, " in the editor", faults::kEditorPrompt}
            : e.at == At::kTypedAnswer
                ? Place{Journey::kFirstRun, " while a path is typed", "Enter the path to FASTECHO.CFG"}
                : Place{Journey::kImport, " while the program works", "Determining High QWK Index Number... done."};
        SCOPED_TRACE(std::string(e.what) + place.where);
        faults::Tree tree(place.journey);
        auto s = faults::Start(tree.Options(place.journey));
        ASSERT_TRUE(s->WaitFor(place.wait));
        if (e.at == At::kTypedAnswer) {
            s->Press("C:\\F");
            ASSERT_TRUE(s->WaitFor("C:\\F"));
        }
        if (e.signal != 0)
            s->Signal(e.signal);
        else
            s->Press(e.key);
        harness::ExitStatus end = s->WaitExit();

        if (e.signal != 0) {
            EXPECT_EQ(end.signal, e.signal);
        } else if (e.key == harness::key::CtrlC) {
            // The DOS build ends on its own with "^C"; the OS/2 build has no handler of its own.
            if (!fixtures::ThisBuildIsOs2()) {
                EXPECT_TRUE(end.exited && end.code == 255) << end.code;
                EXPECT_TRUE(s->Contains("^C"));
            } else {
                EXPECT_EQ(end.signal, SIGINT);
            }
        } else {
            EXPECT_TRUE(end.exited && end.code == 0);
        }
        EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
    }
}

TEST(TerminalModes, RestoredAfterTheCreditsAndAfterAReport) {
    for (bool report : {false, true}) {
        SCOPED_TRACE(report ? "the I/O error report" : "the credits screen");
        faults::Tree tree(Journey::kImport);
        if (report) std::remove(fixtures::ConfigTgPath(tree.dir.path()).c_str());
        harness::RunOptions options = tree.Options(Journey::kImport);
        if (!report) options.args = {"/V"};
        auto s = faults::Start(options);
        harness::ExitStatus end = s->WaitExit();
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, report ? 2 : 0);
        EXPECT_EQ(faults::HasReport(*s, tree), report);
        EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
    }
}

}  // namespace
