/*
 * Gives every pointer a working default, so callers need no null check.
 */
#include "platform/terminal_link.h"

namespace {
bool NothingToFlush() { return true; }
void NothingToRestore() {}
}  // namespace

TerminalLink terminalLink = {NothingToFlush, NothingToFlush, NothingToRestore};
