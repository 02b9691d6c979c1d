/*
 * Turns the state of one data file into findings that carry a severity, a path and an action. The
 * file tests return true when the caller may go on; on false they have added the finding
 * themselves, so the caller has nothing left to report. Usable puts the length test before the
 * diagnosis, and CheckNodes is the one place here that reads records, through a DosFile it opens
 * and closes itself.
 */
#include "tool/check_findings.h"

#include "common/cp437.h"
#include "common/number_text.h"
#include "platform/dos_namespace.h"
#include "platform/files.h"
#include "tool/bbs.h"

namespace check_findings {

bool NoTwins(Check& c, const std::string& dosPath) {
    const std::string twins = TwinsText(dosPath);
    if (twins.empty()) return true;
    c.Add(Severity::kError, dosPath, twins, "rename or remove the one Telegard does not use");
    return false;
}

bool NotTooLong(Check& c, const std::string& dosPath) {
    std::string problem = DosPathLengthProblem(dosPath);
    if (problem.empty()) return true;
    // The finding's file is the path: its text begins with the length.
    if (problem.starts_with(dosPath + " ")) problem.erase(0, dosPath.size() + 1);
    c.Add(Severity::kError, dosPath, problem + ": DOS cannot open it, and an import refuses to begin",
          "give Telegard's data directory a shorter path (datapath in CONFIG.TG)");
    return false;
}

bool Usable(Check& c, const std::string& dosPath, uint32_t recordSize, uint32_t least, const std::string& record,
            uint32_t& size) {
    if (!NotTooLong(c, dosPath)) return false;
    const FileDiagnosis d = DiagnoseFile(dosPath, recordSize, least, record);
    // Set before the state is judged, so the caller has the size on false too; a path that is too
    // long returns earlier and leaves the caller's value untouched.
    size = uint32_t(d.size);
    switch (d.state) {
    case FileState::kWhole:
    case FileState::kTorn: return true;
    case FileState::kTwins:
        c.Add(Severity::kError, dosPath, d.text, "rename or remove the one Telegard does not use");
        break;
    case FileState::kMissing: {
        const std::string host = HostPathOf(dosPath);
        c.Add(Severity::kError, dosPath,
              "not found (" +
                  (host.empty() ? std::string("no host path under the drive map") : "host path tried: " + host) + ")",
              "check datapath in CONFIG.TG and ZORVA_DRIVES");
        break;
    }
    case FileState::kNotRegular:
    case FileState::kRefused:
        // The action hangs on the words "4 GiB" in the diagnosis text, so rewording that text
        // would silently give such a file the other advice.
        c.Add(Severity::kError, dosPath, Utf8OfCp437(d.text),
              d.text.find("4 GiB") != std::string::npos
                  ? "a file of 4 GiB or more is past what DOS can reach: restore it from a backup"
                  : "an import stops on this file: make it a regular file Zorva may read and write");
        break;
    case FileState::kEmpty:
    case FileState::kShort:
        c.Add(Severity::kError, dosPath, d.text,
              "restore the file from a backup, or write it anew with Telegard's configuration");
        break;
    }
    return false;
}

void CheckNodes(Check& c, const configrec& config) {
    const std::string file = DataFileName(config, "NODES.DAT");
    DosFile nodes;
    OpenFile(nodes, file, sizeof(noderec));
    const uint32_t count = FileSize(nodes);
    Listed active;
    noderec node;
    for (uint32_t k = 0; k < count; ++k) {
        ReadRecord(nodes, &node);
        // Take comes second so that inactive nodes use up no place in the list. With 23 active
        // nodes, 20 get a note each and the 3 left in active.more share one after the loop.
        if (node.status > 1 && active.Take())
            c.Add(Severity::kNote, file, "node " + std::to_string(k + 1) + " is active",
                  "imports and undo wait until every node is clear");
    }
    CloseFile(nodes);
    if (active.more != 0)
        c.Add(Severity::kNote, file, Plural(active.more, "more node is", "more nodes are") + " active",
              "imports and undo wait until every node is clear");
}

}  // namespace check_findings
