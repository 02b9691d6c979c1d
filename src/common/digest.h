// A 64-bit digest of bytes (FNV-1a): what a restore point notes of each record a run
// appended, so that a later proof can tell those records from any others.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t Digest64(const uint8_t* bytes, size_t count);
