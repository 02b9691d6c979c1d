// What state a file of the BBS is in, found one way for every command: whole, missing,
// one of two host files for its DOS name, not a regular file, refused by the host,
// empty, shorter than its one record, or ending in a torn record. Each program words the
// states with the texts below, and zorva-tool ends on them with one exit code per state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FileState {
    kWhole,       // there, and holds what it must (a torn tail aside, see kTorn)
    kMissing,     // not there (2 or 3)
    kTwins,       // two host files fit its DOS name
    kNotRegular,  // a directory, a FIFO, a device in its place
    kRefused,     // the host refuses to open it (no permission, 4 GiB or more, ...)
    kEmpty,       // no byte, where at least one record must be
    kShort,       // fewer bytes than the records it must hold
    kTorn,        // its last record is cut short: the whole records before it are read
};

struct FileDiagnosis {
    FileState state = FileState::kWhole;
    std::string dosPath;
    uint64_t size = 0;
    // The state in words, after the file's name and ": " ("8611 bytes, shorter than the
    // CONFIG.TG record of 8612 bytes"; a refusal as FileFailureText tells it).
    std::string text;
};

// The file at dosPath, of records of recordSize bytes (named `record` in the texts: "the
// CONFIG.TG record"), of which it must hold at least `least`. Opens it as the program
// opens files (for reading only in a command that only reads) and closes it again.
FileDiagnosis DiagnoseFile(const std::string& dosPath, uint32_t recordSize, uint32_t least, const std::string& record);

// The texts of the states that a size tells, for a reader that knows the size already.
// "8611 bytes, shorter than the CONFIG.TG record of 8612 bytes"; "empty: no MAREAS.DAT
// record of 380 bytes".
std::string ShortFileText(uint64_t size, const std::string& record, uint64_t needed);
// "the last record is torn: 100 of 380 bytes at offset 760".
std::string TornFileText(uint64_t size, uint32_t recordSize);
// "stands for 2 host files, A and B; ..." of one file; empty when at most one fits it.
std::string TwinsText(const std::string& dosPath);
// The same words for twins already found (TwinsOf, FirstWithTwins).
std::string TwinsText(const std::vector<std::string>& twins);
