// SIGHUP and SIGTERM, a closed terminal or a stop asked for: at the group screen and at
// its question they end as Enter does there; during a run they stop it where the marker
// and undo cover what was done. Each ends the program by the signal itself, TGLOCK.1
// erased and the terminal's modes restored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scenario/fault_promises.h"
#include "scenario/kill_at_write.h"

namespace {

using faults::Journey;
using faults::MaybeBytes;

const int kStopSignals[] = {SIGHUP, SIGTERM};
// zorva-tool's import takes Ctrl-C as a stop too (zorva keeps its own Ctrl-C).
const std::vector<int> kToolStopSignals = {SIGHUP, SIGTERM, SIGINT};

std::string NameOf(int sig) { return sig == SIGHUP ? "SIGHUP" : sig == SIGINT ? "SIGINT" : "SIGTERM"; }

// True when the process is stopped (SIGSTOP), as /proc tells its state.
bool Stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && (text[paren + 2] == 'T' || text[paren + 2] == 't');
}

// Every file under dir (host path -> its bytes).
std::map<std::string, std::string> TreeFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

harness::RunOptions ZorvaOptions(const faults::Tree& t) {
    harness::RunOptions o;
    o.programDir = t.dir.path();
    o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(t.dir.path())}};
    o.timeoutMs = 60000;
    return o;
}

harness::RunOptions ToolOptions(const faults::Tree& t, std::vector<std::string> args) {
    harness::RunOptions o = ZorvaOptions(t);
    o.exe = harness::ToolExe();
    o.copyExe = false;
    o.noTerminal = true;
    o.cwd = t.dir.path();
    o.args = {"--defaults", t.ZorvaDat()};
    o.args.insert(o.args.end(), args.begin(), args.end());
    return o;
}

void ExpectNothingChanged(const faults::Tree& t) {
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "ZORVA.DAT", "CONFIG.TG", "FASTECHO.CFG"})
        EXPECT_TRUE(t.Now(name) == t.before.at(name)) << name << " changed";
    EXPECT_FALSE(fixtures::Exists(t.Lock()));
    EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
}

// At the group screen, and at the "Press Enter to Continue" of a group without a name:
// as Enter would have it, the screen cleared, nothing changed, TGLOCK.1 gone.
TEST(StopSignals, AtTheGroupScreenOrItsQuestionEndAsEnterDoes) {
    for (int sig : kStopSignals) {
        for (bool atQuestion : {false, true}) {
            SCOPED_TRACE(NameOf(sig) + (atQuestion ? " at Press Enter to Continue" : " at the group screen"));
            faults::Tree t(Journey::kImport);
            t.Snapshot();
            auto s = faults::Start(t.Options(Journey::kImport));
            ASSERT_TRUE(s->WaitFor(faults::kGroupPrompt));
            ASSERT_TRUE(fixtures::Exists(t.Lock()));
            if (atQuestion) {
                s->Press("f");
                ASSERT_TRUE(s->WaitFor("Press Enter to Continue"));
            }
            s->Signal(sig);
            harness::ExitStatus end = s->WaitExit(20000);
            EXPECT_FALSE(end.exited);
            EXPECT_EQ(end.signal, sig);
            ExpectNothingChanged(t);
            EXPECT_EQ(s->ScreenText().find_first_not_of(" \n"), std::string::npos) << s->Dump();
            EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
        }
    }
}

