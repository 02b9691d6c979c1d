/*
 * Turns the text of an area file into an AreaList in one pass. ReadAreasBbs skips a line, records
 * it as a problem, keeps it as the origin or makes it an area, whose first word ReadPathWord turns
 * into format and path. Apart from the list, only whether the origin was read carries over between
 * lines, so their order matters.
 */
#include "foreign/areas_bbs.h"

#include "foreign/list_text.h"

namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The marks in front of the path, then what the rest of the word says.
void ReadPathWord(std::string_view word, const HostBasePlacer& place, SourceArea& area) {
    // Marks may come in any order: "#$C:\MSG\X" stops at k = 2, which gives formatText "#$" and
    // the path "C:\MSG\X".
    bool passthrough = false, squish = false, jam = false;
    size_t k = 0;
    for (; k < word.size(); ++k) {
        if (word[k] == '#')
            passthrough = true;
        else if (word[k] == '$')
            squish = true;
        else if (word[k] == '!')
            jam = true;
        else
            break;
    }
    std::string_view path = word.substr(k);
    area.formatText = std::string(word.substr(0, k));
    if (passthrough || SameWord(path, "P")) {
        // A passthrough area keeps no messages for the BBS; the path it may still name
        // holds only the tosser's own data.
        area.format = SourceFormat::kPassthrough;
        // Without a mark only the word "P" gets here, and it becomes the format text. After a
        // mark, a path from the host's root is dropped, not placed.
        if (k == 0)
            area.formatText = std::string(path);
        else if (path.empty() || path.front() != '/')
            area.dosPath = std::string(path);
        return;
    }
    // dosPath stays empty here: "12" is Hudson board 12, while "$12" goes on as a Squish base with
    // the path "12".
    if (AllDigits(path) && !squish && !jam) {
        area.format = SourceFormat::kHudson;
        area.formatText = std::string(path);
        return;
    }
    // A host path is Telegard's only by its DOS path; a DOS path is taken as written.
    if (!path.empty() && path.front() == '/')
        PlaceHostBase(std::string(path), place, area);
    else
        area.dosPath = std::string(path);
    if (squish && jam)
        area.format = SourceFormat::kOther;
    else if (squish)
        area.format = SourceFormat::kSquish;
    else if (jam)
        area.format = SourceFormat::kJam;
    else
        area.format = SourceFormat::kMsg;
}

}  // namespace

AreaList ReadAreasBbs(std::string_view text, const std::string& fileName, const HostBasePlacer& place) {
    AreaList list;
    bool originRead = false;
    ForEachListLine(text, [&](const ListLine& line) {
        if (line.text.empty() || line.text.front() == ';') return;
        if (HoldsControlCharacter(line.text)) {
            AddListProblem(list, {fileName, line.number, "holds control characters: not a line of text"});
            return;
        }
        // This comes after the control character check, so a damaged line is never taken as the
        // origin.
        if (!originRead) {
            originRead = true;
            list.origin = std::string(line.text);
            list.originLine = line.number;
            return;
        }
        std::vector<std::string_view> words = ListWords(line.text);
        if (words.size() < 2) {
            AddListProblem(
                list, {fileName, line.number, "names no area tag after the path \"" + std::string(words[0]) + "\""});
            return;
        }
        SourceArea area;
        area.tag = std::string(words[1]);
        ReadPathWord(words[0], place, area);
        // A word of marks alone, such as "$", ends here. The area stays in the list, and a reason
        // set earlier is kept.
        if (area.format != SourceFormat::kPassthrough && area.format != SourceFormat::kHudson && area.dosPath.empty() &&
            area.unusable.empty())
            area.unusable = "names no path after its marks";
        area.file = fileName;
        area.line = line.number;
        list.areas.push_back(std::move(area));
    });
    return list;
}
