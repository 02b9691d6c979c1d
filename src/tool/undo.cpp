// zorva-tool undo [--list] [--to N [--force]] [--keep N] [--yes] [--json]: MAREAS.DAT and
// MSCAN.DAT back as they were at a restore point (restore_points.h), the newest one
// unless --to names another, when the files prove that this undoes the imports since
// that point and nothing else (backups.h).
//
// A failure at any point leaves the files as they were before undo or as they were at
// the point, never a mix. The way there:
//   1. TGLOCK.1 is created, as a run does (with --force, the files as they are are kept
//      as a generation first), and the journal ZORVA.UND written and flushed: from here
//      on every run knows an undo was under way, and from which files.
//   2. The point's MSCAN is copied to MSCAN.$$$ (with the point's permission bits and
//      owner, as the backups have their sources'), flushed, and renamed onto MSCAN.DAT.
//   3. The point's MAREAS is copied to MAREAS.$$$ the same way and renamed onto MAREAS.DAT.
//   4. A run's marker ZORVA.RUN (when one was left), TGLOCK.1 and last the journal are
//      erased: an undo cut off before its end always leaves the journal, and the next
//      undo, which finishes it, erases TGLOCK.1 too.
// A rename replaces a file whole, and each is on disk before the next step begins. MSCAN.DAT
// goes first because the state between the two renames (the appended records still in
// MAREAS.DAT, the scan records as at the point) is the one an import itself passes
// through before its scan-flag update. The next undo, told by the journal which files it
// was restoring, completes it; zorva and zorva-tool import refuse to build on it.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>


#include "common/text_list.h"
#include "foreign/telegard_config.h"
#include "bbs/restore_points.h"
#include "bbs/run_marker.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "common/cp437.h"
#include "bbs/safety_steps.h"
#include "bbs/backups.h"
#include "bbs/runs_state.h"
#include "bbs/undo_journal.h"
#include "tool/bbs.h"
#include "tool/commands.h"
#include "tool/field_json.h"
#include "tool/output.h"
#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace {

const char* VerdictName(BackupVerdict verdict) {
    switch (verdict) {
        case BackupVerdict::kNoBackup: return "noBackup";
        case BackupVerdict::kRefused: return "refused";
        case BackupVerdict::kNothingToUndo: return "nothingToUndo";
        case BackupVerdict::kUndoable: break;
    }
    return "undoable";
}

