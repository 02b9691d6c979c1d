// zorva-tool undo [--list | --keep N | [--to N [--force]] [--yes]] [--json]: MAREAS.DAT and
// MSCAN.DAT back as they were at a restore point (restore_points.h), the newest one
// unless --to names another, when the files prove that this undoes the imports since
// that point and nothing else (backups.h). The undo itself is the undo engine's
// (undo_engine.h); this file holds its options, its question and its words.
#include <unistd.h>

#include <memory>
#include <string>

#include "bbs/backups.h"
#include "bbs/restore_points.h"
#include "bbs/run_marker.h"
#include "bbs/runs_state.h"
#include "bbs/safety_steps.h"
#include "bbs/undo_journal.h"
#include "bbs/write_access.h"
#include "common/cp437.h"
#include "common/number_text.h"
#include "common/text_list.h"
#include "foreign/telegard_config.h"
#include "import/undo_engine.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "tool/bbs.h"
#include "tool/commands.h"
#include "tool/field_json.h"
#include "tool/output.h"
#include "tool/plan.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

// The spellings go into the JSON of both an undo and --list, so a script may compare them; change
// one only together with its readers. The switch has no default, so a compiler that checks enum
// switches can point at a verdict added later. kUndoable leaves by break to the return at the end,
// which also gives the function a value on every path.
const char* VerdictName(BackupVerdict verdict) {
    switch (verdict) {
    case BackupVerdict::kNoBackup: return "noBackup";
    case BackupVerdict::kRefused: return "refused";
    case BackupVerdict::kNothingToUndo: return "nothingToUndo";
    case BackupVerdict::kUndoable: break;
    }
    return "undoable";
}

// The areas an undo cuts off, as a JSON array. Appended records follow the ones the backup holds
// and area numbers start at 1, so with backupAreas 120 the first entry (i = 0) is area 121 and the
// next 122. Names and paths are CP437 in the record and must be turned into UTF-8, the encoding
// JSON text uses.
Json RemovedJson(const BackupProof& proof) {
    // Made an array at once, so that no appended areas come out as [] and not as null.
    Json removed = Json::array();
    for (size_t i = 0; i < proof.appended.size(); ++i) {
        const marearec& r = proof.appended[i];
        removed.push_back({{"areaNumber", proof.backupAreas + int32_t(i) + 1},
                           {"name", Utf8OfCp437(r.name.str())},
                           {"msgpath", Utf8OfCp437(r.msgpath.str())},
                           {"filename", Utf8OfCp437(r.filename.str())},
                           {"qwkindex", r.qwkindex.gets()}});
    }
    return removed;
}

// The two verdicts whose proof.reason is reported. UndoJson and ListPoints both ask here, so that
// "reason" is null in the same cases in both documents.
bool Refused(const BackupProof& proof) {
    return proof.verdict == BackupVerdict::kRefused || proof.verdict == BackupVerdict::kNoBackup;
}

// The document for an undo that ended without an error: UndoEnded prints it when the undo is done,
// declined, or had nothing to do. A point number of 0 means no numbered restore point and becomes
// null. undone tells whether this run put the files back or finished doing so; the verdict alone
// does not, as a declined undo also has "undoable".
Json UndoJson(const BackupProof& proof, int32_t point, bool resumed, bool undone) {
    return {{"verdict", VerdictName(proof.verdict)},
            {"reason", Refused(proof) ? Json(proof.reason) : Json(nullptr)},
            {"restorePoint", point != 0 ? Json(point) : Json(nullptr)},
            {"resumed", resumed},
            {"undone", undone},
            {"backupAreas", proof.backupAreas},
            {"areas", proof.areas},
            {"tornBytes", proof.tornBytes},
            {"removed", RemovedJson(proof)},
            {"users", proof.users},
            {"usersChanged", proof.usersChanged}};
}

