// DOSBox as the oracle of the DOS view: started headless (SDL's dummy video and audio
// drivers, a HOME of its own), it runs the [autoexec] lines it is given and ends at
// their "exit"; what it shows is captured by redirection onto a drive of the test's
// own. A batch that hangs is ended with SIGKILL, which DOSBox does not ignore.
#pragma once

#include <string>

namespace harness {

// The dosbox executable on PATH; empty when it is not installed.
std::string DosBoxExecutable();

// Writes `conf` to dir/dosbox.conf and runs DOSBox on it in `dir` (HOME is dir/home).
// True when it ended by itself within the time; otherwise false and `problem` says why.
bool RunDosBox(const std::string& dir, const std::string& conf, std::string& problem, int seconds = 30);

}  // namespace harness
