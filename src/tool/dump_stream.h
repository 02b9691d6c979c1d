// The JSON document zorva-tool dump writes, member by member and its large arrays
// element by element: the same text as the whole document would give, with the memory
// of one element. The document's first members (BeginStreamedJson) are the command's.
#pragma once

#include <string>

#include "tool/field_json.h"

namespace dump_json {

// Where the document is: its layout, and whether the open array has no element yet.
struct Stream {
    bool pretty = true;
    bool firstElement = true;
};

void Member(Stream& s, const std::string& key, const Json& value);
void Members(Stream& s, const Json& object);
// An array member, then its elements one by one, then its end.
void BeginArray(Stream& s, const std::string& key);
void Element(Stream& s, const Json& value);
void EndArray(Stream& s);
void EndDocument(Stream& s);

}  // namespace dump_json
