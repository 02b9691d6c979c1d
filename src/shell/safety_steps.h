// What the import run does before it changes any Telegard file. Each step reports what
// it found; the run sequence decides how the run ends.
#pragma once

#include <cstdint>
#include <string>

// Copies datapath+source to datapath+backup, byte for byte, and makes the copy durable.
// False when the source does not exist (nothing is written then).
bool CopyToBackup(std::string source, std::string backup);
// The number (from 1) of the first active node of NODES.DAT; 0 when none is.
int32_t FirstActiveNode();
// Creates TGLOCK.1 empty in semaphorepath; returns its name.
std::string CreateLockFile();
