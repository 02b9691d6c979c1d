// zorva-tool's exit codes: what every command returns and the output ends with.
#pragma once

// Exit codes, in the manner of sysexits.h.
enum ToolExit : int {
    kExitOk = 0,             // done; also: nothing to do
    kExitFindings = 1,       // check found an error
    kExitAreaLimit = 3,      // the area limit stopped the import
    kExitUsage = 64,         // the command line is wrong
    kExitDataError = 65,     // a file's content refused
    kExitNoInput = 66,       // an input file missing
    kExitIoError = 74,       // a file operation failed
    kExitTempFail = 75,      // refused for now: a node active, another run working
    kExitInterrupted = 130,  // Ctrl-C at a question: nothing changed
};
