// The note every guarded operation leaves of itself before it can fail, which a failure
// handler reads to name the file.
#pragma once

#include <string>

// What the file services were doing when a guarded operation failed, for a program
// whose own message names the file (zorva's report names none).
// Every guarded operation notes itself before it can fail, so the note always names
// the operation that failed, never the one before it.
struct FileOperation {
    const char* operation = "";  // "open", "create", "read", "write", ...
    std::string dosPath;
    std::string hostPath;      // empty until the DOS path is resolved
    int hostError = 0;         // errno; 0 when the host did not fail
    const char* refusal = "";  // why the file services refused it, when the host did not
};
void NoteFileOperation(const char* operation, const std::string& dosPath, const std::string& hostPath);
void NoteHostPath(const std::string& hostPath);
void NoteHostError(int hostError);
void NoteRefusal(const char* refusal);
const FileOperation& LastFileOperation();
