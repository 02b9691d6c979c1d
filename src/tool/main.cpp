/*
 * Hands the command line to RunZorvaTool and returns its result as exit code.
 */
#include "tool/tool.h"

int main(int argc, char** argv) { return RunZorvaTool(argc, argv); }
