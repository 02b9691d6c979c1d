/*
 * Translates how an engine run ended into one message for the user and the exit code of the tool.
 * The switch goes over result.end and builds the text from the details in the result, such as the
 * file, the error or the node, and from the paths in the settings. kExitOk comes back without a
 * message, so a caller such as MakePlan tests the code and goes on. A run stopped by a signal does
 * not come back: the output is ended first, then the process ends by that signal.
 */
#include "tool/run_refusal.h"

#include <csignal>
#include <string>

#include "bbs/undo_journal.h"
#include "foreign/telegard_config.h"
#include "tool/bbs.h"

ToolExit RefusedRun(const configrec& config, const RunResult& result) {
    // There is no default label, so a compiler that checks enum switches can point here when
    // RunEnd gains a value. Without a case of its own such an end would reach the last line and
    // pass as kExitOk.
    switch (result.end) {
    case RunEnd::kDone:
    case RunEnd::kAreaLimit:
    // A run that the area limit stopped counts as done here; kExitAreaLimit is not given by this
    // function.
    case RunEnd::kLeft: return kExitOk;
    case RunEnd::kOtherRun:
        ToolMessage("another run is working on these files (" + NamedFile(config.datapath.str()) +
                    "); try again when it has finished");
        return kExitTempFail;
    case RunEnd::kLockFailed:
        ToolMessage("cannot lock the data directory " + NamedFile(config.datapath.str()) + ": " +
                    DosErrorText(result.error));
        return kExitIoError;
    case RunEnd::kCutOff:
        // Undo is told apart from an import because the advice differs: here the next undo
        // completes the work, below it restores the backups.
        if (result.cutOff == CutOff::kUndo || result.cutOff == CutOff::kUndoJournal) {
            // The next undo finishes it: the backups may not be the point it was putting back.
            ToolMessage("an earlier zorva-tool undo did not finish (" + std::string(kUndoJournal) +
                        "): it was stopped while it put MAREAS.DAT and MSCAN.DAT back as a restore point "
                        "holds them. Run zorva-tool undo to finish it, or zorva-tool check to look first");
            return kExitDataError;
        }
        // The backups of a run that was cut off are the only copy of the files before it.
        ToolMessage(
            "an earlier run did not finish: it was stopped after it began changing MAREAS.DAT and "
            "MSCAN.DAT; MAREAS.BAK and MSCAN.BAK hold them as they were and are kept. Run "
            "zorva-tool undo to restore them, or zorva-tool check to look first");
        return kExitDataError;
    case RunEnd::kRunFileRefused: ToolMessage(RunFileRefusal(result.file, result.why)); return kExitDataError;
    case RunEnd::kSourceMissing:
        // Called for its message; the exit code does not depend on what it returns.
        RequireFile(result.file, DataFileName(config, result.file));  // says what was tried
        return kExitNoInput;
    case RunEnd::kFileMissing:
        // The name after the last separator comes first, then the full path: "C:\TG\MAREAS.DAT"
        // gives "MAREAS.DAT". Without a separator find_last_of returns npos, and npos + 1 is 0, so
        // the whole name is taken.
        RequireFile(result.file.substr(result.file.find_last_of("\\/:") + 1), result.file);
        return kExitNoInput;
    case RunEnd::kLockFileRefused:
        ToolMessage(result.why + "; nothing was changed");
        // A missing path or file counts as missing input, any other error as a failed file
        // operation.
        return result.error == kPathNotFound || result.error == kFileNotFound ? kExitNoInput : kExitIoError;
    case RunEnd::kNodeActive:
        ToolMessage("node " + std::to_string(result.node) + " is active; run the import when all nodes are clear");
        return kExitTempFail;
    case RunEnd::kStopped: {
        // Ended by the signal itself, as a shell and a service manager expect of it.
        const char* name = StopSignal() == SIGHUP ? "SIGHUP" : StopSignal() == SIGINT ? "SIGINT" : "SIGTERM";
        ToolMessage(std::string("stopped by ") + name +
                    (result.changedFiles
                         ? " after it began changing MAREAS.DAT and MSCAN.DAT; TGLOCK.1 is erased and ZORVA.RUN "
                           "kept: run zorva-tool undo to take the run back, or zorva-tool check to look first"
                         : " before MAREAS.DAT or MSCAN.DAT changed; TGLOCK.1 is erased"));
        // The output must be finished before the signal ends the process. 128 plus the signal
        // number is the shell's convention: SIGINT, 2, gives 130. No break follows, so the case
        // relies on EndByStopSignal not returning.
        EndOutput(128 + StopSignal());
        EndByStopSignal();
    }
    case RunEnd::kTornScanFile:
        ToolMessage(NamedFile(result.file) + " is not a whole number of scan records of " +
                    std::to_string(config.mscanrecsize.get()) +
                    " bytes (CONFIG.TG's mscanrecsize); nothing was changed. zorva-tool check tells more");
        return kExitDataError;
    }
    return kExitOk;
}