// A terminal closed under a shell that outlives it (su, a login shell, a terminal
// window's shell), with zorva at the group screen: the kernel sends the hang-up signal
// only to the session's leader, here a shell that ignores it, so zorva meets only the end
// of its terminal's input. That too is the hang-up: as Enter, TGLOCK.1 gone, nothing changed.
TEST(StopSignals, AClosedTerminalUnderAShellEndsAsEnterDoes) {
    faults::Tree t(Journey::kImport);
    const std::string zorva = t.dir / "zorva";
    std::filesystem::copy_file(harness::ZorvaExe(), zorva);
    std::filesystem::permissions(zorva, std::filesystem::perms::owner_all);
    t.Snapshot();
    harness::RunOptions o = t.Options(Journey::kImport);
    o.exe = "/bin/sh";
    o.copyExe = false;
    o.args = {"-c", "trap '' HUP; \"$0\"; exit $?", zorva};
    auto s = faults::Start(o);
    ASSERT_TRUE(s->WaitFor(faults::kGroupPrompt)) << s->Dump();
    ASSERT_TRUE(fixtures::Exists(t.Lock()));
    s->HangUp();
    harness::ExitStatus end = s->WaitExit(20000);
    ASSERT_TRUE(end.exited);  // the shell's exit: zorva's status as the shell saw it
    EXPECT_EQ(end.code, 128 + SIGHUP);
    ExpectNothingChanged(t);
}

// zorva-tool's question before import and undo, on a terminal closed under a shell that
// outlives it: no answer and no failure to write, the tool ends as SIGHUP ends it, nothing
// changed.
TEST(StopSignals, AClosedTerminalAtTheToolsQuestionEndsAsSighupDoes) {
    for (bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undo" : "import");
        faults::Tree t(Journey::kImport);
        if (undo) {
            harness::Session first(ToolOptions(t, {"import", "E", "--yes"}));
            ASSERT_EQ(first.WaitExit().code, 0) << first.Stderr();
        }
        t.Snapshot();
        harness::RunOptions options = ToolOptions(t, {undo ? "undo" : "import"});
        if (!undo) options.args.push_back("E");
        options.noTerminal = false;
        options.underShell = true;
        auto s = faults::Start(options);
        ASSERT_TRUE(s->WaitFor("[y/N]"));
        std::map<std::string, std::string> atQuestion = TreeFiles(t.dir.path());
        s->HangUp();
        harness::ExitStatus end = s->WaitExit(20000);
        EXPECT_FALSE(end.exited) << "exit code " << end.code;
        EXPECT_EQ(end.signal, SIGHUP);
        ExpectNothingChanged(t);
        EXPECT_TRUE(TreeFiles(t.dir.path()) == atQuestion) << "a file under the tree changed";
    }
}

// While MAREAS.DAT is copied (3 GiB, sparse: seconds of copying) the copy is given up
// between blocks: no MAREAS.BAK made, no temporary copy left, TGLOCK.1 never created.
TEST(StopSignals, DuringABackupGiveTheCopyUp) {
    for (int sig : kStopSignals) {
        SCOPED_TRACE(NameOf(sig));
        faults::Tree t(Journey::kImport);
        fixtures::Truncate(t.Data("MAREAS.DAT"), 3LL << 30);
        auto s = faults::Start(ZorvaOptions(t));
        ASSERT_TRUE(s->WaitForRow(8, "   Copying MAREAS.DAT to MAREAS.BAK...", 5000));
        s->Signal(sig);
        harness::ExitStatus end = s->WaitExit(20000);
        EXPECT_EQ(end.signal, sig);
        EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.BAK")));
        EXPECT_FALSE(fixtures::Exists(t.Data("MAREAS.$$$")));
        EXPECT_FALSE(fixtures::Exists(t.Lock()));
        EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
    }
}

constexpr int kAreas = 10000;

