// ZORVA.DAT: the program's own defaults, one record beside the program file (or, where
// the program's directory is not the user's to write, in the user's configuration
// directory).
#pragma once

#include <cstddef>
#include <string>

#include "common/field_table.h"
#include "common/fields.h"
#include "platform/build_profile.h"
#include "platform/files.h"

#pragma pack(push, 1)
template <int P>
struct ImportDefaultsLayout {
    CountedString<5> version;
    CountedString<P> configTgFile;
    CountedString<P> fastEchoCfgFile;
    CountedString<40> readAcs;
    CountedString<40> postAcs;
    CountedString<40> sysopAcs;
    CountedString<40> networkAcs;
    Attr textColor;
    Attr kludgeColor;
    Attr quoteColor;
    Attr tearColor;
    Attr originColor;
    MAreaFlags echoFlags;
    MAreaFlags netFlags;
    uint8_t postingType;        // 1-3
    uint8_t scanType;           // 0-2
    uint8_t signatures;         // 0-2
    uint8_t anonymousType;      // 1-6
    uint8_t anonymousTracking;  // 1-3
    uint8_t defaultAka;         // 1-20, 21 = AKA matching
    CountedString<50> originLine;
    CountedString<8> infoFile;
    le16 maxMessages;
    le16 maxDays;
    uint8_t importAreaTag;  // 1: name new areas after their tag
};
#pragma pack(pop)

