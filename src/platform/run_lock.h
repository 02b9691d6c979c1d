// The lock that keeps two runs apart: an exclusive lock of the operating system on the
// BBS's data directory. Telegard knows nothing of it; it only keeps our own runs (zorva
// and zorva-tool) from working on the same files at once. The system lets go of it at
// every end of the process, a kill included, so it never goes stale.
#pragma once

#include <string>

inline constexpr int kRunLockBusy = -1;

// Takes the lock on the directory the DOS path names (datapath) and holds it to the end
// of the process. Returns 0 when taken, kRunLockBusy when another process holds it, or
// the DOS error of a directory that cannot be opened.
int TakeRunLock(const std::string& directoryDosPath);
// True when another process holds the lock now; takes nothing.
bool RunLockHeld(const std::string& directoryDosPath);