Json RemovedJson(const BackupProof& proof) {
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

bool Refused(const BackupProof& proof) {
    return proof.verdict == BackupVerdict::kRefused || proof.verdict == BackupVerdict::kNoBackup;
}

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

void PrintRemoval(const BackupProof& proof) {
    const size_t n = proof.appended.size();
    std::printf("Undo removes %zu area%s from MAREAS.DAT%s:\n", n, n == 1 ? "" : "s",
                n == 0 ? "" : (" (" + AppendedAreasText(proof) + ")").c_str());
    for (size_t i = 0; i < n; ++i) {
        const marearec& r = proof.appended[i];
        std::printf("  area %-6d %-40s %s%s\n", proof.backupAreas + int32_t(i) + 1,
                    Utf8OfCp437(r.name.str()).c_str(), Utf8OfCp437(r.msgpath.str()).c_str(),
                    Utf8OfCp437(r.filename.str()).c_str());
    }
    if (proof.tornBytes != 0) std::printf("  and a partial record of %u bytes at its end\n", proof.tornBytes);
    std::printf("MAREAS.DAT goes back to %s (%zu bytes); MSCAN.DAT to %s: %lld user%s' scan "
                "records change.\n",
                proof.mareasName.c_str(), size_t(proof.mareasBackupBytes), proof.mscanName.c_str(),
                (long long)proof.usersChanged, proof.usersChanged == 1 ? "" : "s");
}

// Steps 1 to 4 of the header. A cut-off undo is finished by the same steps: a file that
// is already the point's is left alone.
void Restore(const configrec& config, const RestorePoint& point, const BackupProof& proof, bool keepFirst) {
    const std::string lock = CreateLockFile(config);
    if (keepFirst) KeepFilesAsGeneration(config, RunHeadline("zorva-tool") + " undo --force");
    WriteUndoJournal(config, point, proof);
    if (!proof.mscanSame) ReplaceWithCopyOf(DataFileName(config, "MSCAN.DAT"), point.mscanFile);
    if (!proof.mareasSame) ReplaceWithCopyOf(DataFileName(config, "MAREAS.DAT"), point.mareasFile);
    // The run it undoes is over: its marker would stop the next run.
    if (IsExistingFile(RunMarkerFileName(config))) EraseRunMarker(config);
    EraseFile(lock);
    EraseFile(DataFileName(config, kUndoJournal));
}

// The point with the number, or -1.
long PointNamed(const std::vector<RestorePoint>& points, int32_t number) {
    for (size_t k = 0; k < points.size(); ++k)
        if (points[k].number == number) return long(k);
    return -1;
}

// "2026-12-24 19:40:00" and "zorva-tool 1.02 DOS" from a note's first line.
void MadeWhenAndBy(const RestorePoint& p, std::string& when, std::string& by) {
    when.clear();
    by.clear();
    if (!p.noted || p.note.madeBy == "unknown") return;
    std::vector<std::string> w;
    for (std::string_view word : SplitList(p.note.madeBy, ' '))
        if (!word.empty()) w.emplace_back(word);
    if (w.size() < 5) return;
    by = w[0] + " " + w[1] + " " + w[2];
    when = w[3] + " " + w[4];
    // What undo --force kept: the words after the process number.
    for (size_t k = 7; k < w.size(); ++k) by += " " + w[k];
}

std::string TakesBackText(const BackupProof& proof) {
    const size_t n = proof.appended.size();
    std::string text = "takes back " + std::to_string(n) + (n == 1 ? " area" : " areas");
    if (n != 0) text += " (" + AppendedAreasText(proof) + ")";
    text += ", " + std::to_string(proof.usersChanged) + (proof.usersChanged == 1 ? " user's" : " users'") +
            " scan records";
    return text;
}

int ListPoints(const configrec& config, const std::vector<RestorePoint>& points, uint32_t R, bool json) {
    Json list = Json::array();
    if (!json) {
        if (points.empty()) std::printf("No restore point: there are no backups yet.\n");
        else std::printf("Restore points, newest first (zorva-tool undo --to N goes back to one):\n");
    }
    for (size_t k = points.size(); k-- > 0;) {
        const RestorePoint& p = points[k];
        const BackupProof proof = ProveRestorePoint(config, points, k, R);
        std::string when, by;
        MadeWhenAndBy(p, when, by);
        if (json) {
            list.push_back({{"number", p.number},
                            {"backups", p.backups},
                            {"mareasFile", Utf8OfCp437(p.mareasFile)},
                            {"mscanFile", Utf8OfCp437(p.mscanFile)},
                            {"made", when.empty() ? Json(nullptr) : Json(when)},
                            {"madeBy", by.empty() ? Json(nullptr) : Json(by)},
                            {"verdict", VerdictName(proof.verdict)},
                            {"reason", Refused(proof) ? Json(proof.reason) : Json(nullptr)},
                            {"areasTakenBack", proof.verdict == BackupVerdict::kUndoable ? Json(proof.appended.size()) : Json(nullptr)},
                            {"usersChanged", proof.verdict == BackupVerdict::kUndoable ? Json(proof.usersChanged) : Json(nullptr)},
                            {"removed", proof.verdict == BackupVerdict::kUndoable ? RemovedJson(proof) : Json::array()}});
            continue;
        }
        std::string what;
        switch (proof.verdict) {
            case BackupVerdict::kUndoable: what = TakesBackText(proof); break;
            case BackupVerdict::kNothingToUndo: what = "the files as they are now"; break;
            case BackupVerdict::kNoBackup:
            case BackupVerdict::kRefused: what = "cannot be proved: " + proof.reason; break;
        }
        std::printf("  %3d  %-10s  %-19s  %-20s  %s\n", int(p.number), p.backups ? "backups" : "generation",
                    when.empty() ? "time unknown" : when.c_str(), by.empty() ? "run unknown" : by.c_str(),
                    what.c_str());
    }
    if (json) {
        const Json out = {{"formatVersion", 1}, {"restorePoints", list}, {"kept", KeptGenerations(config)}};
        PrintJson(out);
    } else {
        std::printf("Up to %d generations are kept besides the backups (zorva-tool undo --keep N).\n",
                    int(KeptGenerations(config)));
    }
    return kExitOk;
}

// A cut-off undo, finished from the files its journal names: they were proved (or forced)
// when it began, and no run has changed the files since, as every run refuses while the
// journal is there.
int FinishCutOffUndo(const configrec& config, const UndoOptions& options, const RestorePoint& point) {
    BackupProof proof;
    proof.verdict = BackupVerdict::kUndoable;
    for (const std::string& file : {point.mareasFile, point.mscanFile}) {
        if (!IsExistingFile(file)) {
            ToolMessage("cannot finish the earlier undo: " + BelowData(config, file) + " not found; " + kUndoJournal +
                        " is kept");
            return kExitDataError;
        }
    }
    proof.mareasSame = SameFiles(DataFileName(config, "MAREAS.DAT"), point.mareasFile);
    proof.mscanSame = SameFiles(DataFileName(config, "MSCAN.DAT"), point.mscanFile);
    Restore(config, point, proof, false);
    if (!options.json)
        std::printf("Undone: MAREAS.DAT and MSCAN.DAT are as %s and %s hold them.\n",
                    BelowData(config, point.mareasFile).c_str(), BelowData(config, point.mscanFile).c_str());
    else
        PrintJson(UndoJson(proof, point.number, true, true));
    return kExitOk;
}

// A journal with nothing left to do: TGLOCK.1 and the journal go, as the undo would have
// erased them.
void EndEarlierUndo(const configrec& config) {
    if (IsExistingFile(LockFileName(config))) EraseFile(LockFileName(config));
    EraseFile(DataFileName(config, kUndoJournal));
}

// The newest point the files prove (its index), or -1 with the newest point's proof, the
// one whose reason a refusal gives; atPoint tells whether the files are at some point.
long NewestProved(const configrec& config, const std::vector<RestorePoint>& points, uint32_t R, BackupProof& proof,
                  bool& atPoint) {
    atPoint = false;
    if (points.empty()) {
        proof = ProveBackups(config, R);
        return -1;
    }
    for (long k = long(points.size()) - 1; k >= 0; --k) {
        BackupProof p = ProveRestorePoint(config, points, size_t(k), R);
        if (p.verdict == BackupVerdict::kUndoable) {
            proof = std::move(p);
            atPoint = false;
            return k;
        }
        atPoint = atPoint || p.verdict == BackupVerdict::kNothingToUndo;
        if (k == long(points.size()) - 1) proof = std::move(p);
    }
    return -1;
}

}  // namespace