// What a run cut off in its walk leaves, and what comes of it: whole records appended
// (held before its last write, a run still writes that block, and its next point is then
// the end of the walk), the scan update not run, MAREAS.BAK the file as it was, the
// marker whole, TGLOCK.1 and every temporary copy gone; the next zorva refuses as after
// any run cut off, and undo puts the files back.
void ExpectCutOffInTheWalkAndUndone(const faults::Tree& t) {
    const long long grown = fixtures::FileSize(t.Data("MAREAS.DAT")) - (long long)t.before.at("MAREAS.DAT")->size();
    EXPECT_GT(grown, 0);
    EXPECT_LE(grown, kAreas * 380LL);
    EXPECT_EQ(grown % 380, 0) << "a partial record";
    EXPECT_TRUE(t.Now("MSCAN.DAT") == t.before.at("MSCAN.DAT")) << "the scan update ran";
    EXPECT_TRUE(faults::ReadIfFile(t.Data("MAREAS.BAK")) == t.before.at("MAREAS.DAT"));
    MaybeBytes marker = faults::ReadIfFile(t.RunMarker());
    ASSERT_TRUE(marker) << "no ZORVA.RUN";
    EXPECT_TRUE(faults::IsWholeRunMarker(*marker, t));
    EXPECT_FALSE(fixtures::Exists(t.Lock()));
    for (const auto& [path, bytes] : TreeFiles(t.dir.path())) EXPECT_FALSE(path.ends_with(".$$$")) << path;

    auto next = faults::Start(ZorvaOptions(t));
    harness::ExitStatus refused = next->WaitExit(30000);
    EXPECT_EQ(refused.code, 65);
    EXPECT_TRUE(next->Contains("An earlier run did not finish")) << next->Dump();

    auto undone = faults::Start(ToolOptions(t, {"undo", "--yes"}));
    harness::ExitStatus put = undone->WaitExit(30000);
    EXPECT_EQ(put.code, 0) << undone->Stderr();
    EXPECT_TRUE(t.Now("MAREAS.DAT") == t.before.at("MAREAS.DAT"));
    EXPECT_TRUE(t.Now("MSCAN.DAT") == t.before.at("MSCAN.DAT"));
    EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
}

// A run held at a write of new records is sent the signal: it stops once that block is
// on the disk, before the scan update, at a point the marker and undo cover. A quick run
// may have walked every area before the hold lands: it is then run again on a fresh tree.
TEST(StopSignals, DuringTheRunStopAtACoveredPoint) {
    for (bool tool : {false, true}) {
        for (int sig : tool ? kToolStopSignals : std::vector<int>(std::begin(kStopSignals), std::end(kStopSignals))) {
            SCOPED_TRACE(NameOf(sig) + (tool ? " to zorva-tool import" : " to zorva"));
            std::unique_ptr<faults::Tree> tree;
            std::unique_ptr<harness::Session> s;
            bool struck = false;
            for (int attempt = 0; attempt < 5 && !struck; ++attempt) {
                // Scan records of 2,048 bytes hold 16,384 areas: the area limit never ends the walk.
                tree = std::make_unique<faults::Tree>(tool ? Journey::kToolImport : Journey::kImport,
                                                      fixtures::LargeSampleBbs(kAreas, 300, 2048));
                faults::Tree& t = *tree;
                t.Snapshot();
                const std::string mareas = t.Data("MAREAS.DAT");
                const long long before = (long long)t.before.at("MAREAS.DAT")->size();
                s = faults::Start(tool ? ToolOptions(t, {"import", "Z", "--yes"}) : ZorvaOptions(t));
                {
                    KillAtWrite hold(
                        s->Pid(), mareas, [=] { return fixtures::FileSize(mareas) > before; }, SIGSTOP);
                    ASSERT_TRUE(hold.Watching());
                    if (!tool) {
                        ASSERT_TRUE(s->WaitFor(faults::kGroupPrompt));
                        s->Press("Z");
                    }
                    ASSERT_TRUE(s->WaitUntil([&] { return hold.Signalled(); }, "a write of new records", 60000));
                }
                // The stop may land a moment after the signal is sent, or after the run
                // has ended: sizes are taken once it has landed.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (s->Running() && !Stopped(s->Pid()) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                struck = s->Running() && Stopped(s->Pid()) && fixtures::FileSize(mareas) - before < kAreas * 380LL;
                if (!struck && s->Running()) {
                    s->Signal(SIGKILL);
                    s->WaitExit(60000);
                } else if (!struck) {
                    s->WaitExit(60000);
                }
            }
            ASSERT_TRUE(struck) << "the run was never held inside the walk";
            faults::Tree& t = *tree;
            s->Signal(sig);
            s->Signal(SIGCONT);
            harness::ExitStatus end = s->WaitExit(60000);
            EXPECT_FALSE(end.exited) << end.code << " " << s->Stderr() << s->Dump();
            EXPECT_EQ(end.signal, sig);
            if (tool) {
                EXPECT_NE(s->Stderr().find("stopped by " + NameOf(sig) + " after it began changing MAREAS.DAT"),
                          std::string::npos)
                    << s->Stderr();
            } else {
                EXPECT_EQ(s->ModesNow(), s->ModesAtStart());
            }
            ExpectCutOffInTheWalkAndUndone(t);
        }
    }
}

