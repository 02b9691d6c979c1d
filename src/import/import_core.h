// The import core: every decision of an import run, as pure functions over the values
// the run has read. No console, no file, no program-wide value: zorva shows these
// decisions on the screen, zorva-tool prints them, and both append the same records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/defaults_record.h"
#include "bbs/marea.h"
#include "bbs/scan_flags.h"
#include "foreign/network.h"
#include "foreign/source_area.h"

// Free area slots: one per bit of an MSCAN.DAT record, at most kMaxAreas, less the
// areas that exist.
int32_t AreaSlotsLeft(uint32_t mscanRecordSize, uint32_t areaCount);

// A message base's file name as the run looks it up: DOS file names know no case, so
// "localnew" and "LOCALNEW" name one base. A record holds at most 8 bytes of the name:
// they are kept upper-cased in one number, with the length, so that the table of a
// run's 32768 names costs no text of its own.
struct BaseNameKey {
    uint64_t letters = 0;
    uint8_t length = 0;
    bool operator==(const BaseNameKey&) const = default;
};
BaseNameKey KeyOfBaseName(std::string_view fileName);

// The area that already uses a message base file name.
struct NameOwner {
    int32_t index = 0;          // record index in MAREAS.DAT (area number less 1)
    CountedString<8> fileName;  // as that record holds it
    std::string tag;            // the list's tag when appended by this import, else empty
    CountedString<40> msgpath;  // the record's directory and name, to know an area made
    CountedString<40> name;     // from a tag by an earlier import of the same list
};
// The owners of a run's base names, by name: open addressing in a table of slots (a
// power of two, at most half of them used), each the key and its owner's place in
// `owners`, so that a look-up reads one slot where a linked table would chase three
// pointers, 30,000 times a run.
struct BaseNameTable {
    struct Slot {  // a key's two parts and the owner in 16 bytes
        uint64_t letters = 0;
        int32_t owner = -1;  // -1: free
        uint8_t length = 0;
    };
    static_assert(sizeof(Slot) == 16);
    std::vector<Slot> slots;
    std::vector<NameOwner> owners;  // in the order they were noted
};
// Room for `names` names without growing.
void ReserveBaseNames(BaseNameTable& table, size_t names);
// The owner of the name, or null.
const NameOwner* FindBaseName(const BaseNameTable& table, const BaseNameKey& key);
// Notes the owner of a name; a name noted before keeps its first owner.
void NoteBaseName(BaseNameTable& table, const BaseNameKey& key, NameOwner owner);

// The values of one import run, owned by the run sequence and passed down.
struct ImportRun {
    // The choice at the group screen (or on zorva-tool's command line).
    uint8_t chosenGroup = 0;  // 0-31
    bool importAll = false;
    // zorva-tool's choice over a list of any tosser: a group by its name in the list
    // (in place of chosenGroup's label; letter case aside), and tag patterns (DOS
    // wildcards): when any is given, only the areas whose tag matches one are taken.
    std::string chosenGroupName;
    std::vector<std::string> tagPatterns;
    // Where an area whose list names no message base gets one: its base name made from
    // its tag in this directory (ending in "\"), in this format.
    std::string baseDirectory;
    SourceFormat baseFormat = SourceFormat::kNone;
    // The defaults the records are built from: the run's own copy, so that "Import All"
    // giving every area the AKA of its zone never reaches ZORVA.DAT.
    ImportDefaults defaults{};
    uint32_t mscanRecordSize = 0;

    // MAREAS.DAT, read once: its records as they were, extended by every append.
    int32_t existingAreas = 0;
    int32_t highQwkIndex = 0;
    marearec builtOver{};     // the file's last record, then each record appended
    BaseNameTable fileNames;  // by base name, letter case aside

    int32_t firstNewArea = 0;
    int32_t lastNewArea = -1;
    int32_t remainingAreas = 0;
    std::vector<uint8_t> scanTemplate;  // mscanRecordSize bytes

    double startTime = 0;
    double endTime = 0;
    std::string lockFile;  // semaphorepath + "TGLOCK.1" once created
};

// Takes record index of MAREAS.DAT as read: its base file name, its QWK number (the
// highest starts from the first record's, so that all-negative numbers still give the
// highest of them), and the record new ones are built over.
void NoteExistingArea(ImportRun& run, int32_t index, const marearec& record);
// The same for count records read together, from index first on.
void NoteExistingAreas(ImportRun& run, int32_t first, const marearec* records, size_t count);

// Ready for the walk over FastEcho's areas: the first new area, the free slots, an
// empty scan template, and AKA matching on the run's copy of the defaults for "Import All".
void BeginImport(ImportRun& run);

// What becomes of one area of the list.
enum class AreaOutcome { kNotTaken, kImport, kDuplicate, kPathTooLong, kLimit, kDeviceName };
// Why the run does not take an area: another group, a tag no pattern matches, a message
// base format Telegard cannot read (JAM and Squish it can), an area that is neither
// echomail nor netmail, an area the list could not place (SourceArea::unusable).
enum class NotTaken { kTaken, kGroup, kTag, kFormat, kAreaType, kUnusable };

struct AreaDecision {
    AreaOutcome outcome = AreaOutcome::kNotTaken;
    std::string tag;
    SourceArea area;  // as decided over (with the base made for an area that had none)
    NotTaken notTaken = NotTaken::kTaken;
    // kImport: the record's index and the whole record appended there.
    int32_t index = -1;
    marearec record{};
    // kDuplicate: the area that has the file name.
    NameOwner duplicateOf;
    // kPathTooLong: the length of the directory.
    size_t directoryLength = 0;
    // kDeviceName: the message base name, or the name of its directory (then
    // inDirectory), that DOS takes for a device.
    std::string baseName;
    bool inDirectory = false;
};

// Why the run does not take the area; kTaken when it does.
NotTaken NotTakenReason(const ImportRun& run, const SourceArea& area);

// Decides one area of the list, in the order the import makes its checks: taken
// (group, tags, format, type, placed), the area limit, a base name DOS takes for a
// device, a file name used already (letter case aside), a directory that msgpath
// cannot hold. An import updates the run: the
// record built over the last one with the next QWK number, its name noted, a slot used,
// its scan bit in the template. The AKA comes from the address the area wants
// (MatchAkaFor) when the defaults say "AKA matching". created is the record's time stamp.
AreaDecision DecideArea(ImportRun& run, SourceArea area, const networkrec& network, int32_t created);

// The scan bits of the areas the run has appended, as MSCAN.DAT's update gives them:
// a view of the run's template.
NewAreaScan NewAreaScanOf(const ImportRun& run);
