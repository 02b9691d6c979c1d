// The I/O error report: the runtime's own end for every failed guarded operation.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

// Every guarded operation takes the place it is called from; its code location in the
// report is derived from that place, so the same operation always reports the same value.
using Site = std::source_location;

// DOS error numbers the platform produces.
enum DosError : int {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kDiskReadError = 100,
    kDiskWriteError = 101,
    kFileNotOpen = 103,
    kDeviceWriteFault = 160,
    kDeviceReadFault = 161,
    kHardwareFailure = 162,
};

// The code location written in the report for a call site (16-bit segment:offset pair
// in the DOS form, 32-bit in the OS/2 form).
uint32_t CodeLocation(const Site& site);

// The report's text without its line end, in this build's form.
std::string IoErrorText(int error, uint32_t location);

// Flushes the screen, restores the terminal, writes
//   DOS:  "Runtime error 002 at 0A1B:0C2D."
//   OS/2: "Runtime error 2 at 0001A2B3 TID=1."
// and a line end to standard output, then ends the process with exit code = error.
// Nothing else is cleaned up.
[[noreturn]] void IoErrorReport(int error, const Site& site);
