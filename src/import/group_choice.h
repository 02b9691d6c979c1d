// The group question of the import run.
#pragma once

// Returns with importAll set or chosenGroup naming a defined group; ends the program
// (screen cleared, TGLOCK.1 erased, exit code 0) when the operator presses Enter.
void ChooseGroup();
