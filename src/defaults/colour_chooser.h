// Option G: sets the five colour defaults from a foreground, a background and blinking.
#pragma once

// Repeats until "Q"; changes only the five colour fields of defaults.
void RunColourChooser();
