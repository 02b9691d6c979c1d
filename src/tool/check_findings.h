// What zorva-tool check finds, file by file: each finding with its severity, its file
// and what to do. check.cpp reads the BBS, asks these for their findings and reports them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foreign/telegard_config.h"
#include "tool/area_source.h"
#include "tool/bbs.h"

namespace check_findings {

enum class Severity { kError, kWarning, kNote };

struct Finding {
    Severity severity;
    std::string file;  // its DOS path
    std::string text;
    std::string action;
};

struct Check {
    std::vector<Finding> findings;
    void Add(Severity s, std::string file, std::string text, std::string action) {
        findings.push_back({s, std::move(file), std::move(text), std::move(action)});
    }
};

// Findings of one kind past this many are counted in one more finding, so that a
// damaged file cannot flood the report.
inline constexpr int kListedPerKind = 20;

// One kind of finding told area by area, up to kListedPerKind of them.
struct Listed {
    int64_t more = 0;
    int listed = 0;
    bool Take() {
        if (listed < kListedPerKind) return ++listed, true;
        ++more;
        return false;
    }
};

// The files as every command reads them (check_findings.cpp). Two host files that one
// DOS name fits are a finding (false): an import refuses both.
bool NoTwins(Check& c, const std::string& dosPath);
// A path longer than DOS opens is a finding of its own (true when there is none).
bool NotTooLong(Check& c, const std::string& dosPath);
// Looks at a file the check reads as every command does (DiagnoseFile): a file that is
// missing, two host files, not a regular file, refused, or shorter than `least` records
// of recordSize bytes is a finding instead (false). A torn tail is for the reader of the
// records to tell.
bool Usable(Check& c, const std::string& dosPath, uint32_t recordSize, uint32_t least, const std::string& record,
            uint32_t& size);
// The nodes NODES.DAT says are active.
void CheckNodes(Check& c, const configrec& config);

// Reads MAREAS.DAT record by record: the area limit, names and QWK numbers used twice,
// missing message base directories, empty AKAs (with NETWORK.DAT), and then what each
// FastEcho group would import, or, with an area list, how Telegard's areas and the
// list's differ (check_mareas.cpp).
void CheckMAreas(Check& c, BbsSettings& bbs, uint32_t bytes, uint32_t R, bool network, const AreaSource& source);

// TGLOCK.1, a run's marker and undo's journal, and what the backups say about them;
// with the data files usable, the restore points too (check_runs.cpp).
void CheckRuns(Check& c, const configrec& config, uint32_t R, bool dataFiles);

}  // namespace check_findings