using DosImportDefaults = ImportDefaultsLayout<79>;
using Os2ImportDefaults = ImportDefaultsLayout<255>;
template <int P>
inline constexpr Field kImportDefaultsFields[] = {
    ZORVA_FIELD(ImportDefaultsLayout<P>, version, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, configTgFile, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, fastEchoCfgFile, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, readAcs, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, postAcs, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, sysopAcs, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, networkAcs, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, textColor, kAttr),
    ZORVA_FIELD(ImportDefaultsLayout<P>, kludgeColor, kAttr),
    ZORVA_FIELD(ImportDefaultsLayout<P>, quoteColor, kAttr),
    ZORVA_FIELD(ImportDefaultsLayout<P>, tearColor, kAttr),
    ZORVA_FIELD(ImportDefaultsLayout<P>, originColor, kAttr),
    ZORVA_FIELD(ImportDefaultsLayout<P>, echoFlags, kFlags),
    ZORVA_FIELD(ImportDefaultsLayout<P>, netFlags, kFlags),
    ZORVA_FIELD(ImportDefaultsLayout<P>, postingType, kByte),
    ZORVA_FIELD(ImportDefaultsLayout<P>, scanType, kByte),
    ZORVA_FIELD(ImportDefaultsLayout<P>, signatures, kByte),
    ZORVA_FIELD(ImportDefaultsLayout<P>, anonymousType, kByte),
    ZORVA_FIELD(ImportDefaultsLayout<P>, anonymousTracking, kByte),
    ZORVA_FIELD(ImportDefaultsLayout<P>, defaultAka, kByte),
    ZORVA_FIELD(ImportDefaultsLayout<P>, originLine, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, infoFile, kCounted),
    ZORVA_FIELD(ImportDefaultsLayout<P>, maxMessages, kLe16),
    ZORVA_FIELD(ImportDefaultsLayout<P>, maxDays, kLe16),
    ZORVA_FIELD(ImportDefaultsLayout<P>, importAreaTag, kBool),
};
static_assert(sizeof(DosImportDefaults) == 410 && FieldsMatch(kImportDefaultsFields<79>, sizeof(DosImportDefaults)));
static_assert(sizeof(Os2ImportDefaults) == 762 && FieldsMatch(kImportDefaultsFields<255>, sizeof(Os2ImportDefaults)));
#define ZORVA_CHECK_OFFSET(field, dos, os2)                                \
    static_assert(FieldOffset(kImportDefaultsFields<79>, #field) == dos && \
                  FieldOffset(kImportDefaultsFields<255>, #field) == os2)
ZORVA_CHECK_OFFSET(version, 0, 0);
ZORVA_CHECK_OFFSET(configTgFile, 6, 6);
ZORVA_CHECK_OFFSET(fastEchoCfgFile, 86, 262);
ZORVA_CHECK_OFFSET(readAcs, 166, 518);
ZORVA_CHECK_OFFSET(postAcs, 207, 559);
ZORVA_CHECK_OFFSET(sysopAcs, 248, 600);
ZORVA_CHECK_OFFSET(networkAcs, 289, 641);
ZORVA_CHECK_OFFSET(textColor, 330, 682);
ZORVA_CHECK_OFFSET(kludgeColor, 331, 683);
ZORVA_CHECK_OFFSET(quoteColor, 332, 684);
ZORVA_CHECK_OFFSET(tearColor, 333, 685);
ZORVA_CHECK_OFFSET(originColor, 334, 686);
ZORVA_CHECK_OFFSET(echoFlags, 335, 687);
ZORVA_CHECK_OFFSET(netFlags, 337, 689);
ZORVA_CHECK_OFFSET(postingType, 339, 691);
ZORVA_CHECK_OFFSET(scanType, 340, 692);
ZORVA_CHECK_OFFSET(signatures, 341, 693);
ZORVA_CHECK_OFFSET(anonymousType, 342, 694);
ZORVA_CHECK_OFFSET(anonymousTracking, 343, 695);
ZORVA_CHECK_OFFSET(defaultAka, 344, 696);
ZORVA_CHECK_OFFSET(originLine, 345, 697);
ZORVA_CHECK_OFFSET(infoFile, 396, 748);
ZORVA_CHECK_OFFSET(maxMessages, 405, 757);
ZORVA_CHECK_OFFSET(maxDays, 407, 759);
ZORVA_CHECK_OFFSET(importAreaTag, 409, 761);
#undef ZORVA_CHECK_OFFSET

using ImportDefaults = ImportDefaultsLayout<kPathLength>;
static_assert(sizeof(ImportDefaults) == kZorvaDatSize);

// Where ZORVA.DAT is, or is to be made.
enum class DefaultsPlace {
    kNamed,            // the file ZORVA_DEFAULTS names
    kBesideProgram,    // in the program's directory
    kConfigDirectory,  // in the user's configuration directory, under zorva/dos/ or zorva/os2/
};

// ZORVA.DAT as a program holds it: where it lives, the file while it is open, the record.
struct DefaultsFile {
    std::string name;  // host path, never cut
    DefaultsPlace place = DefaultsPlace::kBesideProgram;
    DosFile file;
    ImportDefaults record{};
};

// The environment variable that names ZORVA.DAT for both programs.
inline constexpr const char* kDefaultsVariable = "ZORVA_DEFAULTS";

// Finds ZORVA.DAT, in this order: the file ZORVA_DEFAULTS names (a relative name from
// the current directory); beside the program, when it is there or the program's
// directory may be written; otherwise the user's configuration directory
// ($XDG_CONFIG_HOME/zorva/dos/ZORVA.DAT, or .../os2/, ~/.config by default), where the
// first-run setup makes it.
void LocateDefaults(DefaultsFile& zorvaDat);
// The host path ZORVA.DAT has beside the program, whether it is used or not.
std::string DefaultsBesideProgram();
// Opens the existing file for reading and writing; any failure counts as missing.
bool OpenDefaults(DefaultsFile& zorvaDat);
// The two builds keep records of different sizes, and neither can read the other's. A
// file of exactly the other build's record size is the other build's (only the DOS build
// can tell: the OS/2 build's record is longer than the DOS build's file). Why it is
// refused, or empty for a file of any other size.
std::string OtherBuildDefaultsText(uint64_t bytes);
// Reads record 0 into the record (guarded); the other build's file is refused unread.
void ReadDefaults(DefaultsFile& zorvaDat);
// Positions at record 0, writes the whole record, closes the file.
void SaveDefaults(DefaultsFile& zorvaDat);

// The first-run setup never leaves a ZORVA.DAT without its record behind: it writes the
// record to ZORVA.NEW beside it and moves that into place only once it is on disk.
//
// Makes sure ZORVA.DAT can be created (a read-only file or a directory of that name gives
// error 5), makes the user's configuration directory when that is its place, and makes
// sure ZORVA.NEW can be created, leaving none (an old one is erased).
void CreateDefaults(DefaultsFile& zorvaDat);
// Creates ZORVA.NEW, writes the record as its record 0 and flushes it to the disk (file
// still open).
void WriteFirstDefaults(DefaultsFile& zorvaDat);
// Closes ZORVA.NEW and moves it into place as ZORVA.DAT.
void InstallFirstDefaults(DefaultsFile& zorvaDat);
