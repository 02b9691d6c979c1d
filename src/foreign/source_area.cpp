/*
 * Gives the list readers their shared steps: names for formats and types, address parsing and
 * text, placing a base path, and noting problems. The address parser works through a view that
 * ReadPart and Take shorten from the front as they match, so the order of the calls is the
 * grammar.
 */
#include "foreign/source_area.h"

#include <charconv>

#include "foreign/address_text.h"

const char* SourceFormatName(SourceFormat format) {
    switch (format) {
    case SourceFormat::kMsg: return "*.MSG";
    case SourceFormat::kSquish: return "Squish";
    case SourceFormat::kJam: return "JAM";
    case SourceFormat::kHudson: return "Hudson";
    case SourceFormat::kPassthrough: return "passthrough";
    case SourceFormat::kNone: return "none";
    // Leaves the switch for the return below, which also serves a value outside the enum.
    case SourceFormat::kOther: break;
    }
    return "other";
}

const char* SourceAreaTypeName(SourceAreaType type) {
    switch (type) {
    case SourceAreaType::kEchomail: return "echomail";
    case SourceAreaType::kNetmail: return "netmail";
    case SourceAreaType::kLocal: return "local";
    case SourceAreaType::kOther: break;
    }
    return "other";
}

namespace {

// Reads the decimal number at the start of text; false when there is none or it is
// past 65535.
bool ReadPart(std::string_view& text, uint16_t& value) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    // Five digits at most keep v within 99999, so from_chars cannot overflow and its result needs
    // no check. Leading zeros count too: "000002" is refused.
    if (n == 0 || n > 5) return false;
    unsigned v = 0;
    std::from_chars(text.data(), text.data() + n, v);
    if (v > 65535) return false;
    value = uint16_t(v);
    text.remove_prefix(n);
    return true;
}

bool Take(std::string_view& text, char c) {
    if (text.empty() || text[0] != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

bool ParseFtnAddress(std::string_view text, WantedAddress& address) {
    // Filled apart from the caller's address, which stays untouched when the text is refused.
    WantedAddress a;
    a.given = true;
    if (!ReadPart(text, a.zone) || !Take(text, ':') || !ReadPart(text, a.net) || !Take(text, '/') ||
        !ReadPart(text, a.node))
        return false;
    // Without a dot the point stays 0; a dot with no number after it, as in "2:5020/1.", is
    // refused.
    if (Take(text, '.') && !ReadPart(text, a.point)) return false;
    // Anything but an empty domain is accepted and dropped, which leaves text empty for the final
    // check.
    if (Take(text, '@')) {
        if (text.empty()) return false;
        text = {};
    }
    if (!text.empty()) return false;
    address = a;
    return true;
}

std::string WantedAddressText(const WantedAddress& address) {
    if (!address.given) return std::string();
    // A zone alone has no net or node to show, so it must not reach AddressText.
    if (address.zoneOnly) return "zone " + std::to_string(address.zone);
    return AddressText(address.zone, address.net, address.node, address.point);
}

std::string ListProblemText(const ListProblem& problem) {
    std::string where = problem.file;
    if (problem.line > 0) where += ":" + std::to_string(problem.line);
    return where + ": " + problem.text;
}

void PlaceHostBase(const std::string& hostPath, const HostBasePlacer& place, SourceArea& area) {
    if (hostPath.empty() || hostPath.front() != '/') {
        area.unusable = "its path " + hostPath + " is not a full host path";
        return;
    }
    // The reason that stands unless place writes another, and also when no placer was given.
    std::string why = "lies under no mapped drive";
    area.dosPath = place ? place(hostPath, why) : std::string();
    if (area.dosPath.empty()) area.unusable = "its path " + hostPath + " " + why;
}

void AddListProblem(AreaList& list, ListProblem problem) {
    // With 25 problems, the first 20 are kept and problemsNotKept ends at 5.
    if (list.problems.size() < kListProblemsKept)
        list.problems.push_back(std::move(problem));
    else
        ++list.problemsNotKept;
}
