/*
 * Tells whether a DOS file can serve as a file of records, and words the reason when it cannot.
 * DiagnoseFile looks for twin host files, then tries to open the file, then weighs its size, and
 * the first trouble found decides the state and text. The text functions only word a condition
 * their caller has already established.
 */
#include "bbs/file_state.h"

#include "platform/dos_namespace.h"
#include "platform/file_operation.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

std::string Bytes(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

std::string TwinsText(const std::string& dosPath) { return TwinsText(TwinsOf(dosPath)); }

std::string TwinsText(const std::vector<std::string>& twins) {
    if (twins.empty()) return std::string();
    std::string names;
    for (size_t k = 0; k < twins.size(); ++k)
        names += (k == 0 ? "" : k + 1 == twins.size() ? " and " : ", ") + twins[k];
    return "stands for " + std::to_string(twins.size()) + " host files, " + names +
           "; DOS shows only one of them, and Zorva uses neither";
}

std::string ShortFileText(uint64_t size, const std::string& record, uint64_t needed) {
    if (size == 0) return "empty: no " + record + " of " + Bytes(needed);
    return Bytes(size) + ", shorter than the " + record + " of " + Bytes(needed);
}

std::string TornFileText(uint64_t size, uint32_t recordSize) {
    // Rounds down to whole records: 1000 bytes in records of 410 give 820, so 180 of 410 bytes are
    // torn at offset 820. A recordSize of 0 would divide by zero.
    const uint64_t whole = size / recordSize * recordSize;
    return "the last record is torn: " + std::to_string(size - whole) + " of " + Bytes(recordSize) + " at offset " +
           std::to_string(whole);
}

FileDiagnosis DiagnoseFile(const std::string& dosPath, uint32_t recordSize, uint32_t least, const std::string& record) {
    FileDiagnosis d;
    d.dosPath = dosPath;
    // Twins come before the open, which could reach only one of them and hide the clash.
    d.text = TwinsText(dosPath);
    if (!d.text.empty()) {
        d.state = FileState::kTwins;
        return d;
    }
    DosFile f;
    const int error = TryOpenFile(f, dosPath, 1);
    if (error == kFileNotFound || error == kPathNotFound) {
        d.state = FileState::kMissing;
        d.text = "not found, " + NotFoundDetail(dosPath);
        return d;
    }
    if (error != 0) {
        const std::string refusal = LastFileOperation().refusal;
        d.state = refusal == "not a regular file" ? FileState::kNotRegular : FileState::kRefused;
        d.text = FileFailureText(error);
        return d;
    }
    d.size = FileSize(f);
    CloseFile(f);
    // Widened before multiplying, so that a large record size times least cannot wrap at 32 bits.
    const uint64_t needed = uint64_t(recordSize) * least;
    // Too short wins over torn: with records of 100 and least 2, 150 bytes are short, while 250
    // are torn. A least of 0 accepts an empty file.
    if (d.size < needed) {
        d.state = d.size == 0 ? FileState::kEmpty : FileState::kShort;
        d.text = ShortFileText(d.size, record, needed);
    } else if (recordSize > 1 && d.size % recordSize != 0) {
        d.state = FileState::kTorn;
        d.text = TornFileText(d.size, recordSize);
    }
    return d;
}