// zorva-tool import started with the hang-up signal ignored (nohup, or a shell's
// `trap '' HUP`) keeps it ignored: a hang-up in its walk does not stop the run, which
// imports every area, gives them their scan bits and leaves no marker or lock.
TEST(StopSignals, AnImportStartedWithTheHangUpIgnoredRunsToItsEnd) {
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt) {
        faults::Tree t(Journey::kToolImport, fixtures::LargeSampleBbs(kAreas, 300, 2048));
        t.Snapshot();
        const std::string mareas = t.Data("MAREAS.DAT");
        const long long before = (long long)t.before.at("MAREAS.DAT")->size();
        harness::RunOptions o = ToolOptions(t, {"import", "Z", "--yes"});
        o.args.insert(o.args.begin(), {"-c", "trap '' HUP; exec \"$0\" \"$@\"", harness::ToolExe()});
        o.exe = "/bin/sh";
        auto s = faults::Start(o);
        {
            KillAtWrite hold(
                s->Pid(), mareas, [=] { return fixtures::FileSize(mareas) > before; }, SIGSTOP);
            ASSERT_TRUE(hold.Watching());
            ASSERT_TRUE(s->WaitUntil([&] { return hold.Signalled(); }, "a write of new records", 60000));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (s->Running() && !Stopped(s->Pid()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        held = s->Running() && Stopped(s->Pid()) && fixtures::FileSize(mareas) - before < kAreas * 380LL;
        s->Signal(SIGHUP);
        s->Signal(SIGCONT);
        harness::ExitStatus end = s->WaitExit(60000);
        if (!held) continue;
        EXPECT_TRUE(end.exited) << "ended by signal " << end.signal << ": " << s->Stderr();
        EXPECT_EQ(end.code, 0) << s->Stderr();
        EXPECT_EQ(fixtures::FileSize(mareas) - before, kAreas * 380LL);
        EXPECT_FALSE(t.Now("MSCAN.DAT") == t.before.at("MSCAN.DAT")) << "the scan update did not run";
        EXPECT_FALSE(fixtures::Exists(t.RunMarker()));
        EXPECT_FALSE(fixtures::Exists(t.Lock()));
    }
    EXPECT_TRUE(held) << "the run was never held inside the walk";
}

// Holds a running program (this process's child or not: here a shell's) at the entry of
// a write to its terminal, through ptrace: it stops at that very call, whatever the load,
// with nothing of the write done, and goes on with it once let go. The thread that made
// the hold traces the program until then.
class TerminalWriteHold {
public:
    explicit TerminalWriteHold(pid_t pid) : pid_(pid) {
        const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL;
        if (ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(options)) != 0) {
            refused_ = errno == EPERM;
            Fail("PTRACE_SEIZE");
            return;
        }
        traced_ = true;
        int status = 0;
        if (ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0) Fail("PTRACE_INTERRUPT");
        WaitForStop(status);
    }
    ~TerminalWriteHold() { LetGo(); }

    // Lets the program run to the entry of its first write to its terminal at which
    // `ready` holds, and holds it there; false (Error() tells) when it ended first.
    bool Until(const std::function<bool()>& ready) {
        int signal = 0;  // one for the program, delivered as it goes on
        while (error_.empty()) {
            if (ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(long(signal))) != 0) {
                Fail("PTRACE_SYSCALL");
                break;
            }
            int status = 0;
            if (!WaitForStop(status)) break;
            signal = 0;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                if (status >> 16 == 0) signal = WSTOPSIG(status);  // not the stop the hold asked for
                continue;
            }
            __ptrace_syscall_info call{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, reinterpret_cast<void*>(sizeof call), &call) <= 0) {
                Fail("PTRACE_GET_SYSCALL_INFO");
                break;
            }
            if (call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_write &&
                IsTerminal(int(call.entry.args[0])) && ready())
                return true;
        }
        return false;
    }

    void LetGo() {
        if (traced_) ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
        traced_ = false;
    }

    const std::string& Error() const { return error_; }
    bool Refused() const { return refused_; }  // this system lets no process trace another

