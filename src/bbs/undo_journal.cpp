/*
 * Turns a restore point into the journal's text and that text back into a restore point. The
 * heading names the two files for people, while reading back relies only on the "from" line and
 * the closing line after it. The two names must form a matching pair, so a point never mixes two
 * generations.
 */
#include "bbs/undo_journal.h"

#include <string>
#include <vector>

#include "platform/files.h"

namespace {
// Reading stops after this many bytes, so a closing line that ends beyond them is not found and
// the journal counts as not whole.
constexpr uint32_t kLongestJournal = 4096;
}  // namespace

void WriteUndoJournal(const configrec& config, const RestorePoint& point, const BackupProof& proof) {
    std::string text = "zorva-tool undo: MSCAN.DAT and MAREAS.DAT go back to " + BelowData(config, point.mscanFile) +
                       " and " + BelowData(config, point.mareasFile) + "\r\n";
    text += "MSCAN.DAT first (through MSCAN.$$$), then MAREAS.DAT (through MAREAS.$$$)\r\n";
    text += "removes " + std::to_string(proof.appended.size()) + " areas";
    if (!proof.appended.empty()) text += " (" + AppendedAreasText(proof) + ")";
    // ReadUndoJournal parses this line and the next by their exact text, so a change to either
    // must be made there too.
    text += "\r\nfrom " + BelowData(config, point.mscanFile) + " " + BelowData(config, point.mareasFile) + "\r\n";
    text += "Run zorva-tool undo to finish it.\r\n";
    // Cut off before the rename, it leaves ZORVA.$$$ and no journal: nothing was changed.
    WriteCopyOf(DataFileName(config, kUndoJournal), DataFileName(config, "MAREAS.DAT"),
                std::vector<uint8_t>(text.begin(), text.end()));
}

bool ReadUndoJournal(const configrec& config, RestorePoint& point) {
    DosFile f;
    if (TryOpenFile(f, DataFileName(config, kUndoJournal), 1) != 0) return false;
    std::string text(kLongestJournal, '\0');
    text.resize(ReadBlock(f, text.data(), kLongestJournal));
    CloseFile(f);
    const size_t at = text.find("\r\nfrom ");
    const size_t end = at == std::string::npos ? at : text.find("\r\n", at + 2);
    // The closing line must follow the "from" line directly; being written last, it shows that the
    // text before it is complete.
    if (end == std::string::npos || text.find("\r\nRun zorva-tool undo to finish it.\r\n", end) != end) return false;
    const std::string line = text.substr(at + 7, end - at - 7);
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) return false;
    const std::string mscan = line.substr(0, blank), mareas = line.substr(blank + 1);
    // "RESTORE\00000002.MSC" loses its 8-character folder prefix and "00000002.MSC" is parsed; 0
    // means no generation.
    auto generation = [](const std::string& name, const char* extension) {
        return name.compare(0, 8, "RESTORE\\") == 0 ? GenerationNumber(name.substr(8), extension) : 0;
    };
    // From here on the caller's point is overwritten, even when the names are then refused.
    point = RestorePoint{};
    const int32_t number = generation(mscan, "MSC");
    if (mscan == "MSCAN.BAK" && mareas == "MAREAS.BAK") {
        point.backups = true;
    } else if (number != 0 && generation(mareas, "MAR") == number) {
        point.number = number;
    } else {
        return false;
    }
    point.mscanFile = DataFileName(config, mscan);
    point.mareasFile = DataFileName(config, mareas);
    return true;
}

std::vector<std::string> RunPathsDosMustOpen(const configrec& config) {
    std::vector<std::string> paths = RunFileNames(config);
    paths.push_back(LongestRestorePointPath(config));
    paths.push_back(DataFileName(config, kUndoJournal));
    return paths;
}

bool UnusableRunFile(const configrec& config, std::string& file, std::string& why) {
    const std::string journal = DataFileName(config, kUndoJournal);
    // The journal is checked first, so it is the one reported when a restore file is unusable too.
    if (ThereButNotRegular(journal)) {
        file = journal;
        why = "is not a regular file";
        return true;
    }
    return UnusableRestoreFile(config, file, why);
}
