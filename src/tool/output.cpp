#include "tool/output.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/syscalls.h"
#include "tool/exit_codes.h"

namespace {

struct OutputState {
    std::string command;
    bool json = false;
    JsonLayout layout = JsonLayout::kAuto;
    bool held = false;       // a failed write waits for the command's end
    int outError = 0;        // errno of the first failed write to standard output; -1 unknown
    bool errFailed = false;  // standard error could not be written
    bool documentBegun = false;
    bool documentWhole = false;
    int64_t documentPlace = -1;  // where the document starts in a regular file
    bool terminal = false;       // standard output is a terminal: written at each line's end
    std::string unwritten;       // what Print holds
    bool streaming = false;
    std::string pending;  // a streamed document's pieces not yet written
    std::string lastMessage;
};
OutputState out;

constexpr size_t kStreamBuffer = 4u << 20;   // a streamed document goes out in pieces past this
constexpr size_t kOutputBuffer = 64u << 10;  // what Print holds before it writes, off a terminal

// Writes all of text to fd; false when the host stored less.
bool WriteAll(int fd, const std::string& text, int& error) {
    if (text.empty()) return true;
    const int64_t n = SysWrite(fd, text.data(), text.size());
    if (n == int64_t(text.size())) return true;
    error = n < 0 ? int(-n) : ENOSPC;
    return false;
}

// A document cut by a failed write is taken back out of a regular file.
void TakeBackDocument() {
    if (!out.documentBegun || out.documentWhole || out.documentPlace < 0) return;
    SysTruncate(STDOUT_FILENO, uint64_t(out.documentPlace));
}

void WriteErrorLine(const std::string& text) {
    int error = 0;
    if (!WriteAll(STDERR_FILENO, "zorva-tool: " + ShownText(text) + "\n", error)) out.errFailed = true;
}

std::string OutputFailureText() {
    std::string text = "cannot write to standard output";
    if (out.outError > 0) text += std::string(": ") + std::strerror(out.outError);
    return text;
}

// A write to standard output has failed: at once, unless the command is changing files.
void OutputFailure(int error) {
    if (out.outError == 0) out.outError = error != 0 ? error : -1;
    out.pending.clear();
    if (!out.held) ExitWithOutput(kExitIoError);
}

void WriteOut(const std::string& text) {
    if (out.outError != 0) return;  // held: the rest is dropped
    int error = 0;
    if (!WriteAll(STDOUT_FILENO, text, error)) OutputFailure(error);
}

void BeginDocument() {
    out.documentBegun = true;
    out.documentWhole = false;
    FlushOutput();
    out.documentPlace = SysWritePlace(STDOUT_FILENO);
}

std::string HeadMembers() {
    Json head = Json::object();
    head["formatVersion"] = 1;
    head["command"] = out.command;
    return JsonDocumentText(head);
}

}  // namespace

void StartOutput() {
    // A stream the program was started without gets /dev/null, so that no file takes its
    // number: for reading only, so that what is written to it fails as it would have.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (!SysIsOpen(fd)) SysOpen("/dev/null", fd == STDIN_FILENO ? O_RDWR : O_RDONLY);
    // A reader that goes away is an error of the write (EPIPE), never the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    out.terminal = isatty(STDOUT_FILENO) == 1;
}

void SetJsonOutput(const std::string& command, JsonLayout layout) {
    out.command = command;
    out.json = true;
    out.layout = layout;
}

bool IsJsonOutput() { return out.json; }

JsonLayout ChosenJsonLayout() {
    if (out.layout != JsonLayout::kAuto) return out.layout;
    return out.terminal ? JsonLayout::kPretty : JsonLayout::kCompact;
}

void Print(const std::string& text) {
    if (out.streaming) {
        out.pending += text;
        if (out.pending.size() >= kStreamBuffer) {
            WriteOut(out.pending);
            out.pending.clear();
        }
        return;
    }
    out.unwritten += text;
    if (out.unwritten.size() >= kOutputBuffer || (out.terminal && text.find('\n') != std::string::npos)) FlushOutput();
}

void PrintF(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size_t(size > 0 ? size : 0), '\0');
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    Print(text);
}

void FlushOutput() {
    std::string text;
    text.swap(out.unwritten);
    WriteOut(text);
}

void PrintError(const std::string& text) {
    int error = 0;
    if (!WriteAll(STDERR_FILENO, text, error)) out.errFailed = true;
}

std::string JsonDocumentText(const Json& document) {
    const bool pretty = ChosenJsonLayout() == JsonLayout::kPretty;
    return document.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void PrintJson(const Json& body) {
    Json document = Json::object();
    document["formatVersion"] = 1;
    document["command"] = out.command;
    for (const auto& [key, value] : body.items()) document[key] = value;
    BeginDocument();
    WriteOut(JsonDocumentText(document));
    out.documentWhole = out.outError == 0;
}

void BeginStreamedJson() {
    BeginDocument();
    out.streaming = true;
    // The head without its closing brace: the pieces that follow add members.
    std::string head = HeadMembers();
    while (!head.empty() && (head.back() == '\n' || head.back() == '}')) head.pop_back();
    while (!head.empty() && head.back() == ' ') head.pop_back();
    out.pending = head;
}

void EndStreamedJson() {
    out.streaming = false;
    WriteOut(out.pending);
    out.pending.clear();
    out.documentWhole = out.outError == 0;
}

void ToolMessage(const std::string& text) {
    FlushOutput();
    out.lastMessage = text;
    WriteErrorLine(text);
}

void HoldOutputFailures(bool hold) {
    out.held = hold;
    if (!hold && out.outError != 0) ExitWithOutput(kExitIoError);
}

int EndOutput(int code) {
    if (out.streaming && out.outError == 0 && code != kExitOk) {
        // A streamed document the command could not finish is no document.
        out.streaming = false;
        out.pending.clear();
        TakeBackDocument();
        out.documentBegun = false;
    }
    out.held = true;  // the end: a failed write now is the exit code below
    FlushOutput();
    if (out.outError != 0) {
        TakeBackDocument();
        WriteErrorLine(OutputFailureText());
        return kExitIoError;
    }
    if (out.json && code != kExitOk && !out.documentBegun) {
        Json error = Json::object();
        error["exitCode"] = code;
        error["message"] = out.lastMessage.empty() ? Json(nullptr) : Json(ShownText(out.lastMessage));
        out.held = true;  // one try: a failure now is the exit code below
        PrintJson({{"error", error}});
        if (out.outError != 0) {
            TakeBackDocument();
            WriteErrorLine(OutputFailureText());
            return kExitIoError;
        }
    }
    if (out.errFailed) return kExitIoError;
    return code;
}

void ExitWithOutput(int code) {
    out.held = true;  // no second way out from inside the first
    SysExitNow(EndOutput(code));
}