int RunUndo(const UndoOptions& options) {
    // --list changes nothing, so it works where the user may only read.
    if (options.list) SetFileAccess(FileAccess::kReadOnly);
    BbsSettings bbs;
    if (int code = ReadTelegardSettings(bbs)) return code;
    const configrec& config = bbs.config;
    if (int code = RefuseTwins(RunFileNames(config))) return code;
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "NODES.DAT"})
        if (!RequireFile(name, DataFileName(config, name))) return kExitNoInput;

    if (int32_t node = FirstActiveNode(config); node != 0 && !options.list) {
        ToolMessage("node " + std::to_string(node) + " is active; undo only when all nodes are clear");
        return kExitTempFail;
    }
    if (int error = TakeRunLock(config.datapath.str())) {
        if (error == kRunLockBusy) {
            ToolMessage("another run is working on these files; undo when it has finished");
            return kExitTempFail;
        }
        ToolMessage("cannot lock " + NamedFile(config.datapath.str()) + ": DOS error " + std::to_string(error));
        return kExitIoError;
    }

    const RunsFound runs = FindRunsState(config, MarkerLook::kMarkerOnly);
    const bool resumed = UndoCutOff(runs.state);
    if (options.keep >= 0) {
        if (resumed) {
            ToolMessage("an earlier undo did not finish (" + std::string(kUndoJournal) + "); run zorva-tool undo first");
            return kExitDataError;
        }
        SetKeptGenerations(config, options.keep);
        std::printf("Up to %d generations are kept besides the backups.\n", int(options.keep));
        return kExitOk;
    }
    const uint32_t R = config.mscanrecsize.get();
    const std::vector<RestorePoint> points = RestorePoints(config);
    if (options.list) {
        if (resumed && !options.json)
            std::printf("An earlier undo did not finish (%s); zorva-tool undo finishes it.\n", kUndoJournal);
        return ListPoints(config, points, R, options.json);
    }
    if (resumed) {
        if (!options.json) std::printf("An earlier undo did not finish (%s); this one finishes it.\n", kUndoJournal);
        if (runs.state.finish == Finish::kFinishUndo) return FinishCutOffUndo(config, options, runs.journalPoint);
        // A journal cut off while it was written, or of an older form that restored the
        // backups MSCAN.DAT first: the proof below tells what is left to do.
    }

    // The point: the one asked for, or the newest the files prove.
    long chosen = -1;
    BackupProof proof;
    bool atPoint = false;
    if (options.to != 0) {
        chosen = PointNamed(points, options.to);
        if (chosen < 0) {
            ToolMessage("no restore point " + std::to_string(options.to) + "; zorva-tool undo --list shows them");
            return kExitDataError;
        }
        proof = ProveRestorePoint(config, points, size_t(chosen), R);
        atPoint = proof.verdict == BackupVerdict::kNothingToUndo;
        if (atPoint) chosen = -1;
    } else {
        chosen = NewestProved(config, points, R, proof, atPoint);
    }
    const int32_t number = chosen >= 0 ? points[size_t(chosen)].number : 0;
    auto finish = [&](bool undone, int code) {
        if (options.json) PrintJson(UndoJson(proof, number, resumed, undone));
        return code;
    };

    const bool forced = chosen >= 0 && proof.verdict == BackupVerdict::kRefused && options.force;
    if (atPoint) {
        if (resumed) {
            EndEarlierUndo(config);
            if (!options.json) std::printf("The earlier undo is finished.\n");
            return finish(true, kExitOk);
        }
        if (!options.json)
            std::printf("Nothing to undo: MAREAS.DAT and MSCAN.DAT are as %s and %s hold them.\n",
                        proof.mareasName.c_str(), proof.mscanName.c_str());
        return finish(false, kExitOk);
    }
    if (proof.verdict != BackupVerdict::kUndoable && !forced) {
        // With --json, the error document says it too.
        ToolMessage("cannot undo: " + proof.reason +
                    (resumed ? std::string("; ") + kUndoJournal + " is kept until the files are put right" : ""));
        return kExitDataError;
    }

    if (!options.yes && !CanAsk()) {
        ToolMessage("undo asks before it changes anything: run it on a terminal, or give --yes");
        return kExitUsage;
    }
    std::string question;
    if (forced) {
        if (!options.json)
            std::printf("The files do not prove restore point %d: %s.\nWith --force MAREAS.DAT and MSCAN.DAT become %s "
                        "and %s; the files as they are now are kept as a generation first.\n",
                        int(number), proof.reason.c_str(), proof.mareasName.c_str(), proof.mscanName.c_str());
        question = "Put back restore point " + std::to_string(number) + " by force?";
    } else {
        if (!options.json) PrintRemoval(proof);
        const size_t areas = proof.appended.size();
        question = "Undo the import of " + std::to_string(areas) + (areas == 1 ? " area?" : " areas?");
    }
    std::fflush(stdout);
    if (!options.yes && !Confirmed(question)) {
        if (!options.json) std::printf("Nothing changed.\n");
        return finish(false, kExitOk);
    }
    Restore(config, points[size_t(chosen)], proof, forced);
    if (!options.json) {
        if (points[size_t(chosen)].backups && !forced)
            std::printf("Undone: MAREAS.DAT and MSCAN.DAT are as they were before the import.\n");
        else
            std::printf("Undone: MAREAS.DAT and MSCAN.DAT are as restore point %d holds them.\n", int(number));
    }
    return finish(true, kExitOk);
}

void AddUndoCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<UndoOptions>();
    CLI::App* cmd = app.add_subcommand("undo", "Put MAREAS.DAT and MSCAN.DAT back as they were at a restore point");
    AddYesFlag(*cmd, options->yes, "do not ask (needed without a terminal)");
    AddJsonFlag(*cmd, options->json, "print one JSON object of what was (or would be) removed, or of the list");
    cmd->add_flag("--list", options->list, "list the restore points, what undo of each takes back or why it cannot");
    CLI::Option* to = cmd->add_option("--to", options->to, "go back to restore point N of the list, not the newest")
                          ->check(CLI::Range(1, 99999999))
                          ->type_name("N");
    cmd->add_flag("--force", options->force,
                  "with --to: put back a point the files do not prove, after the question; the files as they\n"
                  "are now are kept as a generation first")
        ->needs(to);
    cmd->add_option("--keep", options->keep,
                    "keep N generations besides the backups (default 5; each costs the size of MAREAS.DAT and\n"
                    "MSCAN.DAT on disk); the oldest beyond N are erased now")
        ->check(CLI::Range(0, 999))
        ->type_name("N");
    cmd->footer("Restores a restore point only when the files prove that this removes the areas the imports\n"
                "since it appended and their scan bits, and nothing else; otherwise says why. The backups\n"
                "MAREAS.BAK and MSCAN.BAK are the newest point; before a run replaces them, the pair they\n"
                "hold is kept as a generation in the data directory's RESTORE folder. Holds the run lock and\n"
                "TGLOCK.1 while it works; a cut-off undo leaves ZORVA.UND, and the next undo finishes it.\n" +
                ExitCodesHelp({{kExitOk, "undone, or nothing to undo, or the question answered no"},
                               {kExitUsage, kUsageWhenAsking}, {kExitDataError, "the files do not prove the undo, or there is none"},
                               {kExitNoInput}, {kExitIoError}, {kExitTempFail}, {kExitInterrupted}}));
    cmd->callback([&run, options] { run = [options] { return RunUndo(*options); }; });
}
