// The test-only build's fault hook and its trace (built with ZORVA_FAULT_INJECTION): the
// hook that the system-call table (syscalls.cpp) installs beside the calls, and the
// lines the calls add to the trace. Shipped builds have neither: the trace calls do
// nothing there.
#pragma once

#include <string>

#include "platform/call_site.h"

#ifdef ZORVA_FAULT_INJECTION
// ZORVA_FAULT "N:E": the DOS error E for the N-th guarded operation of the run, 0 for
// every other; it writes the operation's line of the trace.
int FaultOfSweep(const Site& site, const char* operation, const std::string& dosPath);
// A call's line of the trace: its kind and the file it acts on (by descriptor or path).
void TraceFd(const char* kind, int fd);
void TracePath(const char* kind, const std::string& path);
// A line of the trace of its own ("#-", "@engine", "@").
void TraceMark(const char* line);
#else
inline void TraceFd(const char*, int) {}
inline void TracePath(const char*, const std::string&) {}
inline void TraceMark(const char*) {}
#endif
