#include "import/restore_points.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/digest.h"
#include "common/text_list.h"
#include "foreign/telegard_config.h"
#include "import/marea.h"
#include "import/run_marker.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

constexpr uint32_t kLongestKeepText = 32;

std::string InFolder(const std::string& name) { return RestoreFolder() + "\\" + name; }

std::string GenerationName(int32_t number, const char* extension) {
    char name[16];
    std::snprintf(name, sizeof name, "%08d.%s", int(number), extension);
    return InFolder(name);
}

std::string BackupsNoteName() { return InFolder("BACKUPS.INF"); }

std::string Hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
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
            std::to_string(note.mscanSize) + " " + Hex(note.mscanDigest) + "\r\n";
    text += note.appendedKnown ? "appended " + std::to_string(note.appended.size()) + "\r\n" : "appended unknown\r\n";
    for (uint64_t d : note.appended) text += Hex(d) + "\r\n";
    return text;
}

bool ParseNote(const std::string& text, PointNote& note) {
    std::vector<std::string> lines = Lines(text);
    if (lines.size() < 3) return false;
    PointNote parsed;
    parsed.madeBy = lines[0];
    std::vector<std::string> w = Words(lines[1]);
    if (w.size() != 6 || w[0] != "MAREAS" || w[3] != "MSCAN") return false;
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

// A note that is missing or not of the form above reads as none.
bool ReadNote(const std::string& dosPath, PointNote& note) {
    if (!IsExistingFile(dosPath)) return false;
    const std::vector<uint8_t> bytes = ReadWholeFile(dosPath);
    return ParseNote(std::string(bytes.begin(), bytes.end()), note);
}

void WriteNote(const std::string& dosPath, const PointNote& note) {
    const std::string text = NoteText(note);
    WriteCopyOf(dosPath, DataFileName("MAREAS.DAT"), std::vector<uint8_t>(text.begin(), text.end()));
}

PointNote NoteOf(const std::string& madeBy, const std::vector<uint8_t>& mareas, const std::vector<uint8_t>& mscan) {
    PointNote note;
    note.madeBy = madeBy;
    note.mareasSize = mareas.size();
    note.mscanSize = mscan.size();
    note.mareasDigest = Digest64(mareas.data(), mareas.size());
    note.mscanDigest = Digest64(mscan.data(), mscan.size());
    return note;
}

// The numbers of the whole generations (those with a note), in order.
std::vector<int32_t> Generations() {
    std::vector<int32_t> numbers;
    for (const std::string& name : FileNamesIn(RestoreFolder())) {
        if (name.size() != 12 || name[8] != '.') continue;
        std::string extension = name.substr(9);
        for (char& c : extension) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        uint64_t number;
        if (extension != "INF" || !ReadUnsigned(name.substr(0, 8), number) || number == 0) continue;
        numbers.push_back(int32_t(number));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The note first: a generation without one is no longer listed, whatever is left of it.
void EraseGeneration(int32_t number) {
    for (const char* extension : {"INF", "MAR", "MSC"}) {
        const std::string name = GenerationName(number, extension);
        if (IsExistingFile(name)) EraseFile(name);
    }
}

void KeepOnly(int32_t count) {
    std::vector<int32_t> numbers = Generations();
    for (size_t k = 0; k + size_t(count) < numbers.size(); ++k) EraseGeneration(numbers[k]);
}

// Keeps the pair as the next generation, its note written last; then the oldest beyond
// the count kept go.
int32_t KeepGeneration(const std::vector<uint8_t>& mareas, const std::vector<uint8_t>& mscan,
                       const PointNote& note, const std::string& mareasModel, const std::string& mscanModel,
                       bool keepOnlyNewest) {
    const std::vector<int32_t> numbers = Generations();
    const int32_t number = numbers.empty() ? 1 : numbers.back() + 1;
    MakeDirectory(RestoreFolder());
    WriteCopyOf(GenerationName(number, "MAR"), mareasModel, mareas);
    WriteCopyOf(GenerationName(number, "MSC"), mscanModel, mscan);
    WriteNote(GenerationName(number, "INF"), note);
    if (keepOnlyNewest) KeepOnly(KeptGenerations());
    return number;
}

// True when the newest generation holds this pair already (a run that found the files
// as a damaged or missing file left them keeps it only once).
bool NewestHolds(const std::vector<uint8_t>& mareas, const std::vector<uint8_t>& mscan) {
    const std::vector<int32_t> numbers = Generations();
    if (numbers.empty()) return false;
    const int32_t newest = numbers.back();
    PointNote note;
    if (!ReadNote(GenerationName(newest, "INF"), note) || !NoteFits(note, mareas, mscan)) return false;
    return IsExistingFile(GenerationName(newest, "MAR")) && IsExistingFile(GenerationName(newest, "MSC")) &&
           ReadWholeFile(GenerationName(newest, "MAR")) == mareas &&
           ReadWholeFile(GenerationName(newest, "MSC")) == mscan;
}

// The file's bytes, or false when it cannot be opened (left for the guarded step that
// needs it to report).
bool ReadIfOpens(const std::string& dosPath, std::vector<uint8_t>& bytes) {
    DosFile probe;
    if (TryOpenFile(probe, dosPath, 1) != 0) return false;
    CloseFile(probe);
    bytes = ReadWholeFile(dosPath);
    return true;
}

}  // namespace

std::string RestoreFolder() { return DataFileName("RESTORE"); }

std::string BelowData(const std::string& dosPath) {
    const std::string data = DataFileName("");
    return dosPath.compare(0, data.size(), data) == 0 ? dosPath.substr(data.size()) : dosPath;
}

uint64_t RecordDigest(const uint8_t* record) { return Digest64(record, sizeof(marearec)); }

bool NoteFitsMAreas(const PointNote& note, const std::vector<uint8_t>& mareas) {
    return note.mareasSize == mareas.size() && note.mareasDigest == Digest64(mareas.data(), mareas.size());
}

bool NoteFits(const PointNote& note, const std::vector<uint8_t>& mareas, const std::vector<uint8_t>& mscan) {
    return NoteFitsMAreas(note, mareas) && note.mscanSize == mscan.size() &&
           note.mscanDigest == Digest64(mscan.data(), mscan.size());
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
    FlushFile(f);
    CloseFile(from);
    InstallReplacement(f, target);
}

std::vector<RestorePoint> RestorePoints() {
    std::vector<RestorePoint> points;
    int32_t next = 1;
    for (int32_t number : Generations()) {
        RestorePoint p;
        p.number = number;
        p.mareasFile = GenerationName(number, "MAR");
        p.mscanFile = GenerationName(number, "MSC");
        p.noted = ReadNote(GenerationName(number, "INF"), p.note);
        if (IsExistingFile(p.mareasFile) && IsExistingFile(p.mscanFile)) points.push_back(p);
        next = number + 1;
    }
    if (IsExistingFile(DataFileName("MAREAS.BAK")) && IsExistingFile(DataFileName("MSCAN.BAK"))) {
        RestorePoint p;
        p.number = next;
        p.backups = true;
        p.mareasFile = DataFileName("MAREAS.BAK");
        p.mscanFile = DataFileName("MSCAN.BAK");
        p.noted = ReadNote(BackupsNoteName(), p.note);
        points.push_back(p);
    }
    return points;
}

void KeepRestorePoint(const std::string& program) {
    std::vector<uint8_t> mareas, mscan;
    if (!ReadIfOpens(DataFileName("MAREAS.DAT"), mareas)) return;
    const bool mscanThere = ReadIfOpens(DataFileName("MSCAN.DAT"), mscan);

    std::vector<uint8_t> mareasBackup, mscanBackup;
    if (ReadIfOpens(DataFileName("MAREAS.BAK"), mareasBackup) && ReadIfOpens(DataFileName("MSCAN.BAK"), mscanBackup) &&
        !(mscanThere && mareasBackup == mareas && mscanBackup == mscan) && KeptGenerations() > 0 &&
        !NewestHolds(mareasBackup, mscanBackup)) {
        PointNote note;
        if (!ReadNote(BackupsNoteName(), note) || !NoteFits(note, mareasBackup, mscanBackup)) {
            note = NoteOf("unknown", mareasBackup, mscanBackup);
            note.madeBy = "unknown";
        }
        KeepGeneration(mareasBackup, mscanBackup, note, DataFileName("MAREAS.BAK"), DataFileName("MSCAN.BAK"), true);
    }

    // The pair about to be made: what this run appends is noted as it ends.
    if (!mscanThere) {
        if (IsExistingFile(BackupsNoteName())) EraseFile(BackupsNoteName());
        return;
    }
    PointNote note = NoteOf(RunHeadline(program), mareas, mscan);
    note.appendedKnown = true;
    MakeDirectory(RestoreFolder());
    WriteNote(BackupsNoteName(), note);
}

void NoteRunAppended() {
    PointNote note;
    if (!ReadNote(BackupsNoteName(), note)) return;
    const std::vector<uint8_t> mareas = ReadWholeFile(DataFileName("MAREAS.DAT"));
    const size_t size = sizeof(marearec);
    note.appendedKnown = true;
    note.appended.clear();
    for (size_t at = note.mareasSize / size * size; at + size <= mareas.size(); at += size)
        note.appended.push_back(RecordDigest(mareas.data() + at));
    WriteNote(BackupsNoteName(), note);
}

int32_t KeepFilesAsGeneration(const std::string& madeBy) {
    const std::vector<uint8_t> mareas = ReadWholeFile(DataFileName("MAREAS.DAT"));
    const std::vector<uint8_t> mscan = ReadWholeFile(DataFileName("MSCAN.DAT"));
    PointNote note = NoteOf(madeBy, mareas, mscan);
    // None is let go here: the one undo restores from may be the oldest.
    return KeepGeneration(mareas, mscan, note, DataFileName("MAREAS.DAT"), DataFileName("MSCAN.DAT"), false);
}

int32_t KeptGenerations() {
    const std::string name = InFolder("KEEP.TXT");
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

void SetKeptGenerations(int32_t count) {
    const std::string text = std::to_string(count) + "\r\n";
    MakeDirectory(RestoreFolder());
    WriteCopyOf(InFolder("KEEP.TXT"), DataFileName("MAREAS.DAT"), std::vector<uint8_t>(text.begin(), text.end()));
    KeepOnly(count);
}
