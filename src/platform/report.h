// The I/O error report: the runtime's own end for every failed guarded operation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/call_site.h"
#include "platform/dos_error.h"

// The report's text without its line end, in this build's form.
std::string IoErrorText(int error, uint32_t location);

// "DOS error 5 (access denied)": the number with its meaning.
std::string DosErrorText(int error);

// The last file operation's failure with error, as a sysop reads it: "cannot open
// C:\TG\DATA\MAREAS.DAT (/srv/bbs/c/TG/DATA/MAREAS.DAT): DOS error 5 (access denied),
// Permission denied": the operation, the DOS and the host path, the DOS error, why the
// file services refused it and the system's own words, as far as each is known.
std::string FileFailureText(int error);
// Its cause alone: "DOS error 5 (access denied), Permission denied".
std::string FileFailureCause(int error);

// How a failed guarded operation ends the process. zorva keeps the I/O error report
// below; zorva-tool installs its own message, and a command that ends its own way (check,
// with what it has found) one that holds what it needs. The handler must not return.
using FailureHandler = std::function<void(int error, const Site& site)>;
void SetFailureHandler(FailureHandler handler);

// What a failure undoes before the process ends, whichever handler is installed: the
// file services' copies still under their temporary names, of no use to anyone. Called
// once, first thing in IoErrorReport; it must not fail.
void SetFailureCleanup(void (*cleanup)());

// The end of every failed guarded operation: the installed handler when there is one.
// Otherwise it flushes the screen, restores the terminal, writes
//   DOS:  "Runtime error 002 at 0A1B:0C2D."
//   OS/2: "Runtime error 2 at 0001A2B3 TID=1."
// and a line end to standard output, then ends the process with exit code = error.
// Nothing else is cleaned up.
[[noreturn]] void IoErrorReport(int error, const Site& site);