// Shown before the question, so it speaks of what is going to happen. The counts come from the
// proof and nothing is read from the files here. The strings behind the c_str() calls are
// temporaries that live until the end of the whole PrintF statement, so the pointers must not be
// stored and used later.
void PrintRemoval(const BackupProof& proof) {
    const size_t n = proof.appended.size();
    // With no appended areas the bracket is left out; an undo may still have a partial record or
    // scan records to put back.
    PrintF("Undo removes %s from MAREAS.DAT%s:\n", Plural(int64_t(n), "area", "areas").c_str(),
           n == 0 ? "" : (" (" + AppendedAreasText(proof) + ")").c_str());
    for (size_t i = 0; i < n; ++i) {
        const marearec& r = proof.appended[i];
        PrintF("  area %-6d %-40s %s%s\n", proof.backupAreas + int32_t(i) + 1, Utf8OfCp437(r.name.str()).c_str(),
               Utf8OfCp437(r.msgpath.str()).c_str(), Utf8OfCp437(r.filename.str()).c_str());
    }
    // Bytes after the last whole record belong to no area, so they are not in the list above and
    // get a line of their own.
    if (proof.tornBytes != 0) PrintF("  and a partial record of %u bytes at its end\n", proof.tornBytes);
    PrintF("MAREAS.DAT goes back to %s (%zu bytes); MSCAN.DAT to %s: %s' scan records change.\n",
           proof.mareasName.c_str(), size_t(proof.mareasBackupBytes), proof.mscanName.c_str(),
           Plural(proof.usersChanged, "user", "users").c_str());
}

// "2026-12-24 19:40:00" and "zorva-tool 1.02 DOS" from a note's first line.
void MadeWhenAndBy(const RestorePoint& p, std::string& when, std::string& by) {
    // Both results are emptied first: each early return below then means "not known", which
    // ListPoints shows as null or as "time unknown" and "run unknown".
    when.clear();
    by.clear();
    if (!p.noted || p.note.madeBy == "unknown") return;
    std::vector<std::string> w;
    // Empty words are dropped, so a double space does not shift the positions that the code below
    // counts on.
    for (std::string_view word : SplitList(p.note.madeBy, ' '))
        if (!word.empty()) w.emplace_back(word);
    // Words 0 to 2 name the program and words 3 and 4 are the date and time. With fewer than five,
    // nothing is taken, rather than a half-filled pair.
    if (w.size() < 5) return;
    by = w[0] + " " + w[1] + " " + w[2];
    // "zorva-tool 1.02 DOS 2026-12-24 19:40:00" gives this date and time as when and the first
    // three words as by. Words 5 and 6 are passed over, and from word 7 on the rest is added to
    // by.
    when = w[3] + " " + w[4];
    // What undo --force kept: the words after the process number.
    for (size_t k = 7; k < w.size(); ++k) by += " " + w[k];
}

// The last column of the list for a point that can be undone. Three areas and one user give "takes
// back 3 areas (...), 1 user's scan records"; with no areas the bracket is left out and the text
// starts "takes back 0 areas".
std::string TakesBackText(const BackupProof& proof) {
    const size_t n = proof.appended.size();
    std::string text = "takes back " + std::to_string(n) + (n == 1 ? " area" : " areas");
    if (n != 0) text += " (" + AppendedAreasText(proof) + ")";
    text +=
        ", " + std::to_string(proof.usersChanged) + (proof.usersChanged == 1 ? " user's" : " users'") + " scan records";
    return text;
}

