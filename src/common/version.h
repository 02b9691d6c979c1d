// The program's version, as its screens, its run marker, ZORVA.DAT and --version show it.
#pragma once

inline constexpr const char* kZorvaVersion = "1.02";
