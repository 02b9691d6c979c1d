/*
 * Turns a run's marker into text and back, writes and erases the marker file, and judges from it
 * and the backups what an earlier run left behind. A marker goes from MarkerOfNow through
 * RunMarkerText into CreateRunMarker, and comes back through ParseRunMarker in CheckEarlierRun.
 * The layout is held twice, in the writer's format string and in the parser's word positions, so
 * the two must change together.
 */
#include "bbs/run_marker.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <vector>

#include "bbs/safety_steps.h"
#include "common/version.h"
#include "foreign/telegard_config.h"
#include "platform/build_profile.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

constexpr uint32_t kCompareBlock = 65536;
constexpr uint32_t kLongestMarker = 1024;  // far more than two lines take

uint32_t SizeOf(const configrec& config, const char* name) {
    DosFile f;
    // Record size 1 makes FileSize count bytes.
    OpenFile(f, DataFileName(config, name), 1);
    uint32_t size = FileSize(f);
    CloseFile(f);
    return size;
}

// The words of a text, split at blanks and line ends.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // A run of separators adds no empty word, so CR LF is one break and both lines end up
            // in one list.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // A text that ends without a separator still holds its last word here.
    if (!word.empty()) words.push_back(word);
    return words;
}

bool ReadNumber(const std::string& word, uint64_t& value) {
    const char* end = word.data() + word.size();
    auto [at, error] = std::from_chars(word.data(), end, value);
    // The whole word must be digits: "12x" stops before the end and is refused, though value is
    // already 12 by then. A sign or a number beyond 64 bits fails too.
    return !word.empty() && error == std::errc() && at == end;
}

bool ReadSize(const std::string& word, uint32_t& value) {
    uint64_t v;
    // Read in 64 bits first, so that 4294967296 is refused instead of wrapping to 0.
    if (!ReadNumber(word, v) || v > UINT32_MAX) return false;
    value = uint32_t(v);
    return true;
}

}  // namespace

std::string RunMarkerFileName(const configrec& config) { return DataFileName(config, "ZORVA.RUN"); }

std::vector<std::string> RunFileNames(const configrec& config) {
    std::vector<std::string> files;
    for (const char* name : {"NETWORK.DAT", "MAREAS.DAT", "MSCAN.DAT", "MAREAS.BAK", "MSCAN.BAK", "NODES.DAT"})
        files.push_back(DataFileName(config, name));
    files.push_back(RunMarkerFileName(config));
    files.push_back(LockFileName(config));
    return files;
}

std::string RunMarkerText(const RunMarker& m) {
    // snprintf cuts the text at 255 characters. A blank inside program, version or build would
    // shift the words that ParseRunMarker counts.
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s %s %s %04u-%02u-%02u %02u:%02u:%02u process %ld\r\n"
                  "MAREAS.DAT %u MSCAN.DAT %u mscanrecsize %u\r\n",
                  m.program.c_str(), m.version.c_str(), m.build.c_str(), unsigned(m.began.year),
                  unsigned(m.began.month), unsigned(m.began.day), unsigned(m.began.hour), unsigned(m.began.minute),
                  unsigned(m.began.second), m.process, unsigned(m.mareasSize), unsigned(m.mscanSize),
                  unsigned(m.mscanRecordSize));
    return text;
}

bool ParseRunMarker(std::string_view text, RunMarker& m) {
    // zorva 1.02 DOS 2024-05-06 14:03:22 process 4711 / MAREAS.DAT 1900 MSCAN.DAT 4608 mscanrecsize 128
    std::vector<std::string> w = Words(text);
    if (w.size() != 13 || w[5] != "process" || w[7] != "MAREAS.DAT" || w[9] != "MSCAN.DAT" || w[11] != "mscanrecsize")
        return false;
    // Filled aside, so that m stays untouched when a later word is refused.
    RunMarker parsed;
    parsed.program = w[0];
    parsed.version = w[1];
    parsed.build = w[2];
    unsigned year, month, day, hour, minute, second;
    char tail;
    // The %c catches anything after the day: "2024-05-06" converts 3 fields, "2024-05-06x"
    // converts 4 and is refused.
    if (std::sscanf(w[3].c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &tail) != 3) return false;
    if (std::sscanf(w[4].c_str(), "%2u:%2u:%2u%c", &hour, &minute, &second, &tail) != 3) return false;
    parsed.began = DateTime{
        uint16_t(year), uint16_t(month), uint16_t(day), uint16_t(hour), uint16_t(minute), uint16_t(second), 0, 0};
    uint64_t process;
    // long may be 32 bits wide, so the limit is checked before the cast.
    if (!ReadNumber(w[6], process) || process > uint64_t(LONG_MAX)) return false;
    parsed.process = long(process);
    if (!ReadSize(w[8], parsed.mareasSize) || !ReadSize(w[10], parsed.mscanSize) ||
        !ReadSize(w[12], parsed.mscanRecordSize))
        return false;
    m = parsed;
    return true;
}

