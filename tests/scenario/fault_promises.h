// What a run promises the sysop, however it ends: the report in this build's form with
// the exit code equal to its number, the terminal's modes as they were, the foreign files
// untouched, MAREAS.DAT grown only by appended records, MSCAN.DAT rewritten in place, and
// both backups true copies whenever either file has changed.
//
// Shared by the failure sweep (many runs in parallel, so nothing here touches gtest) and
// the scenarios of real faults.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace faults {

using fixtures::Bytes;
using MaybeBytes = std::optional<Bytes>;  // nullopt: no file of that name

// The bytes of a regular file; nullopt when there is none (or a directory stands there).
inline MaybeBytes ReadIfFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Describe(const MaybeBytes& b) {
    return b ? std::to_string(b->size()) + " bytes" : std::string("no file");
}

inline bool StartsWith(const Bytes& b, const Bytes& prefix) {
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

// The journeys a sysop takes. kToolUndoTo goes back to the oldest restore point, over
// a run that found nothing and an import of another group.
enum class Journey { kImport, kFirstRun, kEdit, kToolImport, kToolUndo, kToolUndoTo };

inline bool IsUndo(Journey journey) { return journey == Journey::kToolUndo || journey == Journey::kToolUndoTo; }

inline constexpr std::string_view kGroupPrompt = "Which Group would you like to import?";
inline constexpr std::string_view kEditorPrompt = "Change Which Option?";

// Forking while another thread holds a fresh pseudo-terminal would hand its other end to
// the wrong child; sessions are therefore started one at a time.
inline std::mutex& StartLock() {
    static std::mutex lock;
    return lock;
}

// A sample BBS under a temporary directory (drive C), this build's ZORVA.DAT beside the
// program copy unless the journey is a first start.
struct Tree {
    fixtures::TempDir dir;
    fixtures::Bbs bbs;
    std::map<std::string, MaybeBytes> before;  // file name -> its bytes just before the run
    bool tool = false;                         // the run is zorva-tool's, not zorva's

    explicit Tree(Journey journey, fixtures::Bbs sample = fixtures::SampleBbs())
        : bbs(std::move(sample)), tool(journey == Journey::kToolImport || IsUndo(journey)) {
        fixtures::WriteBbs(dir.path(), bbs);
        if (journey != Journey::kFirstRun) fixtures::WriteZorvaDat(dir.path(), fixtures::ThisBuild());
    }

    std::string Data(std::string_view name) const { return fixtures::DataPath(dir.path(), name); }
    std::string Lock() const { return fixtures::SemaPath(dir.path()) + "/TGLOCK.1"; }
    // The mark of a run that may have begun changing MAREAS.DAT or MSCAN.DAT.
    std::string RunMarker() const { return Data("ZORVA.RUN"); }
    std::string ZorvaDat() const { return dir / "ZORVA.DAT"; }
    // Host path of each file the promises speak of.
    std::map<std::string, std::string> Files() const {
        return {{"CONFIG.TG", fixtures::ConfigTgPath(dir.path())},
                {"FASTECHO.CFG", fixtures::FastEchoPath(dir.path())},
                {"NETWORK.DAT", Data("NETWORK.DAT")},
                {"NODES.DAT", Data("NODES.DAT")},
                {"MAREAS.DAT", Data("MAREAS.DAT")},
                {"MSCAN.DAT", Data("MSCAN.DAT")},
                {"ZORVA.DAT", ZorvaDat()}};
    }
    // Takes the bytes the run starts from (after a case has done its damage).
    void Snapshot() {
        for (const auto& [name, path] : Files()) before[name] = ReadIfFile(path);
    }
    MaybeBytes Now(const std::string& name) const { return ReadIfFile(Files().at(name)); }

    harness::RunOptions Options(Journey journey) const {
        harness::RunOptions options;
        options.programDir = dir.path();
        if (journey == Journey::kEdit) options.args = {"/C"};
        if (tool) {
            options.exe = harness::ToolExe();
            options.copyExe = false;
            options.noTerminal = true;
            options.cwd = dir.path();
            options.args = {"--defaults", ZorvaDat(), IsUndo(journey) ? "undo" : "import"};
            if (journey == Journey::kToolImport) options.args.push_back("E");
            if (journey == Journey::kToolUndoTo) options.args.insert(options.args.end(), {"--to", "1"});
            options.args.push_back("--yes");
        }
        options.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}};
        options.timeoutMs = 20000;
        return options;
    }
};

