#include "bbs/restore_points.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "bbs/marea.h"
#include "bbs/run_marker.h"
#include "bbs/safety_steps.h"
#include "common/digest.h"
#include "common/letters.h"
#include "common/text_list.h"
#include "foreign/telegard_config.h"
#include "platform/file_operation.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

constexpr uint32_t kLongestKeepText = 32;

std::string InFolder(const configrec& config, const std::string& name) { return RestoreFolder(config) + "\\" + name; }

std::string GenerationName(const configrec& config, int32_t number, const char* extension) {
    char name[16];
    std::snprintf(name, sizeof name, "%08d.%s", int(number), extension);
    return InFolder(config, name);
}

std::string BackupsNoteName(const configrec& config) { return InFolder(config, "BACKUPS.INF"); }

// 16 lower-case hexadecimal digits, as "%016llx" gives them: a note holds one a record.
std::string Hex(uint64_t value) {
    std::string text(16, '0');
    for (int k = 15; k >= 0; --k, value >>= 4) text[size_t(k)] = "0123456789abcdef"[value & 15];
    return text;
}

bool ReadUnsigned(const std::string& word, uint64_t& value, int base = 10) {
    const char* end = word.data() + word.size();
    auto [at, error] = std::from_chars(word.data(), end, value, base);
    return !word.empty() && error == std::errc() && at == end;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    for (std::string_view word : SplitList(line, ' '))
        if (!word.empty()) words.emplace_back(word);
    return words;
}

std::string NoteText(const PointNote& note) {
    std::string text = note.madeBy + "\r\n";
    text += "MAREAS " + std::to_string(note.mareasSize) + " " + Hex(note.mareasDigest) + " MSCAN " +
            std::to_string(note.mscanSize) + " " + Hex(note.mscanDigest) + (note.wideDigest ? " wide\r\n" : "\r\n");
    text += note.appendedKnown ? "appended " + std::to_string(note.appended.size()) + "\r\n" : "appended unknown\r\n";
    text.reserve(text.size() + note.appended.size() * 18);
    for (uint64_t d : note.appended) {
        text += Hex(d);
        text += "\r\n";
    }
    return text;
}

bool ParseNote(const std::string& text, PointNote& note) {
    std::vector<std::string> lines = Lines(text);
    if (lines.size() < 3) return false;
    PointNote parsed;
    parsed.madeBy = lines[0];
    std::vector<std::string> w = Words(lines[1]);
    if (w.size() < 6 || w.size() > 7 || w[0] != "MAREAS" || w[3] != "MSCAN") return false;
    parsed.wideDigest = w.size() == 7;
    if (parsed.wideDigest && w[6] != "wide") return false;
    if (!ReadUnsigned(w[1], parsed.mareasSize) || !ReadUnsigned(w[2], parsed.mareasDigest, 16) ||
        !ReadUnsigned(w[4], parsed.mscanSize) || !ReadUnsigned(w[5], parsed.mscanDigest, 16))
        return false;
    w = Words(lines[2]);
    if (w.size() != 2 || w[0] != "appended") return false;
    uint64_t count = 0;
    if (w[1] != "unknown") {
        if (!ReadUnsigned(w[1], count) || count != lines.size() - 3) return false;
        parsed.appendedKnown = true;
    }
    for (size_t k = 3; k < lines.size(); ++k) {
        uint64_t d;
        if (!ReadUnsigned(lines[k], d, 16)) return false;
        parsed.appended.push_back(d);
    }
    note = parsed;
    return true;
}

// A note holds a line per record a run appended: at most a few hundred KiB.
constexpr uint32_t kLongestNote = 1 << 20;

// A note that is missing, longer than any note, or not of the form above reads as none.
bool ReadNote(const std::string& dosPath, PointNote& note) {
    if (!IsExistingFile(dosPath)) return false;
    DosFile f;
    OpenFile(f, dosPath, 1);
    const uint32_t size = FileSize(f);
    std::string text(std::min(size, kLongestNote), '\0');
    if (size <= kLongestNote) text.resize(ReadBlock(f, text.data(), size));
    CloseFile(f);
    return size <= kLongestNote && ParseNote(text, note);
}

void WriteNote(const configrec& config, const std::string& dosPath, const PointNote& note) {
    const std::string text = NoteText(note);
    WriteCopyOf(dosPath, DataFileName(config, "MAREAS.DAT"), std::vector<uint8_t>(text.begin(), text.end()));
}

