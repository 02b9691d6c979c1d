// zorva-tool undo [--yes] [--json]: MAREAS.DAT and MSCAN.DAT back as they were before the
// last import, from MAREAS.BAK and MSCAN.BAK, when the backups prove that this undoes the
// import and nothing else (backups.h).
//
// A failure at any point leaves the files as they were before undo or as they were
// before the import, never a mix. The way there:
//   1. TGLOCK.1 is created, as a run does, and the journal ZORVA.UND written and flushed:
//      from here on the next undo and check know an undo was under way.
//   2. MSCAN.BAK is copied to MSCAN.$$$ (with the backup's permission bits and owner, as
//      the backups have their sources'), flushed, and renamed onto MSCAN.DAT.
//   3. MAREAS.BAK is copied to MAREAS.$$$ the same way and renamed onto MAREAS.DAT.
//   4. A run's marker ZORVA.RUN (when one was left), the journal and TGLOCK.1 are erased.
// A rename replaces a file whole, and each is on disk before the next step begins. MSCAN.DAT
// goes first because the state between the two renames (the appended records still in
// MAREAS.DAT, the scan records as before the import) is the one an import itself passes
// through before its scan-flag update: the backups still prove it, so the next undo
// (told by the journal that it finishes an earlier one) completes it. The other order would
// leave scan bits for areas that no longer exist, which no proof can tell from a later change.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>


#include "foreign/telegard_config.h"
#include "import/run_marker.h"
#include "platform/files.h"
#include "platform/run_lock.h"
#include "common/cp437.h"
#include "import/safety_steps.h"
#include "import/backups.h"
#include "tool/bbs.h"
#include "tool/commands.h"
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

Json UndoJson(const BackupProof& proof, bool resumed, bool undone) {
    Json removed = Json::array();
    for (size_t i = 0; i < proof.appended.size(); ++i) {
        const marearec& r = proof.appended[i];
        removed.push_back({{"areaNumber", proof.backupAreas + int32_t(i) + 1},
                           {"name", Utf8OfCp437(r.name.str())},
                           {"msgpath", Utf8OfCp437(r.msgpath.str())},
                           {"filename", Utf8OfCp437(r.filename.str())},
                           {"qwkindex", r.qwkindex.gets()}});
    }
    const bool refused = proof.verdict == BackupVerdict::kRefused || proof.verdict == BackupVerdict::kNoBackup;
    return {{"verdict", VerdictName(proof.verdict)},
            {"reason", refused ? Json(proof.reason) : Json(nullptr)},
            {"resumed", resumed},
            {"undone", undone},
            {"backupAreas", proof.backupAreas},
            {"areas", proof.areas},
            {"tornBytes", proof.tornBytes},
            {"removed", removed},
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
    std::printf("MAREAS.DAT goes back to MAREAS.BAK (%zu bytes); MSCAN.DAT to MSCAN.BAK: %lld user%s' scan "
                "records change.\n",
                proof.mareasBackup.size(), (long long)proof.usersChanged, proof.usersChanged == 1 ? "" : "s");
}

// Writes the backup's bytes under target's temporary name, with the backup's access,
// makes them durable, and puts them in place of target in one step.
void Replace(const char* target, const char* backup, const std::vector<uint8_t>& bytes) {
    DosFile model;
    OpenFile(model, DataFileName(backup), 1);
    DosFile f;
    CreateReplacement(f, DataFileName(target), model);
    for (size_t done = 0; done < bytes.size();) {
        const uint32_t count = uint32_t(std::min<size_t>(bytes.size() - done, 1u << 20));
        WriteBlock(f, bytes.data() + done, count);
        done += count;
    }
    FlushFile(f);
    CloseFile(model);
    InstallReplacement(f, DataFileName(target));
}

void WriteJournal(const BackupProof& proof) {
    std::string text = "zorva-tool undo: MSCAN.DAT and MAREAS.DAT go back to MSCAN.BAK and MAREAS.BAK\r\n";
    text += "MSCAN.DAT first (through MSCAN.$$$), then MAREAS.DAT (through MAREAS.$$$)\r\n";
    text += "removes " + std::to_string(proof.appended.size()) + " areas";
    if (!proof.appended.empty()) text += " (" + AppendedAreasText(proof) + ")";
    text += "\r\nRun zorva-tool undo to finish it.\r\n";
    DosFile f;
    CreateFile(f, DataFileName(kUndoJournal), 1);
    WriteBlock(f, text.data(), uint32_t(text.size()));
    FlushFile(f);
    CloseFile(f);
}

// Steps 1 to 4 of the header. A cut-off undo is finished by the same steps: a file that
// is already its backup is left alone.
void Restore(const BackupProof& proof) {
    const std::string lock = CreateLockFile();
    WriteJournal(proof);
    if (!proof.mscanSame) Replace("MSCAN.DAT", "MSCAN.BAK", proof.mscanBackup);
    if (!proof.mareasSame) Replace("MAREAS.DAT", "MAREAS.BAK", proof.mareasBackup);
    // The run it undoes is over: its marker would stop the next run.
    if (IsExistingFile(RunMarkerFileName())) EraseRunMarker();
    EraseFile(DataFileName(kUndoJournal));
    EraseFile(lock);
}

}  // namespace

