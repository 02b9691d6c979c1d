/*
 * Keeps one note for the whole process, started afresh by NoteFileOperation, refined by the other
 * setters and read through LastFileOperation.
 */
#include "platform/file_operation.h"

namespace {
FileOperation lastOperation;
}  // namespace

void NoteFileOperation(const char* operation, const std::string& dosPath, const std::string& hostPath) {
    // The pointer is stored, not the text, so the string must outlive the note.
    lastOperation.operation = operation;
    lastOperation.dosPath = dosPath;
    lastOperation.hostPath = hostPath;
    lastOperation.hostError = 0;
    lastOperation.refusal = "";
}

void NoteHostPath(const std::string& hostPath) { lastOperation.hostPath = hostPath; }

void NoteHostError(int hostError) { lastOperation.hostError = hostError; }

void NoteRefusal(const char* refusal) { lastOperation.refusal = refusal; }

const FileOperation& LastFileOperation() { return lastOperation; }
