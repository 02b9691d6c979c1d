// What the import run does before it changes any Telegard file.
#pragma once

#include <string>

// Copies datapath+source to datapath+backup, byte for byte, and makes the copy durable.
// A source that does not exist ends the program (" not found.", exit code 0).
void CopyToBackup(std::string source, std::string backup);
// Ends the program (exit code 0) when a node of NODES.DAT is active.
void CheckActiveNodes();
// Creates TGLOCK.1 empty in semaphorepath and notes it in lockFile.
void CreateLockFile();