private:
    void Fail(const char* what) {
        if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
    }

    bool WaitForStop(int& status) {
        if (!error_.empty()) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const pid_t got = waitpid(pid_, &status, __WALL | WNOHANG);
            if (got == pid_ && WIFSTOPPED(status)) return true;
            if (got == pid_ || got < 0) {
                traced_ = false;
                error_ = got < 0 ? std::string("waitpid: ") + std::strerror(errno) : "the program ended";
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                error_ = "the program did not stop within a minute";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool IsTerminal(int fd) const {
        std::error_code ec;
        const std::string file =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), ec).string();
        return file == "/dev/tty" || file.starts_with("/dev/pts/");
    }

    pid_t pid_;
    bool traced_ = false, refused_ = false;
    std::string error_;
};

// The terminal closes while the run draws its areas, under a shell that outlives it (a
// dropped ssh connection, a closed window): no signal comes, and the run's next write to
// the terminal fails. That is the hang-up: the run, held at the screen that follows its
// first block of new records and let go once the terminal is gone, stops right after
// that block, before the scan update, and ends as SIGHUP ends it, with what it did
// covered by the marker and undo.
TEST(StopSignals, AClosedTerminalWhileTheRunDrawsStopsItAtACoveredPoint) {
    faults::Tree t(Journey::kImport, fixtures::LargeSampleBbs(kAreas, 300, 2048));
    t.Snapshot();
    harness::RunOptions options = ZorvaOptions(t);
    options.underShell = true;
    auto s = faults::Start(options);
    ASSERT_TRUE(s->WaitFor(faults::kGroupPrompt));
    const pid_t zorva = faults::PidOf(*s);
    ASSERT_GT(zorva, 0);
    const std::string mareas = t.Data("MAREAS.DAT");
    const long long before = (long long)t.before.at("MAREAS.DAT")->size();
    long long held = 0;
    {
        TerminalWriteHold hold(zorva);
        if (hold.Refused()) GTEST_SKIP() << "this system lets no process trace another: " << hold.Error();
        ASSERT_EQ(hold.Error(), "");
        s->Press("Z");
        ASSERT_TRUE(hold.Until([&] { return fixtures::FileSize(mareas) > before; })) << hold.Error();
        held = fixtures::FileSize(mareas) - before;
        EXPECT_LT(held, kAreas * 380LL) << "the walk was over";
        s->HangUp();
    }
    harness::ExitStatus end = s->WaitExit(60000);
    EXPECT_FALSE(end.exited) << "exit code " << end.code;  // the shell's status is zorva's
    EXPECT_EQ(end.signal, SIGHUP);
    EXPECT_EQ(fixtures::FileSize(mareas) - before, held) << "the run went on past the block it had written";
    ExpectCutOffInTheWalkAndUndone(t);
}

}  // namespace