// The running program, found by the path of its own copy; -1 when it is not running.
inline pid_t PidOf(const harness::Session& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::canonical(s.ExePath(), ec);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) == exe) return pid_t(std::stol(name));
    }
    return -1;
}

inline std::unique_ptr<harness::Session> Start(const harness::RunOptions& options) {
    std::lock_guard<std::mutex> hold(StartLock());
    return std::make_unique<harness::Session>(options);
}

// Waits for text without failing the test: false when the program ended first.
inline bool Await(harness::Session& s, std::string_view text, int timeoutMs = 20000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (s.Contains(text)) return true;
        if (!s.Running() || std::chrono::steady_clock::now() > deadline) return s.Contains(text);
        s.Settle(10, 20);
    }
}

// The ZORVA.DAT of a first start on the sample tree, answered C:\FE and C:\TG.
inline Bytes FirstRunZorvaDat() { return fixtures::ZorvaDatBytes(fixtures::SampleDefaults(), fixtures::ThisBuild()); }

// A ZORVA.DAT with the area-tag switch turned over, as option S and Q save it.
inline Bytes Toggled(Bytes zorva) {
    size_t at = fixtures::ZorvaOffset(fixtures::ThisBuild(), 409);
    if (at < zorva.size()) zorva[at] = zorva[at] != 0 ? 0 : 1;
    return zorva;
}

// Drives a journey as far as the program lets it go: the group key at the group screen;
// both answers of a first start, then Q; option S, then Q in the editor.
// atGroupScreen runs while the group screen waits, before the key is pressed.
inline harness::ExitStatus Drive(harness::Session& s, Journey journey, std::string_view groupKey = "E",
                                 const std::function<void()>& atGroupScreen = {}) {
    switch (journey) {
    case Journey::kImport:
        if (Await(s, kGroupPrompt)) {
            if (atGroupScreen) atGroupScreen();
            s.Press(groupKey);
        }
        break;
    case Journey::kFirstRun:
        if (Await(s, "Enter the path to FASTECHO.CFG")) s.Press("C:\\FE\r");
        if (Await(s, "Enter the path to CONFIG.TG")) s.Press("C:\\TG\r");
        if (Await(s, kEditorPrompt)) s.Press("Q");
        break;
    case Journey::kEdit:
        if (Await(s, kEditorPrompt)) s.Press("SQ");
        break;
    case Journey::kToolImport:
    case Journey::kToolUndo:
    case Journey::kToolUndoTo: break;
    }
    return s.WaitExit(30000);
}

// True when text is the I/O error report for error in this build's form, and the last
// thing the program wrote:  DOS "Runtime error 005 at 0A1B:0C2D."  OS/2 "Runtime error 5
// at 0001A2B3 TID=1."  and a line end.
inline bool IsReport(std::string_view text, int error) {
    char number[16];
    std::snprintf(number, sizeof number, fixtures::ThisBuildIsOs2() ? "%d" : "%03d", error);
    std::string head = std::string("Runtime error ") + number + " at ";
    if (text.substr(0, head.size()) != head) return false;
    text.remove_prefix(head.size());
    std::string_view form = fixtures::ThisBuildIsOs2() ? "HHHHHHHH TID=1." : "HHHH:HHHH.";
    if (text.size() < form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i) {
        bool hex = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F');
        if (form[i] == 'H' ? !hex : text[i] != form[i]) return false;
    }
    text.remove_prefix(form.size());
    return text == "\n" || text == "\r\n";
}

// The text ZORVA.RUN must hold for a run that starts from these files: its maker, then the
// sizes before the first change and the scan record size.
inline bool IsWholeRunMarker(const Bytes& marker, const Tree& t) {
    std::string text(marker.begin(), marker.end());
    std::string head =
        std::string(t.tool ? "zorva-tool" : "zorva") + " 1.02 " + (fixtures::ThisBuildIsOs2() ? "OS/2 " : "DOS ");
    size_t firstEnd = text.find("\r\n");
    if (text.rfind(head, 0) != 0 || firstEnd == std::string::npos || text.find(" process ") > firstEnd) return false;
    auto size = [&](const char* name) {
        const MaybeBytes& b = t.before.at(name);
        return std::to_string(b ? b->size() : 0);
    };
    std::string second = "MAREAS.DAT " + size("MAREAS.DAT") + " MSCAN.DAT " + size("MSCAN.DAT") + " mscanrecsize " +
                         std::to_string(t.bbs.config.mscanrecsize) + "\r\n";
    return text.substr(firstEnd + 2) == second;
}