// notWritable: what this user may not write that an import would, said as plan says it.
ToolExit ListPoints(const configrec& config, const std::vector<RestorePoint>& points, uint32_t R, bool json,
                    bool undoCutOff, const std::vector<WriteRefusal>& notWritable) {
    // Filled only with --json; in the text form each point is printed as soon as it is proved.
    Json list = Json::array();
    if (!json) {
        if (points.empty())
            Print("No restore point: there are no backups yet.\n");
        else
            Print("Restore points, newest first (zorva-tool undo --to N goes back to one):\n");
    }
    // The points are stored oldest first, so the loop runs backwards to show the newest on top.
    // k-- > 0 tests before it counts down: with 3 points k is 2, 1, 0 in the body, and with none
    // the body is skipped without the unsigned k wrapping round.
    for (size_t k = points.size(); k-- > 0;) {
        const RestorePoint& p = points[k];
        // The proof gets the whole list and the index k, not just the one point. It is made afresh
        // for each point, so the verdict shown describes the files as they are now.
        const BackupProof proof = ProveRestorePoint(config, points, k, R);
        std::string when, by;
        MadeWhenAndBy(p, when, by);
        if (json) {
            // The counts of what would be taken back are null unless the point is undoable, so a
            // reader can tell "not proved" from a proved 0. removed stays an array in either case
            // and is then empty.
            list.push_back(
                {{"number", p.number},
                 {"backups", p.backups},
                 {"mareasFile", Utf8OfCp437(p.mareasFile)},
                 {"mscanFile", Utf8OfCp437(p.mscanFile)},
                 {"made", when.empty() ? Json(nullptr) : Json(when)},
                 {"madeBy", by.empty() ? Json(nullptr) : Json(by)},
                 {"verdict", VerdictName(proof.verdict)},
                 {"reason", Refused(proof) ? Json(proof.reason) : Json(nullptr)},
                 {"areasTakenBack",
                  proof.verdict == BackupVerdict::kUndoable ? Json(proof.appended.size()) : Json(nullptr)},
                 {"usersChanged", proof.verdict == BackupVerdict::kUndoable ? Json(proof.usersChanged) : Json(nullptr)},
                 {"removed", proof.verdict == BackupVerdict::kUndoable ? RemovedJson(proof) : Json::array()}});
            continue;
        }
        std::string what;
        switch (proof.verdict) {
        case BackupVerdict::kUndoable: what = TakesBackText(proof); break;
        case BackupVerdict::kNothingToUndo: what = "the files as they are now"; break;
        // Both verdicts come with a reason, which is the useful part here; the "verdict" field of
        // the JSON keeps them apart.
        case BackupVerdict::kNoBackup:
        case BackupVerdict::kRefused: what = "cannot be proved: " + proof.reason; break;
        }
        PrintF("  %3d  %-10s  %-19s  %-20s  %s\n", int(p.number), p.backups ? "backups" : "generation",
               when.empty() ? "time unknown" : when.c_str(), by.empty() ? "run unknown" : by.c_str(), what.c_str());
    }
    if (json) {
        // undoCutOff and notWritable are about the whole installation, not one point, so they
        // stand beside the list. They are there even when the list is empty.
        const Json out = {{"formatVersion", 1},
                          {"restorePoints", list},
                          {"kept", KeptGenerations(config)},
                          {"undoCutOff", undoCutOff},
                          {"notWritable", NotWritableJson(notWritable)}};
        PrintJson(out);
    } else {
        PrintF("Up to %d generations are kept besides the backups (zorva-tool undo --keep N).\n",
               int(KeptGenerations(config)));
        if (!notWritable.empty()) Print(NotWritableLine(notWritable) + "\n");
    }
    return kExitOk;
}

// The questions and words of an undo, as the engine tells it what it does.
class UndoWords : public UndoObserver {
public:
    // Keeps references, not copies: the config and the options must outlive this object. In
    // RunUndo all three last until the command returns.
    UndoWords(const configrec& config, const UndoOptions& options) : config_(config), options_(options) {}

    // Told in the text form only; with --json the same fact is the "resumed" field of the closing
    // document.
    void EarlierUndoFound(const UndoPlan&) override {
        if (!options_.json) PrintF("An earlier undo did not finish (%s); this one finishes it.\n", kUndoJournal);
    }

    // Returns whether the engine may go on. It prints what will change first and asks afterwards,
    // and --yes skips only the question, not the account of the changes. With --json the account
    // is left out, but without --yes the question is still asked.
    bool Confirm(const UndoPlan& plan) override {
        // Tested before anything is printed. The engine sees a plain "no" in this case too, so
        // cannotAsk records the difference for UndoEnded, which turns it into a usage error and
        // not into "Nothing changed".
        if (!options_.yes && !CanAsk()) {
            cannotAsk = true;
            return false;
        }
        std::string question;
        const BackupProof& proof = plan.proof;
        // A forced undo has no proof of which areas would go, so it gives the reason the proof
        // failed and names the files that will be put in place, where the other branch lists
        // areas.
        if (plan.forced) {
            if (!options_.json)
                PrintF(
                    "The files do not prove restore point %d: %s.\nWith --force MAREAS.DAT and MSCAN.DAT become "
                    "%s and %s; the files as they are now are kept as a generation first.\n",
                    int(plan.point.number), proof.reason.c_str(), proof.mareasName.c_str(), proof.mscanName.c_str());
            question = "Put back restore point " + std::to_string(plan.point.number) + " by force?";
        } else {
            if (!options_.json) PrintRemoval(proof);
            const size_t areas = proof.appended.size();
            question = "Undo the import of " + std::to_string(areas) + (areas == 1 ? " area?" : " areas?");
        }
        // With --yes the || stops before Confirmed, so no terminal is needed.
        return options_.yes || Confirmed(question);
    }