PointNote NoteOf(const std::string& madeBy, const std::string& mareasFile, const std::string& mscanFile) {
    PointNote note;
    note.madeBy = madeBy;
    SizeAndDigest(mareasFile, note.wideDigest, note.mareasSize, note.mareasDigest);
    SizeAndDigest(mscanFile, note.wideDigest, note.mscanSize, note.mscanDigest);
    return note;
}

// The numbers of the whole generations (those with a note), in order.
std::vector<int32_t> Generations(const configrec& config) {
    std::vector<int32_t> numbers;
    for (const std::string& name : FileNamesIn(RestoreFolder(config))) {
        if (int32_t number = GenerationNumber(name, "INF")) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The note first: a generation without one is no longer listed, whatever is left of it.
void EraseGeneration(const configrec& config, int32_t number) {
    for (const char* extension : {"INF", "MAR", "MSC"}) {
        const std::string name = GenerationName(config, number, extension);
        if (IsExistingFile(name)) EraseFile(name);
    }
}

void KeepOnly(const configrec& config, int32_t count) {
    std::vector<int32_t> numbers = Generations(config);
    for (size_t k = 0; k + size_t(count) < numbers.size(); ++k) EraseGeneration(config, numbers[k]);
}

// A generation's file made from source: a copy, or, for a backup, a second name of the
// backup itself. A backup is never written in place, only replaced whole (or erased), so
// the generation keeps its bytes when the next backup takes its name, and none is copied.
// Where the file system gives no second names, a copy.
void KeepFile(const std::string& target, const std::string& source, bool secondName) {
    if (secondName) {
        // A generation's file without a note is what a run cut off before the note left.
        if (IsExistingFile(target)) EraseFile(target);
        if (TryLinkFile(source, target) == 0) {
            // The backup was flushed as it was made; one more wait costs nothing then.
            DosFile f;
            OpenFile(f, target, 1);
            FlushData(f);
            CloseFile(f);
            return;
        }
    }
    ReplaceWithCopyOf(target, source);
}

// Keeps the pair of files as the next generation (of the backups: secondNames), its note
// written last, which also puts the names on the disk; then the oldest beyond the count
// kept go.
int32_t KeepGeneration(const configrec& config, const std::string& mareasFile, const std::string& mscanFile,
                       const PointNote& note, bool secondNames, bool keepOnlyNewest) {
    const std::vector<int32_t> numbers = Generations(config);
    const int32_t number = numbers.empty() ? 1 : numbers.back() + 1;
    MakeDirectory(RestoreFolder(config));
    KeepFile(GenerationName(config, number, "MAR"), mareasFile, secondNames);
    KeepFile(GenerationName(config, number, "MSC"), mscanFile, secondNames);
    WriteNote(config, GenerationName(config, number, "INF"), note);
    if (keepOnlyNewest) KeepOnly(config, KeptGenerations(config));
    return number;
}

// True when the newest generation holds this pair already (a run that found the files
// as a damaged or missing file left them keeps it only once). The cheap tests first: a
// pair of other sizes is not read at all.
bool NewestHolds(const configrec& config, const std::string& mareasFile, const std::string& mscanFile) {
    const std::vector<int32_t> numbers = Generations(config);
    if (numbers.empty()) return false;
    const int32_t newest = numbers.back();
    PointNote note;
    if (!ReadNote(GenerationName(config, newest, "INF"), note) || note.mareasSize != FileBytes(mareasFile) ||
        note.mscanSize != FileBytes(mscanFile))
        return false;
    return IsExistingFile(GenerationName(config, newest, "MAR")) &&
           IsExistingFile(GenerationName(config, newest, "MSC")) &&
           SameFiles(GenerationName(config, newest, "MAR"), mareasFile) &&
           SameFiles(GenerationName(config, newest, "MSC"), mscanFile) && NoteFits(note, mareasFile, mscanFile);
}

// True when the file opens (otherwise left for the guarded step that needs it to report).
bool Opens(const std::string& dosPath) {
    DosFile probe;
    if (TryOpenFile(probe, dosPath, 1) != 0) return false;
    CloseFile(probe);
    return true;
}

}  // namespace

int32_t GenerationNumber(const std::string& name, const char* extension) {
    uint64_t number = 0;
    if (name.size() != 12 || name[8] != '.' || UpperCaseText(name.substr(9)) != extension ||
        !ReadUnsigned(name.substr(0, 8), number))
        return 0;
    return int32_t(number);
}

std::string RestoreFolder(const configrec& config) { return DataFileName(config, "RESTORE"); }

std::string LongestRestorePointPath(const configrec& config) { return GenerationName(config, 0, "INF"); }

std::string BelowData(const configrec& config, const std::string& dosPath) {
    const std::string data = DataFileName(config, "");
    return dosPath.starts_with(data) ? dosPath.substr(data.size()) : dosPath;
}

uint64_t RecordDigest(const uint8_t* record, bool wide) {
    return wide ? WideDigest64(record, sizeof(marearec)) : Digest64(record, sizeof(marearec));
}

bool NoteFits(const PointNote& note, const std::string& mareasFile, const std::string& mscanFile) {
    if (note.mareasSize != FileBytes(mareasFile) || note.mscanSize != FileBytes(mscanFile)) return false;
    uint64_t size, digest;
    SizeAndDigest(mareasFile, note.wideDigest, size, digest);
    if (size != note.mareasSize || digest != note.mareasDigest) return false;
    SizeAndDigest(mscanFile, note.wideDigest, size, digest);
    return size == note.mscanSize && digest == note.mscanDigest;
}

void WriteCopyOf(const std::string& target, const std::string& model, const std::vector<uint8_t>& bytes) {
    DosFile from;
    OpenFile(from, model, 1);
    DosFile f;
    CreateReplacement(f, target, from);
    for (size_t done = 0; done < bytes.size();) {
        const uint32_t count = uint32_t(std::min<size_t>(bytes.size() - done, 1u << 20));
        WriteBlock(f, bytes.data() + done, count);
        done += count;
    }
    FlushData(f);  // its name reaches the disk as it is put in place
    CloseFile(from);
    InstallReplacement(f, target);
}

std::vector<RestorePoint> RestorePoints(const configrec& config) {
    std::vector<RestorePoint> points;
    int32_t next = 1;
    for (int32_t number : Generations(config)) {
        RestorePoint p;
        p.number = number;
        p.mareasFile = GenerationName(config, number, "MAR");
        p.mscanFile = GenerationName(config, number, "MSC");
        p.noted = ReadNote(GenerationName(config, number, "INF"), p.note);
        if (IsExistingFile(p.mareasFile) && IsExistingFile(p.mscanFile)) points.push_back(p);
        next = number + 1;
    }
    if (IsExistingFile(DataFileName(config, "MAREAS.BAK")) && IsExistingFile(DataFileName(config, "MSCAN.BAK"))) {
        RestorePoint p;
        p.number = next;
        p.backups = true;
        p.mareasFile = DataFileName(config, "MAREAS.BAK");
        p.mscanFile = DataFileName(config, "MSCAN.BAK");
        p.noted = ReadNote(BackupsNoteName(config), p.note);
        points.push_back(p);
    }
    return points;
}

void KeepRestorePoint(const configrec& config) {
    const std::string mareas = DataFileName(config, "MAREAS.DAT"), mscan = DataFileName(config, "MSCAN.DAT");
    const std::string mareasBackup = DataFileName(config, "MAREAS.BAK"),
                      mscanBackup = DataFileName(config, "MSCAN.BAK");
    if (!Opens(mareas)) return;
    const bool mscanThere = Opens(mscan);

    if (Opens(mareasBackup) && Opens(mscanBackup) &&
        !(mscanThere && SameFiles(mareasBackup, mareas) && SameFiles(mscanBackup, mscan)) &&
        KeptGenerations(config) > 0 && !NewestHolds(config, mareasBackup, mscanBackup)) {
        PointNote note;
        if (!ReadNote(BackupsNoteName(config), note) || !NoteFits(note, mareasBackup, mscanBackup)) {
            note = NoteOf("unknown", mareasBackup, mscanBackup);
            note.madeBy = "unknown";
        }
        KeepGeneration(config, mareasBackup, mscanBackup, note, true, true);
    }

    if (!mscanThere && IsExistingFile(BackupsNoteName(config))) EraseFile(BackupsNoteName(config));
}

void NoteBackupsMade(const configrec& config, const std::string& program, const CopiedBytes& mareas,
                     const CopiedBytes& mscan) {
    // What this run appends is noted as it ends.
    PointNote note;
    note.madeBy = RunHeadline(program);
    note.mareasSize = mareas.size;
    note.mareasDigest = mareas.digest;
    note.mscanSize = mscan.size;
    note.mscanDigest = mscan.digest;
    note.appendedKnown = true;
    MakeDirectory(RestoreFolder(config));
    WriteNote(config, BackupsNoteName(config), note);
}

void ForgetBackupsNote(const configrec& config) {
    if (IsExistingFile(BackupsNoteName(config))) EraseFile(BackupsNoteName(config));
}

void NoteRunAppended(const configrec& config) {
    PointNote note;
    if (!ReadNote(BackupsNoteName(config), note)) return;
    // Only the records past the backup's are read: the ones this run appended.
    DosFile mareas;
    OpenMAreas(config, mareas);
    note.appendedKnown = true;
    note.appended.clear();
    const uint64_t first = note.mareasSize / sizeof(marearec);
    if (first < FileSize(mareas)) {
        ReadBlocks(mareas, uint32_t(first), [&](const uint8_t* bytes, size_t count) {
            for (size_t at = 0; at < count; at += sizeof(marearec))
                note.appended.push_back(RecordDigest(bytes + at, note.wideDigest));
        });
    }
    CloseFile(mareas);
    WriteNote(config, BackupsNoteName(config), note);
}

int32_t KeepFilesAsGeneration(const configrec& config, const std::string& madeBy) {
    const std::string mareas = DataFileName(config, "MAREAS.DAT"), mscan = DataFileName(config, "MSCAN.DAT");
    PointNote note = NoteOf(madeBy, mareas, mscan);
    // None is let go here: the one undo restores from may be the oldest.
    // MAREAS.DAT and MSCAN.DAT are written in place: the generation is a copy.
    return KeepGeneration(config, mareas, mscan, note, false, false);
}

int32_t KeptGenerations(const configrec& config) {
    const std::string name = InFolder(config, "KEEP.TXT");
    if (!IsExistingFile(name)) return kDefaultKeptGenerations;
    DosFile f;
    if (TryOpenFile(f, name, 1) != 0) return kDefaultKeptGenerations;
    std::string text(kLongestKeepText, '\0');
    text.resize(ReadBlock(f, text.data(), kLongestKeepText));
    CloseFile(f);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    uint64_t count;
    if (!ReadUnsigned(text, count) || count > uint64_t(kMostKeptGenerations)) return kDefaultKeptGenerations;
    return int32_t(count);
}

void SetKeptGenerations(const configrec& config, int32_t count) {
    const std::string text = std::to_string(count) + "\r\n";
    MakeDirectory(RestoreFolder(config));
    WriteCopyOf(InFolder(config, "KEEP.TXT"), DataFileName(config, "MAREAS.DAT"),
                std::vector<uint8_t>(text.begin(), text.end()));
    KeepOnly(config, count);
}

bool ThereButNotRegular(const std::string& dosPath) {
    // Anything else that keeps it from being reached (no file handle left, no access) is
    // the guarded operation's to report when a run comes to it.
    return ProbeFile(dosPath) == kAccessDenied && *LastFileOperation().refusal != '\0';
}

bool UnusableRestoreFile(const configrec& config, std::string& file, std::string& why) {
    const std::string folder = RestoreFolder(config);
    if (IsExistingFile(folder)) {
        file = folder;
        why = "is a file, not the folder of the restore points";
        return true;
    }
    for (const std::string& name : FileNamesIn(folder)) {
        const std::string upper = UpperCaseText(name);
        int32_t number = 0;
        for (const char* extension : {"INF", "MAR", "MSC"})
            if (number == 0) number = GenerationNumber(name, extension);
        if (number == 0 && upper != "BACKUPS.INF" && upper != "KEEP.TXT") continue;
        file = InFolder(config, name);
        if (ThereButNotRegular(file)) {
            why = "is not a regular file";
            return true;
        }
        if (number == kLastGeneration) {
            why = "holds generation " + std::to_string(number) + ", the last number a generation can have";
            return true;
        }
    }
    file.clear();
    why.clear();
    return false;
}
