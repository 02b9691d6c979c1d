/*
 * Keeps copies of MAREAS.DAT and MSCAN.DAT as numbered generations in the RESTORE folder, each a
 * .MAR, a .MSC and a .INF note that ties the pair together by size and digest. KeepRestorePoint
 * belongs before a run replaces the .BAK files: it saves the old backup pair as a generation, then
 * writes BACKUPS.INF for the pair about to be made. NoteRunAppended belongs after the run has
 * appended its records, whose digests it adds to that note. RestorePoints lists the generations
 * and then the current backups. The state between calls lives on disk, and the .INF file decides
 * whether a generation exists.
 */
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

std::string InFolder(const configrec& config, const std::string& name) { return RestoreFolder(config) + "\\" + name; }

std::string GenerationName(const configrec& config, int32_t number, const char* extension) {
    // Number 12 with "MAR" gives "00000012.MAR": 12 characters and the terminator, within the 16.
    // Generations relies on the eight digits to recognise the name.
    char name[16];
    std::snprintf(name, sizeof name, "%08d.%s", int(number), extension);
    return InFolder(config, name);
}

std::string BackupsNoteName(const configrec& config) { return InFolder(config, "BACKUPS.INF"); }

std::string Hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
    return text;
}

// The whole word must be digits of the base: "12x", "+5", an empty word or a number too large for
// 64 bits fails. On failure value may still have been changed, since "12x" stores 12 before the
// leftover is seen.
bool ReadUnsigned(const std::string& word, uint64_t& value, int base = 10) {
    const char* end = word.data() + word.size();
    auto [at, error] = std::from_chars(word.data(), end, value, base);
    return !word.empty() && error == std::errc() && at == end;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // A closing line end adds no empty last line: "a\r\nb\r\n" gives two lines. ParseNote counts
    // on this when it checks the number of digests.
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

// Three lines and then one digest a line: the maker, the sizes (decimal) and digests (hex) of both
// files, and "appended" with a count or "unknown". ParseNote reads exactly this form, so the two
// change together.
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
    // Filled apart from note, so that a text refused halfway leaves the caller's note as it was.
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
        // The count must match the digest lines that follow: "appended 2" needs five lines in all,
        // so a note cut short between lines is refused. The check for three lines above keeps the
        // subtraction from wrapping.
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

void WriteNote(const configrec& config, const std::string& dosPath, const PointNote& note) {
    const std::string text = NoteText(note);
    // MAREAS.DAT serves as the model for the new file, so it has to be there whenever a note is
    // written.
    WriteCopyOf(dosPath, DataFileName(config, "MAREAS.DAT"), std::vector<uint8_t>(text.begin(), text.end()));
}

// Describes the bytes given and leaves the appended records unset; a caller that knows them sets
// appendedKnown itself.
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
std::vector<int32_t> Generations(const configrec& config) {
    std::vector<int32_t> numbers;
    for (const std::string& name : FileNamesIn(RestoreFolder(config))) {
        // Eight characters, a dot and three more, as in "00000012.INF". BACKUPS.INF has only
        // eleven characters and KEEP.TXT eight, so neither is taken for a generation.
        if (name.size() != 12 || name[8] != '.') continue;
        std::string extension = name.substr(9);
        // Upper-cased for the comparison, so that a note listed as ".inf" counts too.
        for (char& c : extension) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        uint64_t number;
        if (extension != "INF" || !ReadUnsigned(name.substr(0, 8), number) || number == 0) continue;
        // Eight digits reach 99,999,999 at most, which fits an int32_t.
        numbers.push_back(int32_t(number));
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
    // Numbers are in ascending order, so the oldest go first: with five generations and a count of
    // 3, k is 0 and 1. A count of 0 erases them all. Adding to k, not subtracting from the size,
    // avoids a wrap when there are fewer than count.
    for (size_t k = 0; k + size_t(count) < numbers.size(); ++k) EraseGeneration(config, numbers[k]);
}

// Keeps the pair as the next generation, its note written last; then the oldest beyond
// the count kept go.
int32_t KeepGeneration(const configrec& config, const std::vector<uint8_t>& mareas, const std::vector<uint8_t>& mscan,
                       const PointNote& note, const std::string& mareasModel, const std::string& mscanModel,
                       bool keepOnlyNewest) {
    const std::vector<int32_t> numbers = Generations(config);
    // One past the highest number, without filling gaps: after 3, 4 and 7 comes 8.
    const int32_t number = numbers.empty() ? 1 : numbers.back() + 1;
    MakeDirectory(RestoreFolder(config));
    WriteCopyOf(GenerationName(config, number, "MAR"), mareasModel, mareas);
    WriteCopyOf(GenerationName(config, number, "MSC"), mscanModel, mscan);
    // Until this note is there Generations does not list the number, so a run cut off during the
    // copies leaves no half generation on the list, and the next one kept takes the same number.
    WriteNote(config, GenerationName(config, number, "INF"), note);
    if (keepOnlyNewest) KeepOnly(config, KeptGenerations(config));
    return number;
}

// True when the newest generation holds this pair already (a run that found the files
// as a damaged or missing file left them keeps it only once).
bool NewestHolds(const configrec& config, const std::vector<uint8_t>& mareas, const std::vector<uint8_t>& mscan) {
    const std::vector<int32_t> numbers = Generations(config);
    if (numbers.empty()) return false;
    const int32_t newest = numbers.back();
    PointNote note;
    // The note is compared first, so that a pair that differs is mostly told apart without reading
    // the kept copies. A match is still confirmed byte for byte below, and a generation that has
    // lost a file does not count as holding the pair.
    if (!ReadNote(GenerationName(config, newest, "INF"), note) || !NoteFits(note, mareas, mscan)) return false;
    return IsExistingFile(GenerationName(config, newest, "MAR")) &&
           IsExistingFile(GenerationName(config, newest, "MSC")) &&
           ReadWholeFile(GenerationName(config, newest, "MAR")) == mareas &&
           ReadWholeFile(GenerationName(config, newest, "MSC")) == mscan;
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

std::string RestoreFolder(const configrec& config) { return DataFileName(config, "RESTORE"); }

// A path that begins with exactly the text in data loses it; any other path comes back whole.
// Letter case counts.
std::string BelowData(const configrec& config, const std::string& dosPath) {
    const std::string data = DataFileName(config, "");
    return dosPath.compare(0, data.size(), data) == 0 ? dosPath.substr(data.size()) : dosPath;
}

// The caller must have a full record of 380 bytes at this address.
uint64_t RecordDigest(const uint8_t* record) { return Digest64(record, sizeof(marearec)); }

bool NoteFitsMAreas(const PointNote& note, const std::vector<uint8_t>& mareas) {
    // The size is compared first, so the digest is worked out only when the sizes agree.
    return note.mareasSize == mareas.size() && note.mareasDigest == Digest64(mareas.data(), mareas.size());
}

bool NoteFits(const PointNote& note, const std::vector<uint8_t>& mareas, const std::vector<uint8_t>& mscan) {
    return NoteFitsMAreas(note, mareas) && note.mscanSize == mscan.size() &&
           note.mscanDigest == Digest64(mscan.data(), mscan.size());
}

// Writes bytes to a replacement file and puts it in target's place only at the end, so the target
// is not written piece by piece. The model must exist, as it is opened for CreateReplacement; its
// contents are not copied.
void WriteCopyOf(const std::string& target, const std::string& model, const std::vector<uint8_t>& bytes) {
    DosFile from;
    OpenFile(from, model, 1);
    DosFile f;
    CreateReplacement(f, target, from);
    for (size_t done = 0; done < bytes.size();) {
        // At most 1,048,576 bytes at a time: 2,500,000 bytes go out as two full blocks and one of
        // 402,848. Empty bytes write no block but still install an empty file.
        const uint32_t count = uint32_t(std::min<size_t>(bytes.size() - done, 1u << 20));
        WriteBlock(f, bytes.data() + done, count);
        done += count;
    }
    // Flushed before it is installed, so that target does not come to name data still waiting to
    // be written.
    FlushFile(f);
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
        // Advanced even for a generation skipped because a file is missing. The backups thus get
        // the number KeepGeneration would give them next: with 3, 4 and 5 noted, they are 6.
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

// Must run while the .BAK files still hold the earlier pair. When MAREAS.DAT cannot be opened it
// changes nothing.
void KeepRestorePoint(const configrec& config, const std::string& program) {
    std::vector<uint8_t> mareas, mscan;
    if (!ReadIfOpens(DataFileName(config, "MAREAS.DAT"), mareas)) return;
    const bool mscanThere = ReadIfOpens(DataFileName(config, "MSCAN.DAT"), mscan);

    std::vector<uint8_t> mareasBackup, mscanBackup;
    // The old backups become a generation only if both open, they differ from the present files,
    // the count kept is not 0, and the newest generation does not hold them already.
    if (ReadIfOpens(DataFileName(config, "MAREAS.BAK"), mareasBackup) &&
        ReadIfOpens(DataFileName(config, "MSCAN.BAK"), mscanBackup) &&
        !(mscanThere && mareasBackup == mareas && mscanBackup == mscan) && KeptGenerations(config) > 0 &&
        !NewestHolds(config, mareasBackup, mscanBackup)) {
        PointNote note;
        // BACKUPS.INF still describes the old backups here, which is why the new note is written
        // only further down. If it does not fit their bytes, a fresh note is made from the bytes
        // and the maker is given as unknown.
        if (!ReadNote(BackupsNoteName(config), note) || !NoteFits(note, mareasBackup, mscanBackup)) {
            note = NoteOf("unknown", mareasBackup, mscanBackup);
            note.madeBy = "unknown";
        }
        KeepGeneration(config, mareasBackup, mscanBackup, note, DataFileName(config, "MAREAS.BAK"),
                       DataFileName(config, "MSCAN.BAK"), true);
    }

    // The pair about to be made: what this run appends is noted as it ends.
    if (!mscanThere) {
        if (IsExistingFile(BackupsNoteName(config))) EraseFile(BackupsNoteName(config));
        return;
    }
    PointNote note = NoteOf(RunHeadline(program), mareas, mscan);
    // With the list still empty the note reads "appended 0" until NoteRunAppended writes it anew.
    note.appendedKnown = true;
    MakeDirectory(RestoreFolder(config));
    WriteNote(config, BackupsNoteName(config), note);
}

void NoteRunAppended(const configrec& config) {
    PointNote note;
    if (!ReadNote(BackupsNoteName(config), note)) return;
    const std::vector<uint8_t> mareas = ReadWholeFile(DataFileName(config, "MAREAS.DAT"));
    const size_t size = sizeof(marearec);
    note.appendedKnown = true;
    note.appended.clear();
    // Starts at the first record that was not whole before the run, since new records are written
    // over a partial one. From 1,000 bytes, 1000 / 380 * 380 is 760, so a file now 1,520 bytes
    // long gives the digests of records 2 and 3. A partial record at the end is left out.
    for (size_t at = note.mareasSize / size * size; at + size <= mareas.size(); at += size)
        note.appended.push_back(RecordDigest(mareas.data() + at));
    WriteNote(config, BackupsNoteName(config), note);
}

int32_t KeepFilesAsGeneration(const configrec& config, const std::string& madeBy) {
    const std::vector<uint8_t> mareas = ReadWholeFile(DataFileName(config, "MAREAS.DAT"));
    const std::vector<uint8_t> mscan = ReadWholeFile(DataFileName(config, "MSCAN.DAT"));
    PointNote note = NoteOf(madeBy, mareas, mscan);
    // None is let go here: the one undo restores from may be the oldest.
    return KeepGeneration(config, mareas, mscan, note, DataFileName(config, "MAREAS.DAT"),
                          DataFileName(config, "MSCAN.DAT"), false);
}

// A missing, unopenable or unreadable KEEP.TXT, or a count above kMostKeptGenerations, gives the
// default. 0 is a valid answer and means that none are kept.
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

// The count should lie from 0 to kMostKeptGenerations, as KeptGenerations reads anything else back
// as the default. It takes effect at once: generations beyond it are erased here, not at the next
// run.
void SetKeptGenerations(const configrec& config, int32_t count) {
    const std::string text = std::to_string(count) + "\r\n";
    MakeDirectory(RestoreFolder(config));
    WriteCopyOf(InFolder(config, "KEEP.TXT"), DataFileName(config, "MAREAS.DAT"),
                std::vector<uint8_t>(text.begin(), text.end()));
    KeepOnly(config, count);
}
