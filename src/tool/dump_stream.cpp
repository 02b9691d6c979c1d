/*
 * Writes the members that follow the head from BeginStreamedJson, as text pieces through Print.
 * Each key brings its own leading comma, and EndDocument closes the brace the head left open.
 * BeginArray, Element and EndArray share one firstElement flag, so arrays cannot be nested.
 */
#include "tool/dump_stream.h"

#include "tool/output.h"

namespace dump_json {

namespace {

// A value's text at the depth given (1: a member of the document, 2: an array's element).
std::string ValueText(const Stream& s, const Json& value, int depth) {
    std::string text = value.dump(s.pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    if (!s.pretty) return text;
    // dump indents from column zero, so lines after the first move right by 2 * depth; line breaks
    // inside strings are escaped and unaffected.
    const std::string indent(size_t(2 * depth), ' ');
    std::string shifted;
    for (char c : text) {
        shifted += c;
        if (c == '\n') shifted += indent;
    }
    return shifted;
}

std::string KeyText(const Stream& s, const std::string& key) {
    return (s.pretty ? ",\n  " : ",") + Json(key).dump() + (s.pretty ? ": " : ":");
}

}  // namespace

void Member(Stream& s, const std::string& key, const Json& value) { Print(KeyText(s, key) + ValueText(s, value, 1)); }

void Members(Stream& s, const Json& object) {
    for (const auto& [key, value] : object.items()) Member(s, key, value);
}

void BeginArray(Stream& s, const std::string& key) {
    Print(KeyText(s, key) + "[");
    s.firstElement = true;
}

void Element(Stream& s, const Json& value) {
    Print(std::string(s.firstElement ? "" : ",") + (s.pretty ? "\n    " : "") + ValueText(s, value, 2));
    s.firstElement = false;
}

// An empty array closes as [] on one line, as dump writes it.
void EndArray(Stream& s) { Print(s.firstElement || !s.pretty ? "]" : "\n  ]"); }

void EndDocument(Stream& s) { Print(s.pretty ? "\n}\n" : "}\n"); }

}  // namespace dump_json
