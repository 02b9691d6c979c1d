// The editor of the import defaults ("/C", and the end of the first-run setup).
#pragma once

// Expects defaultsFileName located and the header and editor box drawn. Ends the program
// with exit code 0 after "Quit and Save".
[[noreturn]] void RunDefaultsEditor();
