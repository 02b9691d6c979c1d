// zorva-tool's standard output and standard error. Every write is checked: a write that
// fails (a full disk, a closed descriptor, a reader that went away) ends the command with
// exit code 74 and one line on standard error. A JSON document goes out whole or not at
// all: one cut by a failed write into a regular file is taken back out of it.
//
// A reader that goes away is EPIPE on the next write, never SIGPIPE. While a command
// changes files (HoldOutputFailures), a failed write does not stop it: the rest of its
// output is dropped, the command finishes its work, and then ends with 74.
//
// Everything zorva-tool writes to standard output goes through Print (or PrintF): one
// buffer, one order. It is written out as the C library's streams would write it, at
// each line's end on a terminal and when it is full elsewhere, and always before a
// question, before a message on standard error, and at the end.
#pragma once

#include <string>

#include "common/shown_text.h"
#include "tool/field_json.h"

// The layout of --json: pretty (indented) on a terminal, compact elsewhere, unless
// --json=pretty or --json=compact says which.
enum class JsonLayout { kAuto, kPretty, kCompact };

// The first thing zorva-tool does: closed standard streams opened on /dev/null for
// reading only (so that writes to them fail), SIGPIPE ignored.
void StartOutput();
// The command is a --json run: its result, or its error object, is one JSON document.
void SetJsonOutput(const std::string& command, JsonLayout layout);
bool IsJsonOutput();

// Text to standard output, as it is (no line end added).
void Print(const std::string& text);
// Print, with the text formatted as printf formats it.
void PrintF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What Print holds, written now: a line the reader should see as it happens.
void FlushOutput();
// Text to standard error, as it is (the import's progress bar, and its steps when
// standard output carries the JSON). A failed write makes the exit code 74 at the end.
void PrintError(const std::string& text);
// The document on standard output: "formatVersion" and "command" first, then the
// members of body in their order, then a line end.
void PrintJson(const Json& body);
// The same text as PrintJson writes, for a writer that streams a large document.
std::string JsonDocumentText(const Json& document);
// Starts a document that is written in pieces (Print): its head "formatVersion" and
// "command" members. The pieces are held back, whatever their number, until the
// document is whole (EndStreamedJson) or a full buffer must go out.
void BeginStreamedJson();
void EndStreamedJson();
JsonLayout ChosenJsonLayout();  // kPretty or kCompact

// "zorva-tool: <text>" and a line end on standard error; control characters in the text
// (from arguments or files) are shown escaped. Kept for the error object of a --json run.
void ToolMessage(const std::string& text);

// While true, a failed write to standard output no longer stops the command.
void HoldOutputFailures(bool hold);

// Ends the command with its exit code: standard output flushed and checked (74 with its
// line on standard error when a write failed); a failing --json run that wrote no
// document writes its error object first. Returns the exit code to end with.
int EndOutput(int code);
// EndOutput, then the process ends at once.
[[noreturn]] void ExitWithOutput(int code);
