// The call site every guarded operation takes, and the code location it has in the
// I/O error report and the test build's fault trace.
#pragma once

#include <cstdint>
#include <source_location>

// Every guarded operation takes the place it is called from; its code location in the
// report is derived from that place, so the same operation always reports the same value.
using Site = std::source_location;

// The code location written in the report for a call site (16-bit segment:offset pair
// in the DOS form, 32-bit in the OS/2 form).
uint32_t CodeLocation(const Site& site);