    bool cannotAsk = false;

private:
    const configrec& config_;
    const UndoOptions& options_;
};

// "Nothing to undo: ..." naming the point the files are at: the backups, or a generation
// by its number and files.
std::string NothingToUndoText(const UndoPlan& plan) {
    const std::string files = plan.proof.mareasName + " and " + plan.proof.mscanName;
    if (plan.point.backups) return "Nothing to undo: MAREAS.DAT and MSCAN.DAT are as " + files + " hold them.";
    return "Nothing to undo: MAREAS.DAT and MSCAN.DAT are as restore point " + std::to_string(plan.point.number) +
           " holds them (" + files + ").";
}

// How an undo the engine ran ended, in words and as the exit code.
ToolExit UndoEnded(const configrec& config, const UndoOptions& options, const UndoResult& result,
                   const UndoWords& words) {
    const UndoPlan& plan = result.plan;
    const int32_t number = plan.point.number;
    // Closes the runs that end without an error: it prints the JSON document if asked for and
    // passes the exit code through. The error cases return directly and report through
    // ToolMessage.
    auto finish = [&](bool undone, ToolExit code) {
        if (options.json) PrintJson(UndoJson(plan.proof, number, plan.resumed, undone));
        return code;
    };
    switch (result.end) {
    case UndoEnd::kFileMissing:
        // RequireFile is called for its report; its result is not needed, as the exit code is the
        // one RunUndo gives for a missing file. The name is what follows the last backslash, slash
        // or colon: "C:\DATA\MSCAN.DAT" gives "MSCAN.DAT". With none of them find_last_of returns
        // npos, npos + 1 wraps to 0, and the whole text is the name.
        RequireFile(result.file.substr(result.file.find_last_of("\\/:") + 1), result.file);
        return kExitNoInput;
    case UndoEnd::kNodeActive:
        ToolMessage("node " + std::to_string(result.node) + " is active; undo only when all nodes are clear");
        return kExitTempFail;
    case UndoEnd::kOtherRun:
        ToolMessage("another run is working on these files; undo when it has finished");
        return kExitTempFail;
    case UndoEnd::kLockFailed:
        ToolMessage("cannot lock " + NamedFile(config.datapath.str()) + ": DOS error " + std::to_string(result.error));
        return kExitIoError;
    case UndoEnd::kLockFileRefused:
        ToolMessage(result.why + "; nothing was changed");
        // A path or file that does not exist counts as missing input; any other error is an I/O
        // error.
        return result.error == kPathNotFound || result.error == kFileNotFound ? kExitNoInput : kExitIoError;
    case UndoEnd::kRunFileRefused: ToolMessage(RunFileRefusal(result.file, result.why)); return kExitDataError;
    case UndoEnd::kJournalSourceGone:
        ToolMessage("cannot finish the earlier undo: " + BelowData(config, result.file) + " not found; " +
                    kUndoJournal + " is kept");
        return kExitDataError;
    case UndoEnd::kNoPoint:
        ToolMessage("no restore point " + std::to_string(options.to) + "; zorva-tool undo --list shows them");
        return kExitDataError;
    case UndoEnd::kRefused:
        // With --json, the error document says it too.
        ToolMessage("cannot undo: " + plan.proof.reason +
                    (plan.resumed ? std::string("; ") + kUndoJournal + " is kept until the files are put right" : ""));
        return kExitDataError;
    // A success with exit code 0, but undone is false, so a script can see that this run changed
    // nothing.
    case UndoEnd::kNothingToUndo:
        if (!options.json) Print(NothingToUndoText(plan) + "\n");
        return finish(false, kExitOk);
    case UndoEnd::kDeclined:
        // The engine reports both a "no" and a question that could not be asked as declined. Only
        // the answer "no" is a normal end with exit code 0.
        if (words.cannotAsk) {
            ToolMessage("undo asks before it changes anything: run it on a terminal, or give --yes");
            return kExitUsage;
        }
        if (!options.json) Print("Nothing changed.\n");
        return finish(false, kExitOk);
    // Leaves the switch: a finished undo has several wordings, chosen below.
    case UndoEnd::kUndone: break;
    }
    if (!options.json) {
        // The order of these tests matters. A leftover journal is looked at first, since there the
        // files were already back; then journalWhole, which names the two files. The words "before
        // the import" are kept for the backups put back with proof, and a forced undo or a
        // generation is named by its number.
        if (plan.proof.verdict == BackupVerdict::kNothingToUndo)  // only the journal was left
            Print("The earlier undo is finished.\n");
        else if (plan.journalWhole)
            PrintF("Undone: MAREAS.DAT and MSCAN.DAT are as %s and %s hold them.\n", plan.proof.mareasName.c_str(),
                   plan.proof.mscanName.c_str());
        else if (plan.point.backups && !plan.forced)
            Print("Undone: MAREAS.DAT and MSCAN.DAT are as they were before the import.\n");
        else
            PrintF("Undone: MAREAS.DAT and MSCAN.DAT are as restore point %d holds them.\n", int(number));
    }
    return finish(true, kExitOk);
}

