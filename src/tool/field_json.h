// A record as JSON, field by field from its field table: the one way zorva-tool shows
// a record, so that every command names the fields as the code does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "common/field_table.h"

using Json = nlohmann::ordered_json;

// Every field but the opaque ones, in the table's order: numbers as numbers, texts as
// UTF-8 of their code page 437 bytes, a boolean byte 0 or 1 as false or true (any other
// value as its number), arrays of records as arrays of objects. A `mareaflags` field
// gives its number and, under its name with "Members" appended, the names of its set
// members ("mbrealname", ...).
Json FieldsJson(std::span<const Field> table, const void* record);

// The names of the members set in a 16-bit mareaflags value, in bit order.
Json FlagMembers(uint16_t bits);
