// The program's entry and spine: mode selection, the start-up phases, the end of a run.
#pragma once

// Never returns: every way through the program ends the process.
[[noreturn]] void RunZorva(int argc, char** argv);
