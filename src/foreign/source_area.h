// The area a tosser's list names, in one form whatever the list: what the import core
// decides over. Each reader of a list (FASTECHO.CFG, AREAS.BBS, .NA, fidoconfig) fills
// it with what its list says and leaves the rest at "not given".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class SourceFormat { kMsg, kSquish, kJam, kHudson, kPassthrough, kNone, kOther };
enum class SourceAreaType { kEchomail, kNetmail, kLocal, kOther };

// "Squish", "JAM", "*.MSG", "Hudson", "passthrough", "none", "other".
const char* SourceFormatName(SourceFormat format);
// "echomail", "netmail", "local", "other".
const char* SourceAreaTypeName(SourceAreaType type);

// The network address an area wants to send with. A list that knows only the zone
// (FASTECHO.CFG's address table as read) gives zoneOnly.
struct WantedAddress {
    bool given = false;
    bool zoneOnly = false;
    uint16_t zone = 0, net = 0, node = 0, point = 0;
};
// "2:5020/1", "2:5020/1.4", "2:5020/1@fidonet" (the domain is not kept); false when
// the text is no such address or a number is past 65535.
bool ParseFtnAddress(std::string_view text, WantedAddress& address);
// "2:5020/1" or "2:5020/1.4"; "zone 2" for a zone alone; empty when not given.
std::string WantedAddressText(const WantedAddress& address);

struct SourceArea {
    std::string tag;
    std::string description;  // empty when the list gives none
    // The message base: directory and base name as a DOS path, empty when the list
    // gives none (.NA lists; passthrough areas).
    std::string dosPath;
    SourceFormat format = SourceFormat::kNone;
    std::string formatText;  // the list's own word or code for the format, for messages
    SourceAreaType type = SourceAreaType::kEchomail;
    std::string typeText;  // the list's own word or code for the type, when it has one
    std::string group;     // empty when the list has no groups
    int groupNumber = -1;  // FASTECHO.CFG's group number (0-255) as well
    WantedAddress address;
    // Why the area cannot be imported although the list names it (a host path under no
    // mapped drive, for one); empty when nothing stands in the way.
    std::string unusable;
    // Where the list names it: file and line (1 for the first), for messages.
    std::string file;
    int line = 0;
};

// A line of a list that could not be read, and why.
struct ListProblem {
    std::string file;
    int line = 0;  // 0: the file as a whole
    std::string text;
};

struct AreaList {
    std::vector<SourceArea> areas;  // in the order the list names them
    // The first lines that could not be read (a screenful), and how many more there were:
    // a damaged list of millions of lines costs no memory for each.
    std::vector<ListProblem> problems;
    size_t problemsNotKept = 0;
    // AREAS.BBS: the origin line (system name "!" sysop), and the line it stands on.
    std::string origin;
    int originLine = 0;
};

// The DOS path of a message base's absolute host path, as Telegard reaches it through
// the drive map; empty, with why ("lies under no mapped drive", ...), when it cannot.
using HostBasePlacer = std::function<std::string(const std::string& hostPath, std::string& why)>;

// A base path a list names on the host ("/srv/fido/msg/linux"): area.dosPath set to
// its DOS path, or area.unusable to why there is none (a relative path among them).
void PlaceHostBase(const std::string& hostPath, const HostBasePlacer& place, SourceArea& area);

inline constexpr size_t kListProblemsKept = 20;
// Notes a line that could not be read: kept while fewer than kListProblemsKept are, else
// counted.
void AddListProblem(AreaList& list, ListProblem problem);
// Every line that could not be read, kept or counted.
inline size_t ListProblemCount(const AreaList& list) { return list.problems.size() + list.problemsNotKept; }

// "FILE:LINE: text" (or "FILE: text" for the file as a whole).
std::string ListProblemText(const ListProblem& problem);
