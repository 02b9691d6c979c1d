/*
 * Writes an open BBS file into a JSON stream, with one function per kind of file and a table that
 * ties each kind to its file names, a size test and that function. Records are read at computed
 * offsets, turned into JSON through their field tables and mostly streamed one by one, so a large
 * file is not held in memory. The first failed read is kept in the Source and stops later reads;
 * the dump still returns kExitOk, so the caller must look at readError afterwards. A file of the
 * wrong size is refused before any member is written. The table's size tests must agree with those
 * refusals, because the caller begins the document on their word.
 */
#include "tool/dump_kinds.h"

#include <algorithm>
#include <cstring>

#include "bbs/defaults_record.h"
#include "bbs/marea.h"
#include "bbs/scan_flags.h"
#include "common/calendar.h"
#include "common/cp437.h"
#include "common/letters.h"
#include "common/number_text.h"
#include "foreign/address_text.h"
#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "platform/files.h"
#include "platform/syscalls.h"
#include "tool/bbs.h"

namespace dump_kinds {

using namespace dump_json;

namespace {

using Bytes = std::vector<uint8_t>;

// The record at offset; bytes past the end of the file read as zero.
template <class Record>
Record RecordAt(Source& source, uint64_t offset, size_t width = sizeof(Record)) {
    // The record is cleared as raw bytes and then filled, so whatever the file does not supply
    // stays zero. Record must be a plain byte layout for this to hold.
    Record r;
    std::memset(&r, 0, sizeof r);
    if (offset < source.size && source.readError == 0) {
        // The smallest of three limits: the width the file gives a record, the room in r, and what
        // is left of the file. With a 100-byte record at offset 950 of a 1000-byte file, 50 bytes
        // are read and 50 stay zero.
        const size_t count = size_t(std::min<uint64_t>({width, sizeof r, source.size - offset}));
        const int64_t got = SysReadAt(source.fd, &r, count, offset);
        // A negative result is a negated errno, kept positive for strerror. Since reads are
        // skipped once it is set, the first error is the one reported.
        if (got < 0) source.readError = int(-got);
    }
    return r;
}

// The same from bytes read already.
template <class Record>
Record RecordAt(const Bytes& bytes, uint64_t offset) {
    // An offset at or past the end gives a record of zeros, and a partial one is filled up with
    // zeros; bytes.size() - offset is reached only when it cannot wrap.
    Record r;
    std::memset(&r, 0, sizeof r);
    if (offset < bytes.size())
        std::memcpy(&r, bytes.data() + offset, std::min<uint64_t>(sizeof r, bytes.size() - offset));
    return r;
}

// Reads bytes at offset into buffer, zeros past the end of the file.
void BytesAt(Source& source, uint64_t offset, std::vector<uint8_t>& buffer) {
    // The buffer is reused from record to record, so it is cleared even when nothing will be read;
    // otherwise the bits of the record before would show again. Its size sets how much is read.
    std::fill(buffer.begin(), buffer.end(), 0);
    if (offset >= source.size || source.readError != 0) return;
    const size_t count = size_t(std::min<uint64_t>(buffer.size(), source.size - offset));
    const int64_t got = SysReadAt(source.fd, buffer.data(), count, offset);
    if (got < 0) source.readError = int(-got);
}

// The last name of a host or DOS path.
std::string LastName(const std::string& path) {
    // The colon counts as a separator, so "C:MAREAS.DAT" gives "MAREAS.DAT". A path that ends in a
    // separator gives an empty name.
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Adds the fields of a record to an object that already holds its own keys first.
void Merge(Json& into, const Json& fields) {
    // A key that is already there is overwritten, so the keys a caller sets beforehand must not
    // share a name with a field of the record.
    for (const auto& [key, value] : fields.items()) into[key] = value;
}

// The group's letter or digit as the group screen shows it; null past group 31.
Json GroupLabelJson(int group) { return group < 32 ? Json(std::string(1, GroupLabel(group))) : Json(nullptr); }

// "2:250/17", "2:250/17.4".
std::string AddressText(const Json& aka) {
    // The leading :: is needed: inside this namespace the plain name finds this function, which
    // hides the global one that takes four numbers.
    return ::AddressText(int(aka["zone"]), int(aka["net"]), int(aka["node"]), int(aka["point"]));
}

// A `created` stamp as "YYYY-MM-DD HH:MM:SS", in the calendar the stamp is made in.
// Null before 1970.
Json StampText(int32_t seconds) {
    if (seconds < 0) return nullptr;
    const StampDate d = DateOfStamp(seconds);
    // Room for the worst case: six ints of up to 11 characters, five separators and the final zero
    // make 72.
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
    // With bits 0 to 5 and 9 set, the first run starts at 0 and ends with k at 6, giving "0-5" and
    // a count of 6; the next starts at 9 and ends at 10, giving ",9" and a count of 7. A run may
    // cross bytes and stays one range. No set bit gives an empty text and a count of 0.
    for (size_t k = 0; k < total;) {
        // Tested only on a byte boundary, and the jump of 8 lands on the next one, so mostly empty
        // records go by a byte at a time.
        if (k % 8 == 0 && bits[k / 8] == 0) {  // byte k / 8 holds bits k to k + 7: none set
            k += 8;
            continue;
        }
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

// Returns the exit code along with printing the message, so a dump can refuse a file in one return
// statement.
ToolExit Refuse(const std::string& path, const std::string& reason) {
    ToolMessage(path + ": " + reason);
    return kExitDataError;
}

// For a file that is damaged but still shown: the dump goes on and its exit code stays kExitOk.
void Warn(const std::string& path, const std::string& text) { ToolMessage(path + ": " + text); }

std::string ByteCount(uint64_t n) { return Plural(int64_t(n), "byte", "bytes"); }

// "8611 bytes, shorter than the CONFIG.TG record of 8612 bytes".

std::string NotZorvaDat(uint64_t size) {
    // The two sizes are written out in the text while the tests use sizeof, so a change to either
    // record needs this wording changed as well.
    return ByteCount(size) + ", not a ZORVA.DAT of the DOS build (410 bytes) or the OS/2 build (762 bytes)";
}

ToolExit DumpFastEcho(Source& f, Stream& out) {
    if (f.size < sizeof(FastEchoConfig))
        return Refuse(f.path, ShortFileText(f.size, "FastEcho header", sizeof(FastEchoConfig)));
    FastEchoConfig head = RecordAt<FastEchoConfig>(f, 0);
    Member(out, "header", FieldsJson(kFastEchoConfigFields, &head));

    // The extension area walked as the import walks it: a group-name or address block
    // ends behind its last record, any other block after BlockSize bytes, and the walk
    // stops once both are found, at the area's end or the file's.
    Json blocks = Json::array(), groups = nullptr, addresses = nullptr;
    WalkExtensionBlocks(
        head, f.size,
        [&](uint64_t at, ExtensionHeader& h) {
            // The error is tested before the read, so a read that fails in this call still returns
            // true with a zeroed header, and the call after it returns false.
            if (f.readError != 0) return false;
            h = RecordAt<ExtensionHeader>(f, at);
            return true;
        },
        [&](const ExtensionHeader& h, uint64_t at) {
            Json block = {{"offset", at}};
            Merge(block, FieldsJson(kExtensionHeaderFields, &h));
            blocks.push_back(block);
            // at is this lambda's own copy: moving it past the header and the records does not
            // move the walk. The block's own offset was stored above, before this step.
            at += sizeof h;
            if (h.BlockType.get() == kBlockGroupNames) {
                // groups stays null when the file has no such block and becomes an empty array
                // when the block is there but GroupCount is 0. The same goes for addresses.
                groups = Json::array();
                for (int k = 0; k < head.GroupCount; ++k, at += sizeof(GroupName)) {
                    GroupName g = RecordAt<GroupName>(f, at);
                    Json entry = {{"group", k}, {"groupLabel", GroupLabelJson(k)}};
                    Merge(entry, FieldsJson(kGroupNameFields, &g));
                    // The list has GroupCount entries even if the file ends sooner: names past the
                    // end read as zeros and come out as not defined.
                    entry["defined"] = g.Name[0] != 0;
                    groups.push_back(entry);
                }
            } else if (h.BlockType.get() == kBlockAddresses) {
                addresses = Json::array();
                for (int k = 0; k < head.AddressCount; ++k, at += sizeof(FastEchoAddress)) {
                    FastEchoAddress a = RecordAt<FastEchoAddress>(f, at);
                    Json entry = {{"addressIndex", k}};
                    Merge(entry, FieldsJson(kFastEchoAddressFields, &a));
                    addresses.push_back(entry);
                }
            }
        });
    Member(out, "extensionBlocks", blocks);
    Member(out, "groups", groups);
    Member(out, "addresses", addresses);

    // 32-bit arithmetic, as the import places the area records.
    uint32_t start = uint32_t(sizeof(FastEchoConfig)) + head.ExtensionSize.get() +
                     uint32_t(head.NodeCount.get()) * head.NodeRecSize.get();
    // A count that reads as negative is taken as no areas.
    int count = head.AreaCount.gets() > 0 ? head.AreaCount.gets() : 0;
    uint32_t recSize = head.AreaRecSize.get();
    Member(out, "areaRecordsOffset", start);
    BeginArray(out, "areas");
    int k = 0;
    for (; k < count && f.readError == 0; ++k) {
        // Widened to 64 bits before multiplying, so the offset of a late record cannot wrap around
        // and pass the size test.
        uint64_t offset = uint64_t(start) + uint64_t(k) * recSize;
        // Only whole records are shown. With start 10000, recSize 200 and a file of 10500 bytes,
        // records 0 and 1 end at 10200 and 10400, and record 2 would end at 10600, so the loop
        // stops with k at 2. With a count of 5, areasMissing is then 3.
        if (offset + recSize > f.size) break;
        // The header's recSize sets the step between records, and passing it as width keeps a
        // record shorter than FastEchoArea from taking in bytes of the next one.
        FastEchoArea a = RecordAt<FastEchoArea>(f, offset, recSize);
        Json entry = FieldsJson(kFastEchoAreaFields, &a);
        entry["groupLabel"] = GroupLabelJson(a.Group);
        // One byte carries both values: 0x21 gives AreaType 2 and MsgBaseFormat 1.
        entry["AreaType"] = a.TypeAndFormat >> 4;
        entry["MsgBaseFormat"] = a.TypeAndFormat & 0x0F;
        Element(out, entry);
    }
    EndArray(out);
    // After a read error the loop also ends early, but then the file's length is not to blame; the
    // caller reports the error itself.
    if (k < count && f.readError == 0) {
        Member(out, "areasMissing", count - k);
        Warn(f.path, "the file ends after " + std::to_string(k) + " of " + std::to_string(count) + " area records");
    }
    return kExitOk;
}

ToolExit DumpConfig(Source& f, Stream& out) {
    if (f.size < sizeof(configrec)) return Refuse(f.path, ShortFileText(f.size, "CONFIG.TG record", sizeof(configrec)));
    configrec c = RecordAt<configrec>(f, 0);
    Member(out, "configrec", FieldsJson(kConfigRecFields, &c));
    // One scan bit per area, eight to a byte: an mscanrecsize of 25 gives 200 areas.
    Member(out, "areaLimit", 8 * c.mscanrecsize.get());
    return kExitOk;
}

ToolExit DumpNetwork(Source& f, Stream& out) {
    if (f.size < sizeof(networkrec))
        return Refuse(f.path, ShortFileText(f.size, "NETWORK.DAT record", sizeof(networkrec)));
    networkrec n = RecordAt<networkrec>(f, 0);
    Json rec = FieldsJson(kNetworkRecFields, &n);
    int number = 1;
    // The loop changes rec in place, and AddressText reads the zone, net, node and point keys that
    // the field table has put there.
    for (Json& aka : rec["aka"]) {
        aka["number"] = number++;
        aka["text"] = AddressText(aka);
    }
    Member(out, "networkrec", rec);
    return kExitOk;
}

ToolExit DumpNodes(Source& f, Stream& out) {
    // The division drops a partial last record, whose bytes are reported as trailingBytes. An
    // empty file gives an empty array and is no error.
    const uint64_t count = f.size / sizeof(noderec);
    BeginArray(out, "nodes");
    for (uint64_t k = 0; k < count && f.readError == 0; ++k) {
        noderec n = RecordAt<noderec>(f, k * sizeof(noderec));
        Json entry = {{"node", k + 1}};
        Merge(entry, FieldsJson(kNodeRecFields, &n));
        entry["active"] = n.status > 1;
        Element(out, entry);
    }
    EndArray(out);
    if (uint64_t rest = f.size % sizeof(noderec)) Member(out, "trailingBytes", rest);  // the node check leaves them too
    return kExitOk;
}

// A last record cut short: where it starts and how much of it is there.
void ReportTorn(Source& f, Stream& out, uint64_t count, uint64_t recSize, uint64_t rest) {
    // count whole records lie before the torn one. For 250 bytes in records of 100, count is 2,
    // the offset 200 and the bytes 50; the warning puts the file's size together again as 200 +
    // 50.
    Member(out, "tornRecord", {{"record", count}, {"offset", count * recSize}, {"bytes", rest}});
    Warn(f.path, TornFileText(count * recSize + rest, uint32_t(recSize)));
}

ToolExit DumpMAreas(Source& f, Stream& out) {
    // A file without one whole area is what every command refuses it as.
    if (f.size < sizeof(marearec)) return Refuse(f.path, ShortFileText(f.size, "MAREAS.DAT record", sizeof(marearec)));
    const uint64_t count = f.size / sizeof(marearec);
    Member(out, "records", count);
    BeginArray(out, "areas");
    for (uint64_t k = 0; k < count && f.readError == 0; ++k) {
        marearec m = RecordAt<marearec>(f, k * sizeof(marearec));
        // Records count from 0 and areas from 1, so area 1 is record 0.
        Json entry = {{"record", k}, {"areaNumber", k + 1}};
        Merge(entry, FieldsJson(kMAreaRecFields, &m));
        entry["createdText"] = StampText(m.created.gets());
        Element(out, entry);
    }
    EndArray(out);
    if (uint64_t rest = f.size % sizeof(marearec)) ReportTorn(f, out, count, sizeof(marearec), rest);
    return kExitOk;
}

// recSize must not be 0, as it divides the file's size; the caller makes sure of it through the
// range of --mscanrecsize or through MScanRecSizeFromConfig. A file shorter than one record is not
// refused: it gives no users and a torn record.
ToolExit DumpMScan(Source& f, Stream& out, size_t recSize) {
    const uint64_t count = f.size / recSize;
    Member(out, "records", count);
    BeginArray(out, "users");
    std::vector<uint8_t> record(recSize);
    for (uint64_t u = 0; u < count && f.readError == 0; ++u) {
        BytesAt(f, u * recSize, record);
        int set = 0;
        std::string ranges = BitRanges(record.data(), recSize, set);
        Element(out, {{"record", u}, {"scanBits", ranges}, {"bitsSet", set}});
    }
    EndArray(out);
    if (uint64_t rest = f.size % recSize) ReportTorn(f, out, count, recSize, rest);
    return kExitOk;
}

ToolExit DumpZorva(Source& f, Stream& out) {
    // The size alone tells the two layouts apart and must match exactly; the field table has to be
    // the one for the same layout as the record.
    if (f.size == sizeof(DosImportDefaults)) {
        DosImportDefaults d = RecordAt<DosImportDefaults>(f, 0);
        Member(out, "layout", "DOS");
        Member(out, "importDefaults", FieldsJson(kImportDefaultsFields<79>, &d));
    } else if (f.size == sizeof(Os2ImportDefaults)) {
        Os2ImportDefaults d = RecordAt<Os2ImportDefaults>(f, 0);
        Member(out, "layout", "OS/2");
        Member(out, "importDefaults", FieldsJson(kImportDefaultsFields<255>, &d));
    } else {
        return Refuse(f.path, NotZorvaDat(f.size));
    }
    return kExitOk;
}

}  // namespace

// Finds the record size in two steps: ZORVA.DAT names the CONFIG.TG, and that holds mscanrecsize.
// On failure it prints the reason, sets code and returns 0; on success code is left as it was.
// from is replaced as soon as ZORVA.DAT has been read, so the dump can say where the size came
// from.
int MScanRecSizeFromConfig(Json& from, ToolExit& code) {
    const std::string zorvaDat = ZorvaDatPath();
    const std::string hint = "; give --mscanrecsize N, or --defaults FILE";
    DosFile f;
    // ZORVA.DAT is reached by its host path: it need not be under any drive.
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
    // The size checked above picks the layout, since the path is read through a different record
    // in each. The path keeps its DOS bytes for opening the file; only the copy for the JSON is
    // turned into UTF-8.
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
    // This file's size was not asked beforehand, so the number of bytes read tells whether the
    // record is whole.
    if (got < sizeof(configrec)) {
        code = Refuse(NamedFile(configTg), ShortFileText(got, "CONFIG.TG record", sizeof(configrec)));
        return 0;
    }
    int recSize = RecordAt<configrec>(config, 0).mscanrecsize.get();
    // 0 is also this function's sign of failure, so code has to be set along with it.
    if (recSize == 0) code = Refuse(NamedFile(configTg), "mscanrecsize is 0: MSCAN.DAT holds no records" + hint);
    return recSize;
}

// The size test says whether the dump will write anything, so it must match the refusals in the
// kind's own function. Nodes and mscan refuse no size and answer true. The order here is the order
// in which TypeWords and TypeList give the types.
const DumpKind kKinds[] = {
    {"fastecho",
     {"FASTECHO.CFG"},
     [](uint64_t size) { return size >= sizeof(FastEchoConfig); },
     [](Source& f, Stream& out, size_t) { return DumpFastEcho(f, out); }},
    {"config",
     {"CONFIG.TG"},
     [](uint64_t size) { return size >= sizeof(configrec); },
     [](Source& f, Stream& out, size_t) { return DumpConfig(f, out); }},
    {"network",
     {"NETWORK.DAT"},
     [](uint64_t size) { return size >= sizeof(networkrec); },
     [](Source& f, Stream& out, size_t) { return DumpNetwork(f, out); }},
    {"nodes",
     {"NODES.DAT"},
     [](uint64_t) { return true; },
     [](Source& f, Stream& out, size_t) { return DumpNodes(f, out); }},
    {"mareas",
     {"MAREAS.DAT", "MAREAS.BAK"},
     [](uint64_t size) { return size >= sizeof(marearec); },
     [](Source& f, Stream& out, size_t) { return DumpMAreas(f, out); }},
    {"mscan",
     {"MSCAN.DAT", "MSCAN.BAK"},
     [](uint64_t) { return true; },
     [](Source& f, Stream& out, size_t recordSize) { return DumpMScan(f, out, recordSize); }},
    {"zorva",
     {"ZORVA.DAT"},
     [](uint64_t size) { return size == sizeof(DosImportDefaults) || size == sizeof(Os2ImportDefaults); },
     [](Source& f, Stream& out, size_t) { return DumpZorva(f, out); }},
};

const DumpKind* KindOfType(const std::string& type) {
    // The match is exact, in lower case as the table has it; an unknown word gives null.
    for (const DumpKind& k : kKinds)
        if (type == k.type) return &k;
    return nullptr;
}

const DumpKind* KindOfName(const std::string& path) {
    // The table's names are in capitals, so the last name is raised to match: "c:\tg\mareas.bak"
    // becomes "MAREAS.BAK" and gives mareas. An unused name slot is null and must be skipped, as a
    // std::string cannot be compared with null.
    const std::string name = UpperCaseText(LastName(path));
    for (const DumpKind& k : kKinds)
        for (const char* n : k.names)
            if (n != nullptr && name == n) return &k;
    return nullptr;
}

std::vector<std::string> TypeWords() {
    std::vector<std::string> words;
    for (const DumpKind& k : kKinds) words.emplace_back(k.type);
    return words;
}

std::string TypeList() {
    std::string list;
    const std::vector<std::string> words = TypeWords();
    // The test for the first word comes before the one for the last, so a list of one word would
    // get no " or ". The present table gives "fastecho, config, network, nodes, mareas, mscan or
    // zorva".
    for (size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return list;
}

}  // namespace dump_kinds