// --list and --keep: the restore points read, or how many are kept set; no undo.
ToolExit ListOrKeep(const BbsSettings& bbs, const UndoOptions& options) {
    const configrec& config = bbs.config;
    // Zero means the lock was obtained. A busy lock is a passing state and gives the exit code for
    // "try again"; any other value is shown as a DOS error number.
    if (int error = TakeRunLock(config.datapath.str())) {
        if (error == kRunLockBusy) {
            ToolMessage("another run is working on these files; undo when it has finished");
            return kExitTempFail;
        }
        ToolMessage("cannot lock " + NamedFile(config.datapath.str()) + ": DOS error " + std::to_string(error));
        return kExitIoError;
    }
    // Read only once the lock is held, so that another run that honours the lock cannot change the
    // state between this look and the work below.
    const RunsFound earlier = FindRunsState(config, MarkerLook::kMarkerOnly);
    // Either sign is enough: the state found, or a journal that is present. The list only mentions
    // it, while --keep refuses below.
    const bool cutOff = UndoCutOff(earlier.state) || earlier.facts.journal;
    if (options.list) {
        if (cutOff && !options.json)
            PrintF("An earlier undo did not finish (%s); zorva-tool undo finishes it.\n", kUndoJournal);
        return ListPoints(config, RestorePoints(config), config.mscanrecsize.get(), options.json, cutOff,
                          ImportWriteRefusals(bbs));
    }
    // Setting the count erases the oldest generations beyond it, and an unfinished undo may still
    // need its source files. So the earlier undo has to be finished first.
    if (cutOff) {
        ToolMessage("an earlier undo did not finish (" + std::string(kUndoJournal) + "); run zorva-tool undo first");
        return kExitDataError;
    }
    if (earlier.state.cutOff == CutOff::kUnusableFile) {
        ToolMessage(RunFileRefusal(earlier.facts.unusableFile, earlier.facts.unusableWhy));
        return kExitDataError;
    }
    // RunUndo comes here without --list only when keep is 0 or more, so the -1 for "not given"
    // does not reach this call.
    SetKeptGenerations(config, options.keep);
    if (options.json)
        PrintJson({{"kept", options.keep}});
    else
        PrintF("Up to %d generations are kept besides the backups.\n", int(options.keep));
    return kExitOk;
}

}  // namespace