// zorva-tool's message for a failed file operation: the file, the operation, the DOS
// error and the system's words, on standard error.
inline bool IsToolMessage(const std::string& err, int error) {
    return err.find("zorva-tool: cannot ") != std::string::npos &&
           err.find("DOS error " + std::to_string(error)) != std::string::npos;
}

inline bool HasReport(const harness::Session& s) { return s.RawOutput().find("Runtime error ") != std::string::npos; }

// The report, or for zorva-tool its message.
inline bool HasReport(harness::Session& s, const Tree& t) {
    if (t.tool) return s.Stderr().find("DOS error ") != std::string::npos;
    return HasReport(s);
}

// Every broken promise of a run that ended (error 0: a planned end, no report), as texts.
// zorvaAllowed: states ZORVA.DAT may be in besides the one it had before the run.
inline std::vector<std::string> BrokenPromises(const Tree& t, harness::Session& s, const harness::ExitStatus& end,
                                               int error, const std::vector<MaybeBytes>& zorvaAllowed = {}) {
    std::vector<std::string> broken;
    auto fail = [&](const std::string& text) { broken.push_back(text); };

    if (end.timedOut) fail("the program did not end");
    const int wanted = t.tool && error != 0 ? 74 : error;
    if (!end.exited)
        fail("ended by signal " + std::to_string(end.signal));
    else if (end.code != wanted)
        fail("exit code " + std::to_string(end.code) + ", wanted " + std::to_string(wanted));

    const std::string& raw = s.RawOutput();
    size_t report = raw.rfind("Runtime error ");
    if (error == 0 && report != std::string::npos) fail("a report after a planned end: " + raw.substr(report));
    if (t.tool) {
        if (error != 0 && !IsToolMessage(s.Stderr(), error)) fail("no message naming the file: " + s.Stderr());
    } else if (error != 0) {
        if (report == std::string::npos)
            fail("no I/O error report");
        else if (!IsReport(std::string_view(raw).substr(report), error))
            fail("report not in this build's form for " + std::to_string(error) + ": \"" + raw.substr(report) + "\"");
    }
    if (s.ModesNow() != s.ModesAtStart()) fail("terminal modes not restored");

    for (const char* name : {"CONFIG.TG", "FASTECHO.CFG", "NETWORK.DAT", "NODES.DAT"}) {
        if (t.Now(name) != t.before.at(name)) fail(std::string(name) + " changed");
    }

    const MaybeBytes& mareasBefore = t.before.at("MAREAS.DAT");
    const MaybeBytes& mscanBefore = t.before.at("MSCAN.DAT");
    MaybeBytes mareas = t.Now("MAREAS.DAT");
    MaybeBytes mscan = t.Now("MSCAN.DAT");
    if (mareas != mareasBefore) {
        // Only appended: the whole records kept, at most one partial record behind new ones.
        bool grown = mareas && mareasBefore && mareas->size() >= mareasBefore->size() &&
                     StartsWith(*mareas, Bytes(mareasBefore->begin(),
                                               mareasBefore->begin() + long(mareasBefore->size() / 380 * 380)));
        if (!grown) fail("MAREAS.DAT damaged: " + Describe(mareasBefore) + " became " + Describe(mareas));
    }
    if (mscan != mscanBefore && !(mscan && mscanBefore && mscan->size() == mscanBefore->size()))
        fail("MSCAN.DAT not rewritten in place: " + Describe(mscanBefore) + " became " + Describe(mscan));
    if (mareas != mareasBefore || mscan != mscanBefore) {
        if (ReadIfFile(t.Data("MAREAS.BAK")) != mareasBefore) fail("MAREAS.BAK is not the original MAREAS.DAT");
        if (ReadIfFile(t.Data("MSCAN.BAK")) != mscanBefore) fail("MSCAN.BAK is not the original MSCAN.DAT");
    }

    // ZORVA.RUN is gone after a planned end; whenever a run has changed either file and
    // left it, it is whole, as it was made and on the disk before the first change.
    MaybeBytes marker = ReadIfFile(t.RunMarker());
    if (marker && error == 0) fail("ZORVA.RUN left after a planned end");
    if (marker && (mareas != mareasBefore || mscan != mscanBefore) && !IsWholeRunMarker(*marker, t))
        fail("ZORVA.RUN not whole: \"" + std::string(marker->begin(), marker->end()) + "\"");

    MaybeBytes zorva = t.Now("ZORVA.DAT");
    bool allowed = zorva == t.before.at("ZORVA.DAT");
    for (const MaybeBytes& state : zorvaAllowed) allowed = allowed || zorva == state;
    if (!allowed) fail("ZORVA.DAT left as " + Describe(zorva));
    return broken;
}

