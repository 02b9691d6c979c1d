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
enum class At { kGroupScreen, kEditorMenu, kTypedAnswer };

struct End {
    const char* what;
    At at;
    std::string_view key;  // pressed there, or
    int signal = 0;        // sent there
};

TEST(TerminalModes, RestoredAfterEveryEnd) {
    std::vector<End> ends;
    for (At at : {At::kGroupScreen, At::kEditorMenu, At::kTypedAnswer}) {
        ends.push_back({"Ctrl-C", at, harness::key::CtrlC});
        ends.push_back({"SIGTERM", at, {}, SIGTERM});
        ends.push_back({"SIGHUP", at, {}, SIGHUP});
    }
    ends.push_back({"Enter at the group screen", At::kGroupScreen, harness::key::Enter});
    ends.push_back({"Q in the editor", At::kEditorMenu, "Q"});

    for (const End& e : ends) {
        Journey journey = e.at == At::kGroupScreen ? Journey::kImport
                          : e.at == At::kEditorMenu ? Journey::kEdit
                                                    : Journey::kFirstRun;
        SCOPED_TRACE(std::string(e.what) + (e.at == At::kGroupScreen  ? " at the group screen"
                                            : e.at == At::kEditorMenu ? " in the editor"
                                                                      : " while a path is typed"));
        faults::Tree tree(journey);
        auto s = faults::Start(tree.Options(journey));
        std::string_view wait = journey == Journey::kImport ? faults::kGroupPrompt
                                : journey == Journey::kEdit ? faults::kEditorPrompt
                                                            : "Enter the path to FASTECHO.CFG";
        ASSERT_TRUE(s->WaitFor(wait));
        if (e.at == At::kTypedAnswer) {
            s->Press("C:\\F");
            ASSERT_TRUE(s->WaitFor("C:\\F"));
        }
        if (e.signal != 0) s->Signal(e.signal);
        else s->Press(e.key);
        harness::ExitStatus end = s->WaitExit();

        if (e.signal != 0) {
            EXPECT_EQ(end.signal, e.signal);
        } else if (e.key == harness::key::CtrlC) {
            // The DOS build ends on its own with "^C"; the OS/2 build has no handler of its own.
            if (kInterruptEndsProgram) {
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
        EXPECT_EQ(faults::HasReport(*s), report);
        EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
    }
}

}  // namespace
