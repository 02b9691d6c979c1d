// The group question of the import run.
#pragma once

#include <cstdint>

#include "foreign/fastecho.h"

enum class GroupAnswer { kGroup, kImportAll, kLeave };

struct GroupChoice {
    GroupAnswer answer;
    uint8_t group;  // kGroup: a defined group, 0-31
};

// Asks until the operator picks a defined group, "!" (Import All) or Enter (leave).
GroupChoice ChooseGroup(const FastEchoFile& fastEcho);