namespace {

// Leaves the three sizes at 0 and opens no file, which is enough for RunHeadline.
RunMarker MarkerOfNow(const std::string& program) {
    RunMarker m;
    m.program = program;
    m.version = kZorvaVersion;
    m.build = kOs2Build ? "OS/2" : "DOS";
    m.began = ReadClock();
    m.process = ProcessId();
    return m;
}

}  // namespace

std::string RunHeadline(const std::string& program) {
    const std::string text = RunMarkerText(MarkerOfNow(program));
    return text.substr(0, text.find("\r\n"));
}

RunMarker MarkerOfThisRun(const configrec& config, const std::string& program, uint32_t mscanRecordSize) {
    RunMarker m = MarkerOfNow(program);
    // Sizes are those at the moment of the call, so it has to come before the first change to
    // either file.
    m.mareasSize = SizeOf(config, "MAREAS.DAT");
    m.mscanSize = SizeOf(config, "MSCAN.DAT");
    m.mscanRecordSize = mscanRecordSize;
    return m;
}

void CreateRunMarker(const configrec& config, const RunMarker& marker) {
    const std::string text = RunMarkerText(marker);
    DosFile f;
    CreateFile(f, RunMarkerFileName(config), 1);
    WriteBlock(f, text.data(), uint32_t(text.size()));
    // On the disk before MAREAS.DAT changes, so that no cut-off run can go unseen.
    FlushFile(f);
    CloseFile(f);
}

void EraseRunMarker(const configrec& config) { EraseFile(RunMarkerFileName(config)); }

bool FilesHoldSameBytes(const std::string& dosPathA, const std::string& dosPathB) {
    DosFile a, b;
    if (!OpenIfThere(a, dosPathA, 1)) return false;
    if (!OpenIfThere(b, dosPathB, 1)) {
        CloseFile(a);
        return false;
    }
    // Static, so the two 64 KB buffers are shared by all calls, and calls must not overlap.
    static std::vector<uint8_t> blockA(kCompareBlock), blockB(kCompareBlock);
    bool same = true;
    for (;;) {
        uint32_t gotA = ReadBlock(a, blockA.data(), kCompareBlock);
        uint32_t gotB = ReadBlock(b, blockB.data(), kCompareBlock);
        // Lengths are compared before bytes: 70000 against 70001 bytes match in the first block,
        // then differ as 4464 against 4465. Bytes past gotA are left from an earlier read and are
        // not looked at.
        if (gotA != gotB || !std::equal(blockA.begin(), blockA.begin() + gotA, blockB.begin())) {
            same = false;
            break;
        }
        // gotB is 0 here as well, so both files ended together; two empty files count as the same.
        if (gotA == 0) break;
    }
    CloseFile(a);
    CloseFile(b);
    return same;
}

EarlierRunCheck CheckEarlierRun(const configrec& config) {
    EarlierRunCheck check;
    const std::string name = RunMarkerFileName(config);
    if (!IsExistingFile(name)) return check;

    DosFile f;
    // A marker that can't be opened or parsed only leaves markerRead false; the comparisons below
    // still decide.
    if (TryOpenFile(f, name, 1) == 0) {
        std::string text(kLongestMarker, '\0');
        // Shortened to the bytes read, or the zero padding would join the last word and spoil the
        // parse.
        text.resize(ReadBlock(f, text.data(), kLongestMarker));
        CloseFile(f);
        check.markerRead = ParseRunMarker(text, check.marker);
    }
    check.mareasAsBackup = FilesHoldSameBytes(DataFileName(config, "MAREAS.DAT"), DataFileName(config, "MAREAS.BAK"));
    check.mscanAsBackup = FilesHoldSameBytes(DataFileName(config, "MSCAN.DAT"), DataFileName(config, "MSCAN.BAK"));
    // Both pairs must match, because RunsStateOf lets an import go on after kChangedNothing.
    check.found = check.mareasAsBackup && check.mscanAsBackup ? EarlierRun::kChangedNothing : EarlierRun::kCutOff;
    return check;
}