int RunUndo(const UndoOptions& options) {
    BbsSettings bbs;
    if (int code = ReadTelegardSettings(bbs)) return code;
    if (int code = RefuseTwins(RunFileNames())) return code;
    for (const char* name : {"MAREAS.DAT", "MSCAN.DAT", "NODES.DAT"})
        if (!RequireFile(name, DataFileName(name))) return kExitNoInput;

    if (int32_t node = FirstActiveNode()) {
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

    const bool resumed = IsExistingFile(DataFileName(kUndoJournal));
    if (resumed && !options.json)
        std::printf("An earlier undo did not finish (%s); this one finishes it.\n", kUndoJournal);
    BackupProof proof = ProveBackups(config.mscanrecsize.get());
    auto finish = [&](bool undone, int code) {
        if (options.json) PrintJson(UndoJson(proof, resumed, undone));
        return code;
    };

    switch (proof.verdict) {
        case BackupVerdict::kNoBackup:
        case BackupVerdict::kRefused:
            ToolMessage("cannot undo: " + proof.reason);  // with --json, the error document says it too
            return kExitDataError;
        case BackupVerdict::kNothingToUndo:
            if (resumed) {
                Restore(proof);
                if (!options.json) std::printf("The earlier undo is finished.\n");
                return finish(true, kExitOk);
            }
            if (!options.json)
                std::printf("Nothing to undo: MAREAS.DAT and MSCAN.DAT are as MAREAS.BAK and MSCAN.BAK hold them.\n");
            return finish(false, kExitOk);
        case BackupVerdict::kUndoable: break;
    }

    if (!options.yes && !CanAsk()) {
        ToolMessage("undo asks before it changes anything: run it on a terminal, or give --yes");
        return kExitUsage;
    }
    if (!options.json) PrintRemoval(proof);
    std::fflush(stdout);
    const size_t areas = proof.appended.size();
    if (!options.yes && !Confirmed("Undo the import of " + std::to_string(areas) + (areas == 1 ? " area?" : " areas?"))) {
        if (!options.json) std::printf("Nothing changed.\n");
        return finish(false, kExitOk);
    }
    Restore(proof);
    if (!options.json)
        std::printf("Undone: MAREAS.DAT and MSCAN.DAT are as they were before the import.\n");
    return finish(true, kExitOk);
}

void AddUndoCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<UndoOptions>();
    CLI::App* cmd = app.add_subcommand("undo", "Put MAREAS.DAT and MSCAN.DAT back as they were before the last import");
    AddYesFlag(*cmd, options->yes, "do not ask (needed without a terminal)");
    AddJsonFlag(*cmd, options->json, "print one JSON object of what was (or would be) removed");
    cmd->footer("Restores from MAREAS.BAK and MSCAN.BAK only when they prove that this removes the areas\n"
                "the import appended and their scan bits, and nothing else; otherwise says why. Holds the\n"
                "run lock and TGLOCK.1 while it works; a cut-off undo leaves ZORVA.UND, and the next undo\n"
                "finishes it.\n" +
                ExitCodesHelp({{kExitOk, "undone, or nothing to undo, or the question answered no"},
                               {kExitUsage}, {kExitDataError, "the backups do not prove the undo, or there is none"},
                               {kExitNoInput}, {kExitIoError}, {kExitTempFail}, {kExitInterrupted}}));
    cmd->callback([&run, options] { run = [options] { return RunUndo(*options); }; });
}
