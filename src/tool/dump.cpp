// zorva-tool dump: one of the BBS's files as JSON, every record shown from its field
// table. The file is read whole from its host path and never written.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>

#include "common/calendar.h"
#include "common/letters.h"
#include "defaults/defaults_record.h"
#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "import/marea.h"
#include "import/scan_flags.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "platform/terminal.h"
#include "tool/bbs.h"
#include "tool/field_json.h"
#include "tool/tool.h"

namespace {

using Bytes = std::vector<uint8_t>;


// The --type words and the file names that tell a type, in any letter case.
const std::vector<std::string> kTypes = {"fastecho", "config", "network", "nodes", "mareas", "mscan", "zorva"};
struct NamedType {
    const char* fileName;
    const char* type;
};
constexpr NamedType kTypeOfName[] = {
    {"FASTECHO.CFG", "fastecho"}, {"CONFIG.TG", "config"},  {"NETWORK.DAT", "network"},
    {"NODES.DAT", "nodes"},       {"MAREAS.DAT", "mareas"}, {"MAREAS.BAK", "mareas"},
    {"MSCAN.DAT", "mscan"},       {"MSCAN.BAK", "mscan"},   {"ZORVA.DAT", "zorva"},
};

std::string TypeOfName(const std::string& path) {
    size_t cut = path.find_last_of('/');
    std::string name = UpperCaseText(cut == std::string::npos ? path : path.substr(cut + 1));
    for (const NamedType& t : kTypeOfName)
        if (name == t.fileName) return t.type;
    return "";
}

// The record at offset; bytes past the end of the file read as zero.
template <class Record>
Record RecordAt(const Bytes& bytes, uint64_t offset, size_t width = sizeof(Record)) {
    Record r;
    std::memset(&r, 0, sizeof r);
    if (offset < bytes.size())
        std::memcpy(&r, bytes.data() + offset, std::min<uint64_t>({width, sizeof r, bytes.size() - offset}));
    return r;
}

// Adds the fields of a record to an object that already holds its own keys first.
void Merge(Json& into, const Json& fields) {
    for (const auto& [key, value] : fields.items()) into[key] = value;
}

// The group's letter or digit as the group screen shows it; null past group 31.
Json GroupLabelJson(int group) {
    return group < 32 ? Json(std::string(1, GroupLabel(group))) : Json(nullptr);
}

// "2:250/17", "2:250/17.4".
std::string AddressText(const Json& aka) {
    std::string text = std::to_string(int(aka["zone"])) + ":" + std::to_string(int(aka["net"])) + "/" +
                       std::to_string(int(aka["node"]));
    if (int(aka["point"]) != 0) text += "." + std::to_string(int(aka["point"]));
    return text;
}

// A `created` stamp as "YYYY-MM-DD HH:MM:SS", in the calendar the stamp is made in.
// Null before 1970.
Json StampText(int32_t seconds) {
    if (seconds < 0) return nullptr;
    const StampDate d = DateOfStamp(seconds);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return std::string(text);
}

// The set bits of a scan record as ranges: "0-5,9"; bit k is the area of MAREAS.DAT
// record k.
std::string BitRanges(const uint8_t* bits, size_t bytes, int& count) {
    std::string text;
    count = 0;
    size_t total = bytes * 8;
    for (size_t k = 0; k < total;) {
        if (!TestScanBit(bits, int32_t(k))) {
            ++k;
            continue;
        }
        size_t first = k;
        while (k < total && TestScanBit(bits, int32_t(k))) ++k;
        count += int(k - first);
        if (!text.empty()) text += ",";
        text += std::to_string(first);
        if (k - 1 > first) text += "-" + std::to_string(k - 1);
    }
    return text;
}

// Reads the whole host file; 0, or the exit code after its message.
int ReadHostFile(const std::string& path, Bytes& bytes) {
    int fd = SysOpen(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ToolMessage(path + ": " + std::strerror(-fd));
        return kExitNoInput;
    }
    HostStatus status;
    int failed = SysStatus(fd, status);
    if (failed == 0 && status.isDirectory) failed = -EISDIR;
    if (failed == 0) {
        bytes.resize(size_t(status.size));
        int64_t got = SysRead(fd, bytes.data(), bytes.size());
        if (got < 0) {
            SysClose(fd);
            ToolMessage("cannot read " + path + ": " + std::strerror(int(-got)));
            return kExitIoError;
        }
        bytes.resize(size_t(got));
    }
    SysClose(fd);
    if (failed != 0) {
        ToolMessage(path + ": " + std::strerror(-failed));
        return kExitNoInput;
    }
    return kExitOk;
}

int Refuse(const std::string& path, const std::string& reason) {
    ToolMessage(path + ": " + reason);
    return kExitDataError;
}

void Warn(const std::string& path, const std::string& text) { ToolMessage(path + ": " + text); }

std::string ByteCount(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// "8611 bytes, shorter than the CONFIG.TG record of 8612 bytes".
std::string ShorterThan(uint64_t size, const char* what, size_t need) {
    return ByteCount(size) + ", shorter than the " + what + " of " + ByteCount(need);
}

std::string NotZorvaDat(uint64_t size) {
    return ByteCount(size) + ", not a ZORVA.DAT of the DOS build (410 bytes) or the OS/2 build (762 bytes)";
}

int DumpFastEcho(const std::string& path, const Bytes& b, Json& out) {
    if (b.size() < sizeof(FastEchoConfig))
        return Refuse(path, ShorterThan(b.size(), "FastEcho header", sizeof(FastEchoConfig)));
    FastEchoConfig head = RecordAt<FastEchoConfig>(b, 0);
    out["header"] = FieldsJson(kFastEchoConfigFields, &head);

    // The extension area walked as the import walks it: a group-name or address block
    // ends behind its last record, any other block after BlockSize bytes, and the walk
    // stops once both are found, at the area's end or the file's.
    Json blocks = Json::array(), groups = nullptr, addresses = nullptr;
    uint64_t at = sizeof(FastEchoConfig), end = sizeof(FastEchoConfig) + uint64_t(head.ExtensionSize.get());
    while ((groups.is_null() || addresses.is_null()) && at < end && at + sizeof(ExtensionHeader) <= b.size()) {
        ExtensionHeader h = RecordAt<ExtensionHeader>(b, at);
        Json block = {{"offset", at}};
        Merge(block, FieldsJson(kExtensionHeaderFields, &h));
        blocks.push_back(block);
        at += sizeof h;
        if (h.BlockType.get() == 12) {
            groups = Json::array();
            for (int k = 0; k < head.GroupCount; ++k, at += sizeof(GroupName)) {
                GroupName g = RecordAt<GroupName>(b, at);
                Json entry = {{"Group", k}, {"GroupLabel", GroupLabelJson(k)}};
                Merge(entry, FieldsJson(kGroupNameFields, &g));
                entry["defined"] = g.Name[0] != 0;
                groups.push_back(entry);
            }
        } else if (h.BlockType.get() == 7) {
            addresses = Json::array();
            for (int k = 0; k < head.AddressCount; ++k, at += sizeof(FastEchoAddress)) {
                FastEchoAddress a = RecordAt<FastEchoAddress>(b, at);
                Json entry = {{"AddressIndex", k}};
                Merge(entry, FieldsJson(kFastEchoAddressFields, &a));
                addresses.push_back(entry);
            }
        } else {
            at += h.BlockSize.get();
        }
    }
    out["extensionBlocks"] = blocks;
    out["groups"] = groups;
    out["addresses"] = addresses;

    // 32-bit arithmetic, as the import places the area records.
    uint32_t start = uint32_t(sizeof(FastEchoConfig)) + head.ExtensionSize.get() +
                     uint32_t(head.NodeCount.get()) * head.NodeRecSize.get();
    int count = head.AreaCount.gets() > 0 ? head.AreaCount.gets() : 0;
    uint32_t recSize = head.AreaRecSize.get();
    out["areaRecordsOffset"] = start;
    Json areas = Json::array();
    int k = 0;
    for (; k < count; ++k) {
        uint64_t offset = uint64_t(start) + uint64_t(k) * recSize;
        if (offset + recSize > b.size()) break;
        FastEchoArea a = RecordAt<FastEchoArea>(b, offset, recSize);
        Json entry = FieldsJson(kFastEchoAreaFields, &a);
        entry["GroupLabel"] = GroupLabelJson(a.Group);
        entry["AreaType"] = a.TypeAndFormat >> 4;
        entry["MsgBaseFormat"] = a.TypeAndFormat & 0x0F;
        areas.push_back(entry);
    }
    out["areas"] = areas;
    if (k < count) {
        out["areasMissing"] = count - k;
        Warn(path, "the file ends after " + std::to_string(k) + " of " + std::to_string(count) + " area records");
    }
    return kExitOk;
}

int DumpConfig(const std::string& path, const Bytes& b, Json& out) {
    if (b.size() < sizeof(configrec))
        return Refuse(path, ShorterThan(b.size(), "CONFIG.TG record", sizeof(configrec)));
    configrec c = RecordAt<configrec>(b, 0);
    out["configrec"] = FieldsJson(kConfigRecFields, &c);
    out["areaLimit"] = 8 * c.mscanrecsize.get();
    return kExitOk;
}

int DumpNetwork(const std::string& path, const Bytes& b, Json& out) {
    if (b.size() < sizeof(networkrec))
        return Refuse(path, ShorterThan(b.size(), "NETWORK.DAT record", sizeof(networkrec)));
    networkrec n = RecordAt<networkrec>(b, 0);
    Json rec = FieldsJson(kNetworkRecFields, &n);
    int number = 1;
    for (Json& aka : rec["aka"]) {
        aka["number"] = number++;
        aka["text"] = AddressText(aka);
    }
    out["networkrec"] = rec;
    return kExitOk;
}

int DumpNodes(const Bytes& b, Json& out) {
    Json nodes = Json::array();
    size_t count = b.size() / sizeof(noderec);
    for (size_t k = 0; k < count; ++k) {
        noderec n = RecordAt<noderec>(b, k * sizeof(noderec));
        Json entry = {{"node", k + 1}};
        Merge(entry, FieldsJson(kNodeRecFields, &n));
        entry["active"] = n.status > 1;
        nodes.push_back(entry);
    }
    out["nodes"] = nodes;
    if (size_t rest = b.size() % sizeof(noderec)) {
        out["trailingBytes"] = rest;  // not a node: the node check leaves them too
    }
    return kExitOk;
}

// A last record cut short: where it starts and how much of it is there.
void ReportTorn(const std::string& path, Json& out, size_t count, size_t recSize, size_t rest) {
    out["tornRecord"] = {{"record", count}, {"offset", count * recSize}, {"bytes", rest}};
    Warn(path, "the last record is torn: " + std::to_string(rest) + " of " + ByteCount(recSize) + " at offset " +
                   std::to_string(count * recSize));
}

int DumpMAreas(const std::string& path, const Bytes& b, Json& out) {
    Json areas = Json::array();
    size_t count = b.size() / sizeof(marearec);
    for (size_t k = 0; k < count; ++k) {
        marearec m = RecordAt<marearec>(b, k * sizeof(marearec));
        Json entry = {{"record", k}, {"areaNumber", k + 1}};
        Merge(entry, FieldsJson(kMAreaRecFields, &m));
        entry["createdText"] = StampText(m.created.gets());
        areas.push_back(entry);
    }
    out["records"] = count;
    out["areas"] = areas;
    if (size_t rest = b.size() % sizeof(marearec)) ReportTorn(path, out, count, sizeof(marearec), rest);
    return kExitOk;
}

// The record size of MSCAN.DAT from the CONFIG.TG that ZORVA.DAT names, both found as
// the import finds them (ZORVA.DAT by its host path, CONFIG.TG through the drive map); 0 with a message and the exit
// code in `code` when that cannot be done.
int MScanRecSizeFromConfig(Json& from, int& code) {
    // --defaults is a path on this system, as for every command.
    std::string zorvaDat;
    if (toolOptions.defaultsFile.empty()) {
        LocateDefaults();
        zorvaDat = defaultsFileName;
    } else {
        std::string host = SysRealPath(toolOptions.defaultsFile);
        zorvaDat = host.empty() ? toolOptions.defaultsFile : host;
    }
    const std::string hint = "; give --mscanrecsize N, or --defaults FILE";
    DosFile f;
    // ZORVA.DAT lives beside the program, which need not be under any drive.
    if (int error = TryOpenHostFile(f, zorvaDat, 1)) {
        ToolMessage("cannot open ZORVA.DAT " + zorvaDat + ": " + DosErrorText(error) + hint);
        code = kExitNoInput;
        return 0;
    }
    uint32_t size = FileSize(f);
    if (size != sizeof(DosImportDefaults) && size != sizeof(Os2ImportDefaults)) {
        CloseFile(f);
        code = Refuse(zorvaDat, NotZorvaDat(size));
        return 0;
    }
    Bytes record(size);
    ReadBlock(f, record.data(), size);
    CloseFile(f);
    std::string configTg = size == sizeof(DosImportDefaults)
                               ? RecordAt<DosImportDefaults>(record, 0).configTgFile.str()
                               : RecordAt<Os2ImportDefaults>(record, 0).configTgFile.str();
    from = {{"recordSizeFrom", "CONFIG.TG"}, {"zorvaDat", zorvaDat}, {"configTgFile", Utf8OfCp437(configTg)}};

    if (int error = TryOpenFile(f, configTg, 1)) {
        ToolMessage("cannot open CONFIG.TG " + NamedFile(configTg) + " (named by " + zorvaDat +
                    "): " + DosErrorText(error) + hint);
        code = kExitNoInput;
        return 0;
    }
    Bytes config(sizeof(configrec));
    uint32_t got = ReadBlock(f, config.data(), uint32_t(config.size()));
    CloseFile(f);
    if (got < sizeof(configrec)) {
        code = Refuse(NamedFile(configTg), ShorterThan(got, "CONFIG.TG record", sizeof(configrec)));
        return 0;
    }
    int recSize = RecordAt<configrec>(config, 0).mscanrecsize.get();
    if (recSize == 0) code = Refuse(NamedFile(configTg), "mscanrecsize is 0: MSCAN.DAT holds no records" + hint);
    return recSize;
}

int DumpMScan(const std::string& path, const Bytes& b, Json& out, int recSizeOption) {
    Json from = {{"recordSizeFrom", "--mscanrecsize"}};
    int code = kExitOk;
    size_t recSize = recSizeOption != 0 ? size_t(recSizeOption) : size_t(MScanRecSizeFromConfig(from, code));
    if (recSize == 0) return code;
    out["recordSize"] = recSize;
    Merge(out, from);
    Json users = Json::array();
    size_t count = b.size() / recSize;
    for (size_t u = 0; u < count; ++u) {
        int set = 0;
        std::string ranges = BitRanges(b.data() + u * recSize, recSize, set);
        users.push_back({{"record", u}, {"scanBits", ranges}, {"bitsSet", set}});
    }
    out["records"] = count;
    out["users"] = users;
    if (size_t rest = b.size() % recSize) ReportTorn(path, out, count, recSize, rest);
    return kExitOk;
}

int DumpZorva(const std::string& path, const Bytes& b, Json& out) {
    if (b.size() == sizeof(DosImportDefaults)) {
        DosImportDefaults d = RecordAt<DosImportDefaults>(b, 0);
        out["layout"] = "DOS";
        out["ImportDefaults"] = FieldsJson(kImportDefaultsFields<79>, &d);
    } else if (b.size() == sizeof(Os2ImportDefaults)) {
        Os2ImportDefaults d = RecordAt<Os2ImportDefaults>(b, 0);
        out["layout"] = "OS/2";
        out["ImportDefaults"] = FieldsJson(kImportDefaultsFields<255>, &d);
    } else {
        return Refuse(path, NotZorvaDat(b.size()));
    }
    return kExitOk;
}

}  // namespace

int RunDump(const DumpOptions& options) {
    std::string type = options.type.empty() ? TypeOfName(options.file) : options.type;
    if (type.empty()) {
        ToolMessage(options.file + ": cannot tell the file's kind from its name; give --type fastecho, config, "
                    "network, nodes, mareas, mscan or zorva");
        return kExitUsage;
    }
    if (options.mscanRecSize != 0 && type != "mscan") {
        ToolMessage("--mscanrecsize applies to MSCAN.DAT only");
        return kExitUsage;
    }
    Bytes bytes;
    if (int code = ReadHostFile(options.file, bytes)) return code;

    Json out = {{"file", options.file}, {"type", type}, {"size", bytes.size()}};
    int code = type == "fastecho" ? DumpFastEcho(options.file, bytes, out)
             : type == "config"   ? DumpConfig(options.file, bytes, out)
             : type == "network"  ? DumpNetwork(options.file, bytes, out)
             : type == "nodes"    ? DumpNodes(bytes, out)
             : type == "mareas"   ? DumpMAreas(options.file, bytes, out)
             : type == "mscan"    ? DumpMScan(options.file, bytes, out, options.mscanRecSize)
                                  : DumpZorva(options.file, bytes, out);
    if (code == kExitOk) SysWriteStandardOutput(JsonText(out));
    return code;
}

const std::vector<std::string>& DumpTypes() {
    return kTypes;
}