// The ZORVA.DAT states a journey may leave besides the one it started from.
inline std::vector<MaybeBytes> ZorvaAllowed(const Tree& t, Journey journey) {
    switch (journey) {
    case Journey::kFirstRun: return {std::nullopt, FirstRunZorvaDat()};
    case Journey::kEdit:
        if (const MaybeBytes& was = t.before.at("ZORVA.DAT")) return {Toggled(*was)};
        return {};
    case Journey::kImport:
    case Journey::kToolImport:
    case Journey::kToolUndo:
    case Journey::kToolUndoTo: return {};
    }
    return {};
}

// Undo starts from imports by zorva-tool (no fault): of group E for kToolUndo; for
// kToolUndoTo of E, of E again (it finds nothing) and of A, so that the oldest restore
// point is a kept generation. `original` holds the files as they were before the first,
// and Snapshot then takes them as the imports left them.
inline std::map<std::string, MaybeBytes> ImportBeforeUndo(Tree& t, Journey journey) {
    std::map<std::string, MaybeBytes> original;
    for (const auto& [name, path] : t.Files()) original[name] = ReadIfFile(path);
    std::vector<std::string> groups = {"E"};
    if (journey == Journey::kToolUndoTo) groups = {"E", "E", "A"};
    for (const std::string& group : groups) {
        harness::RunOptions options = t.Options(Journey::kToolImport);
        options.args[3] = group;
        auto s = Start(options);
        s->WaitExit(30000);
    }
    return original;
}

// An undo, however it ends, leaves MAREAS.DAT and MSCAN.DAT as the imports left them, as
// they were at the point it goes back to (before the imports), or (between its two
// renames) MSCAN.DAT already back with its journal telling the next run to finish; and
// the same undo run again always ends at the files of that point, with no TGLOCK.1,
// journal or marker left.
inline std::vector<std::string> BrokenUndoPromises(const Tree& t, Journey journey,
                                                   const std::map<std::string, MaybeBytes>& original,
                                                   harness::Session& s, const harness::ExitStatus& end, int error) {
    std::vector<std::string> broken;
    auto fail = [&](const std::string& text) { broken.push_back(text); };
    if (end.timedOut) fail("the program did not end");
    const int wanted = error != 0 ? 74 : 0;
    if (!end.exited)
        fail("ended by signal " + std::to_string(end.signal));
    else if (end.code != wanted)
        fail("exit code " + std::to_string(end.code) + ", wanted " + std::to_string(wanted));
    if (error != 0 && !IsToolMessage(s.Stderr(), error)) fail("no message naming the file: " + s.Stderr());
    for (const char* name : {"CONFIG.TG", "FASTECHO.CFG", "NETWORK.DAT", "NODES.DAT", "ZORVA.DAT"}) {
        if (t.Now(name) != t.before.at(name)) fail(std::string(name) + " changed");
    }
    const MaybeBytes mareas = t.Now("MAREAS.DAT"), mscan = t.Now("MSCAN.DAT");
    const bool imported = mareas == t.before.at("MAREAS.DAT") && mscan == t.before.at("MSCAN.DAT");
    const bool undone = mareas == original.at("MAREAS.DAT") && mscan == original.at("MSCAN.DAT");
    const bool between = mareas == t.before.at("MAREAS.DAT") && mscan == original.at("MSCAN.DAT") &&
                         ReadIfFile(t.Data("ZORVA.UND")).has_value();
    if (!imported && !undone && !between)
        fail("MAREAS.DAT (" + Describe(mareas) + ") and MSCAN.DAT (" + Describe(mscan) + ") are a mix");
    if (error == 0 && !undone) fail("a whole undo did not restore the files");

    auto again = Start(t.Options(journey));
    harness::ExitStatus next = again->WaitExit(30000);
    if (!next.exited || next.code != 0)
        fail("the next undo ended with " + std::to_string(next.code) + ": " + again->Stderr());
    if (t.Now("MAREAS.DAT") != original.at("MAREAS.DAT") || t.Now("MSCAN.DAT") != original.at("MSCAN.DAT"))
        fail("the next undo did not bring the files back as before the import");
    for (const char* left : {"ZORVA.UND", "ZORVA.RUN"})
        if (ReadIfFile(t.Data(left))) fail(std::string(left) + " left after the next undo");
    if (ReadIfFile(t.Lock())) fail("TGLOCK.1 left after the next undo");
    return broken;
}

}  // namespace faults
