// Where plan, import and check take their areas from: FASTECHO.CFG as ZORVA.DAT names it,
// or any tosser's list named by --from (AREAS.BBS, a .NA list, a fidoconfig, another
// FASTECHO.CFG), and which of its areas are chosen.
#pragma once

#include <string>
#include <vector>

#include "foreign/area_list_kind.h"
#include "foreign/source_area.h"
#include "import/import_core.h"
#include "import/import_engine.h"
#include "tool/tool.h"

struct AreaSource {
    bool fromList = false;  // --from gave the list
    AreaListKind kind = AreaListKind::kFastEcho;
    std::string name;       // the file as the messages name it
    std::string dosPath;    // its DOS path; empty for a host path under no mapped drive
    std::string kindFound;  // how the kind was found when --from-format was not given
    AreaList list;          // the areas of a list other than FASTECHO.CFG
    std::string failure;    // why the list could not be used, as said on standard error
    // A .NA list's: the DOS directory --base-dir names for its new bases, ending in "\";
    // empty without --base-dir.
    std::string baseDirectory;
    SourceFormat baseFormat = SourceFormat::kNone;  // and the format --base-format names
    // A list other than FASTECHO.CFG: its areas take the place of FASTECHO.CFG's.
    bool IsList() const { return fromList && kind != AreaListKind::kFastEcho; }
};

// Reads ZORVA.DAT and CONFIG.TG, then the areas' source: FASTECHO.CFG (ZORVA.DAT's, or
// --from's with that kind) opened into bbs, or the list read whole and set as
// bbs.areaList. Refuses a list whose DOS name two host files fit. Lines the list cannot
// read go to standard error. Returns kExitOk or the exit code after its message.
ToolExit ReadAreaSource(const AreaSourceOptions& options, BbsSettings& bbs, AreaSource& source);

// --base-dir and --base-format given only for a .NA list; false (and a message) when
// either is given for another source.
bool BaseOptionsFit(const AreaSourceOptions& options, const AreaSource& source);

// GROUP or a --tag given; false (and a message) when neither is.
bool SelectionGiven(const std::string& group, const AreaSourceOptions& options);

// The run's choice from GROUP and the options: a FastEcho group letter, a group of the
// list by name, "all", the tag patterns, and the base a .NA list's areas get. GROUP may
// be empty when tags are given. False (and a message) when the choice does not fit the
// list.
bool ChooseSourceAreas(const std::string& group, const AreaSourceOptions& options, const AreaSource& source,
                       const BbsSettings& bbs, ImportRun& run);

// "A", "all", "RUSSIAN", followed by the tag patterns ("all, tags FN_* R24_*").
std::string SourceSelectionText(const ImportRun& run);

// What plan and import do first: the selection given, the list read and told, the run's
// files refused when two host files fit one, and the areas chosen. kExitOk, or the exit
// code after its message.
ToolExit TakeRunSource(const std::string& group, const AreaSourceOptions& options, BbsSettings& bbs, AreaSource& source,
                       ImportRun& run);

// "reading C:\FE\AREAS.BBS (/srv/bbs/c/FE/AREAS.BBS) as areas-bbs (line 3 begins with
// ...)" on standard error, for a list given by --from.
void TellSource(const AreaSource& source);