// Runs one of three forms. The settings are read and the three data files checked for all of them;
// then --list and --keep go to ListOrKeep, and a plain undo goes to the engine, which calls back
// into UndoWords for its question. UndoEnded turns the result into words and the exit code.
ToolExit RunUndo(const UndoOptions& options) {
    // --list changes nothing, so it works where the user may only read.
    if (options.list) SetFileAccess(FileAccess::kReadOnly);
    BbsSettings bbs;
    // Any code other than zero ends the command here.
    if (ToolExit code = ReadTelegardSettings(bbs)) return code;
    const configrec& config = bbs.config;
    if (ToolExit code = RefuseTwins(RunFileNames(config))) return code;
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "NODES.DAT"})
        if (!RequireFile(name, DataFileName(config, name))) return kExitNoInput;
    // 0 is a valid count for --keep, so the test is >= 0; only the default -1 means the option was
    // not given.
    if (options.list || options.keep >= 0) {
        // The list may be shown while a node is active, since it only reads; --keep may not run
        // then. For a plain undo the engine does its own check and reports kNodeActive.
        if (int32_t node = FirstActiveNode(config); node != 0 && !options.list) {
            ToolMessage("node " + std::to_string(node) + " is active; undo only when all nodes are clear");
            return kExitTempFail;
        }
        return ListOrKeep(bbs, options);
    }
    UndoRequest request;
    request.to = options.to;
    request.force = options.force;
    UndoWords words(config, options);
    // The engine may finish a cut-off undo before any question: a reader that goes away
    // never stops it half-way.
    HoldOutputFailures(true);
    // The engine has returned before UndoEnded starts. words is passed by reference, so the
    // cannotAsk that Confirm set during the run is seen there.
    return UndoEnded(config, options, RunUndoEngine(config, request, words), words);
}

void AddUndoCommand(CLI::App& app, CommandRun& run) {
    // Shared, because the parser writes into these fields after this function has returned. The
    // callback holds a copy of the pointer and so keeps them alive until the command has run.
    auto options = std::make_shared<UndoOptions>();
    CLI::App* cmd = app.add_subcommand("undo", "Put MAREAS.DAT and MSCAN.DAT back as they were at a restore point");
    AddYesFlag(*cmd, options->yes, "do not ask (needed without a terminal)");
    AddJsonFlag(*cmd, options->json,
                "print one JSON object of what was (or would be) removed, of the list, or of --keep");
    CLI::Option* list = cmd->add_flag("--list", options->list,
                                      "list the restore points, what undo of each takes back or why it cannot");
    // The range starts at 1, so 0 cannot be typed and keeps its meaning of "the newest point".
    CLI::Option* to = cmd->add_option("--to", options->to, "go back to restore point N of the list, not the newest")
                          ->check(CLI::Range(1, 99999999))
                          ->type_name("N");
    // needs(to) makes --force without --to an error of the command line, so an undo by force
    // always names its point.
    CLI::Option* force = cmd->add_flag("--force", options->force,
                                       "with --to: put back a point the files do not prove, after the question; the "
                                       "files as they\nare now are kept as a generation first")
                             ->needs(to);
    CLI::Option* keep = cmd->add_option("--keep", options->keep,
                                        "keep N generations besides the backups (default 5; each costs the size of "
                                        "MAREAS.DAT and\nMSCAN.DAT on disk); the oldest beyond N are erased now")
                            ->check(CLI::Range(0, 999))
                            ->type_name("N");
    // Three forms: an undo (--to, --force), the list, the count kept. One at a time.
    list->excludes(to)->excludes(force)->excludes(keep);
    // Each of these calls works in both directions, so --to and --force need no line of their own.
    // --yes is not excluded: with --list or --keep it is accepted and has no effect.
    keep->excludes(to)->excludes(force);
    cmd->footer(
        "Restores a restore point only when the files prove that this removes the areas the imports\n"
        "since it appended and their scan bits, and nothing else; otherwise says why. The backups\n"
        "MAREAS.BAK and MSCAN.BAK are the newest point; before a run replaces them, the pair they\n"
        "hold is kept as a generation in the data directory's RESTORE folder. Holds the run lock and\n"
        "TGLOCK.1 while it works; a cut-off undo leaves ZORVA.UND, and the next undo finishes it.\n" +
        ExitCodesHelp({{kExitOk, "undone, or nothing to undo, or the question answered no"},
                       {kExitUsage, kUsageWhenAsking},
                       {kExitDataError, "the files do not prove the undo, or there is none"},
                       {kExitNoInput},
                       {kExitIoError},
                       {kExitTempFail},
                       {kExitInterrupted}}));
    // Parsing only stores what is to be run in run; the undo itself starts when the caller invokes
    // it, after the command line has been read.
    cmd->callback([&run, options] { run = [options] { return RunUndo(*options); }; });
}
