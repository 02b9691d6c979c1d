// zorva-tool dump, run as a sysop runs it from a script: every file the fixture writers
// make is dumped, the JSON parsed back and held against what the writer put there.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

using nlohmann::json;
using namespace fixtures;

// One finished run: the raw standard output in text, the same parsed in out, and standard error in
// errors.
struct Dumped {
    int code = -1;
    json out;  // null when standard output is not JSON
    std::string text, errors;
};

// Runs a copy of zorva-tool from programDir (where a ZORVA.DAT may stand beside it),
// with drive C on the BBS tree, no terminal at all.
Dumped RunDump(const std::vector<std::string>& args, const std::string& programDir, const std::string& bbs) {
    harness::RunOptions o;
    o.exe = harness::ToolExe();
    o.exeName = "zorva-tool";
    o.programDir = programDir;
    o.noTerminal = true;
    o.args = args;
    o.env = {{"ZORVA_DRIVES", DrivesValue(bbs)}};
    harness::Session s(o);
    Dumped d;
    d.code = s.WaitExit().code;
    d.text = s.Stdout();
    d.errors = s.Stderr();
    // The false turns exceptions off, so text that is not JSON gives a discarded value instead of
    // ending the test with a throw.
    d.out = json::parse(d.text, nullptr, false);
    // Indexing a discarded value by key throws, while a null one takes the key and yields null. A
    // run with broken output therefore fails in the comparisons, with their messages.
    if (d.out.is_discarded()) d.out = nullptr;
    return d;
}

// The tool runs from dir/prog and drive C is dir itself, so a test chooses the ZORVA.DAT beside
// the tool by writing one into prog, or by leaving it out. The extra arguments follow the file
// name.
Dumped Dump(const TempDir& dir, const std::string& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"dump", file};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDump(args, dir / "prog", dir.path());
}

// Every key of `expected` has its value in `actual`.
void ExpectFields(const json& actual, const json& expected, const std::string& where) {
    // The check goes one way: a key that only `actual` has passes unnoticed. Tests that care about
    // surplus keys look at size() or contains() themselves.
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(actual[key], value) << where << " " << key;
}

// The set bits that "0-5,9" names.
std::set<int> BitsOfRanges(const std::string& text) {
    // For "0-5,9" the first part is "0-5", which inserts 0 to 5, and `at` moves to 4. The part "9"
    // has no dash, so first and last are both 9, and `at` jumps to the end. An empty text gives an
    // empty set, as for a user with no bits set.
    std::set<int> bits;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t dash = part.find('-');
        // Without a dash the length is npos, so substr hands the whole part to stoi. A part that
        // does not begin with a number makes stoi throw, which fails the test.
        int first = std::stoi(part.substr(0, dash));
        int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int k = first; k <= last; ++k) bits.insert(k);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return bits;
}

// Builds the expected object from the values the writer was given, never from the tool's output.
// The keys must be spelled as the dump spells them, since ExpectFields looks each one up by name.
json MAreaJson(const MArea& a) {
    return {{"name", a.name},
            {"msgpath", a.msgpath},
            {"filename", a.filename},
            {"infofile", a.infofile},
            {"readacs", a.readacs},
            {"postacs", a.postacs},
            {"sysopacs", a.sysopacs},
            {"netacs", a.netacs},
            {"maxmsgs", a.maxmsgs},
            {"maxdays", a.maxdays},
            {"flags", a.flags},
            {"baseformat", a.baseformat},
            {"areatype", a.areatype},
            {"anontype", a.anontype},
            {"posttype", a.posttype},
            {"origin", a.origin},
            {"kludgecolor", a.kludgecolor},
            {"quotecolor", a.quotecolor},
            {"tearcolor", a.tearcolor},
            {"origincolor", a.origincolor},
            {"akanum", a.akanum},
            {"scantype", a.scantype},
            {"created", a.created},
            {"qwkindex", a.qwkindex},
            {"textcolor", a.textcolor},
            {"anontracking", a.anontracking},
            {"signatures", a.signatures}};
}

// The counterpart of MAreaJson for the import defaults. importAreaTag is turned into a boolean
// because the JSON library holds the number 1 and true to be unequal.
json DefaultsJson(const ZorvaDefaults& d) {
    return {{"version", d.version},
            {"configTgFile", d.configTgFile},
            {"fastEchoCfgFile", d.fastEchoCfgFile},
            {"readAcs", d.readAcs},
            {"postAcs", d.postAcs},
            {"sysopAcs", d.sysopAcs},
            {"networkAcs", d.networkAcs},
            {"textColor", d.textColor},
            {"kludgeColor", d.kludgeColor},
            {"quoteColor", d.quoteColor},
            {"tearColor", d.tearColor},
            {"originColor", d.originColor},
            {"echoFlags", d.echoFlags},
            {"netFlags", d.netFlags},
            {"postingType", d.postingType},
            {"scanType", d.scanType},
            {"signatures", d.signatures},
            {"anonymousType", d.anonymousType},
            {"anonymousTracking", d.anonymousTracking},
            {"defaultAka", d.defaultAka},
            {"originLine", d.originLine},
            {"infoFile", d.infoFile},
            {"maxMessages", d.maxMessages},
            {"maxDays", d.maxDays},
            {"importAreaTag", d.importAreaTag != 0}};
}

// The sample BBS with a few values a dump must render: code page 437 letters, a stamp on
// a leap day, one before 1970.
Bbs DumpedBbs() {
    Bbs b = SampleBbs();
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "\xC4e" would be read as one oversized character.
    b.mareas[1].name =
        "Gr\x84\xC4"
        "e";                           // "Grä─e"
    b.mareas[3].created = 1709210096;  // 2024-02-29 12:34:56
    // One second before 1970. The number itself must come through the dump, although its text form
    // is expected to be null.
    b.mareas[4].created = -1;
    // 0x04BD sets bits 0, 2, 3, 4, 5, 7 and 10, which give the seven names expected in
    // flagsMembers. 0x8000 adds an eighth bit that shows up in flags alone.
    b.mareas[4].flags = 0x04BD | 0x8000;  // a bit that names no member stays in the number
    return b;
}

// Writes one BBS tree, dumps its files kind by kind and holds each dump against the structures
// that went into the writers. Where a dump adds derived values, such as address texts, dates or
// flag names, the expected ones are spelled out by hand.
TEST(ToolDump, EveryFileOfTheSampleBbsAgreesWithItsWriter) {
    TempDir dir;
    Bbs bbs = DumpedBbs();
    WriteBbs(dir.path(), bbs);
    // Not dumped itself, but the MSCAN.DAT step below needs it beside the tool to get at the
    // record size.
    WriteZorvaDat(dir / "prog", ThisBuild());

    Dumped config = Dump(dir, ConfigTgPath(dir.path()));
    // ASSERT rather than EXPECT, here and after the later dumps: with a failed run the comparisons
    // that follow would only bury the message from standard error.
    ASSERT_EQ(config.code, 0) << config.errors;
    EXPECT_EQ(config.out["type"], "config");
    ExpectFields(config.out["configrec"],
                 {{"datapath", bbs.config.datapath},
                  {"semaphorepath", bbs.config.semaphorepath},
                  {"mscanrecsize", bbs.config.mscanrecsize}},
                 "CONFIG.TG");
    // ExpectFields would let further keys pass, so the count makes sure that just the three
    // compared above are there.
    EXPECT_EQ(config.out["configrec"].size(), 3u) << "opaque bytes stay out";
    // Each area takes one bit of a user's scan record, so a record of 16 bytes would allow 128
    // areas.
    EXPECT_EQ(config.out["areaLimit"], 8 * bbs.config.mscanrecsize);

    Dumped network = Dump(dir, DataPath(dir.path(), "NETWORK.DAT"));
    ASSERT_EQ(network.code, 0) << network.errors;
    const json& rec = network.out["networkrec"];
    ASSERT_EQ(rec["aka"].size(), 20u);
    // The table has 20 places whether filled or not. The dump numbers them from 1 while the array
    // counts from 0, hence k + 1.
    for (size_t k = 0; k < 20; ++k) {
        const Aka& a = bbs.network.aka[k];
        ExpectFields(rec["aka"][k],
                     {{"number", k + 1}, {"zone", a.zone}, {"net", a.net}, {"node", a.node}, {"point", a.point}},
                     "AKA " + std::to_string(k + 1));
    }
    // These fix the written form of an address: a point is a suffix, as in 2:250/17.4, and an
    // address of zeros is still printed, as 0:0/0, instead of being left out.
    EXPECT_EQ(rec["aka"][0]["text"], "2:250/17");
    EXPECT_EQ(rec["aka"][4]["text"], "2:250/17.4");
    EXPECT_EQ(rec["aka"][19]["text"], "0:0/0");
    ExpectFields(rec,
                 {{"origin", bbs.network.origin},
                  {"readacs", bbs.network.readacs},
                  {"postacs", bbs.network.postacs},
                  {"kludgecolor", bbs.network.kludgecolor},
                  {"quotecolor", bbs.network.quotecolor},
                  {"tearcolor", bbs.network.tearcolor},
                  {"origincolor", bbs.network.origincolor},
                  {"textcolor", bbs.network.textcolor}},
                 "NETWORK.DAT");

    Dumped nodes = Dump(dir, DataPath(dir.path(), "NODES.DAT"));
    ASSERT_EQ(nodes.code, 0) << nodes.errors;
    ASSERT_EQ(nodes.out["nodes"].size(), bbs.nodeStatuses.size());
    // Nodes count from 1. A node is active from status 2 upwards, so both 0 and 1 must be dumped
    // as not active.
    for (size_t k = 0; k < bbs.nodeStatuses.size(); ++k)
        ExpectFields(nodes.out["nodes"][k],
                     {{"node", k + 1}, {"status", bbs.nodeStatuses[k]}, {"active", bbs.nodeStatuses[k] > 1}},
                     "node " + std::to_string(k + 1));

    Dumped mareas = Dump(dir, DataPath(dir.path(), "MAREAS.DAT"));
    ASSERT_EQ(mareas.code, 0) << mareas.errors;
    ASSERT_EQ(mareas.out["areas"].size(), bbs.mareas.size());
    EXPECT_EQ(mareas.out["records"], bbs.mareas.size());
    EXPECT_FALSE(mareas.out.contains("tornRecord"));
    for (size_t k = 0; k < bbs.mareas.size(); ++k) {
        MArea expected = bbs.mareas[k];
        // The structure holds the raw code page 437 bytes, which are not valid UTF-8, while the
        // dump must give the converted letters. Only this record needs another expected name.
        if (k == 1) expected.name = "Grä─e";
        ExpectFields(mareas.out["areas"][k], MAreaJson(expected), "record " + std::to_string(k));
        // The record counts from 0 as in the file and the area number from 1, so the first record
        // is area 1.
        EXPECT_EQ(mareas.out["areas"][k]["record"], k);
        EXPECT_EQ(mareas.out["areas"][k]["areaNumber"], k + 1);
    }
    // The texts are the stamps read as UTC, so the time zone of the machine must not shift them.
    EXPECT_EQ(mareas.out["areas"][0]["createdText"], "1995-01-02 00:00:00");
    EXPECT_EQ(mareas.out["areas"][3]["createdText"], "2024-02-29 12:34:56");
    EXPECT_TRUE(mareas.out["areas"][4]["createdText"].is_null());
    EXPECT_EQ(mareas.out["areas"][0]["flagsMembers"], json::array({"mbaddtear"}));
    EXPECT_EQ(mareas.out["areas"][4]["flagsMembers"],
              json::array({"mbrealname", "mbansi", "mb8bit", "mbstrip", "mbaddtear", "mbnocredit", "mbstripcolour"}));
    // Bytes the dump does not interpret stay out unless asked for, and ExpectFields would not
    // notice such a key.
    EXPECT_FALSE(mareas.out["areas"][0].contains("opaque342"));

    // The record size from the CONFIG.TG that the ZORVA.DAT beside the tool names.
    Dumped mscan = Dump(dir, DataPath(dir.path(), "MSCAN.DAT"));
    ASSERT_EQ(mscan.code, 0) << mscan.errors;
    EXPECT_EQ(mscan.out["recordSize"], bbs.config.mscanrecsize);
    EXPECT_EQ(mscan.out["recordSizeFrom"], "CONFIG.TG");
    // The path is reported in the DOS form that ZORVA.DAT holds, not as the host path it leads to.
    EXPECT_EQ(mscan.out["configTgFile"], "C:\\TG\\CONFIG.TG");
    ASSERT_EQ(mscan.out["users"].size(), size_t(bbs.users));
    // The file is read here a second time, without the tool, so that the expected bits come from
    // the bytes on disk.
    Bytes scan = ReadFile(DataPath(dir.path(), "MSCAN.DAT"));
    for (int u = 0; u < bbs.users; ++u) {
        std::set<int> bits = BitsOfRanges(mscan.out["users"][u]["scanBits"]);
        std::set<int> written;
        // The record of user u starts at u times the record size, and its bits are numbered from 0
        // within it. With records of 16 bytes, user 2 would start at byte 32 and have bits 0 to
        // 127.
        for (int k = 0; k < 8 * bbs.config.mscanrecsize; ++k)
            if (ScanBit(scan, size_t(u) * bbs.config.mscanrecsize, k)) written.insert(k);
        EXPECT_EQ(bits, written) << "user record " << u;
        EXPECT_EQ(mscan.out["users"][u]["bitsSet"], written.size());
    }

    Dumped fastecho = Dump(dir, FastEchoPath(dir.path()));
    ASSERT_EQ(fastecho.code, 0) << fastecho.errors;
    const FastEchoFile& f = bbs.fastecho;
    ExpectFields(fastecho.out["header"],
                 {{"NodeCount", f.nodeCount},
                  {"AreaCount", f.areas.size()},
                  {"AddressCount", f.addresses.size()},
                  {"GroupCount", f.groupNames.size()},
                  {"AreaRecSize", f.areaRecSize},
                  {"NodeRecSize", f.nodeRecSize}},
                 "header");
    EXPECT_EQ(fastecho.out["areaRecordsOffset"], FeAreaRecordsOffset(f));
    ASSERT_EQ(fastecho.out["groups"].size(), f.groupNames.size());
    // The label is the group's index counted from the letter A, so index 2 is "C".
    for (size_t k = 0; k < f.groupNames.size(); ++k)
        ExpectFields(
            fastecho.out["groups"][k],
            {{"group", k}, {"groupLabel", std::string(1, char('A' + k))}, {"Name", f.groupNames[k]}, {"defined", true}},
            "group " + std::to_string(k));
    ASSERT_EQ(fastecho.out["addresses"].size(), f.addresses.size());
    for (size_t k = 0; k < f.addresses.size(); ++k)
        EXPECT_EQ(fastecho.out["addresses"][k]["Zone"], f.addresses[k].zone) << "address " << k;
    ASSERT_EQ(fastecho.out["areas"].size(), f.areas.size());
    for (size_t k = 0; k < f.areas.size(); ++k) {
        const FeArea& a = f.areas[k];
        ExpectFields(fastecho.out["areas"][k],
                     {{"AreaTag", a.tag},
                      {"Group", a.group},
                      {"groupLabel", std::string(1, char('A' + a.group))},
                      {"AreaType", a.areaType},
                      {"MsgBaseFormat", a.format},
                      {"AddressIndex", a.addressIndex},
                      {"Path", a.path},
                      {"Description", a.description}},
                     "area " + a.tag);
    }

    // Both layouts, whichever build reads them.
    for (Layout l : {Layout::Dos, Layout::Os2}) {
        TempDir other;
        ZorvaDefaults d = SampleDefaults();
        // Set here so that the dump has to show true for it.
        d.importAreaTag = 1;
        WriteZorvaDat(other.path(), l, d);
        // The ZORVA.DAT beside the tool stays the one of this build, and the file to dump lies
        // elsewhere. The layout must therefore be told from the dumped file itself.
        Dumped zorva = RunDump({"dump", other / "ZORVA.DAT"}, dir / "prog", dir.path());
        ASSERT_EQ(zorva.code, 0) << zorva.errors;
        EXPECT_EQ(zorva.out["layout"], l == Layout::Dos ? "DOS" : "OS/2");
        ExpectFields(zorva.out["importDefaults"], DefaultsJson(d), "ZORVA.DAT");
        EXPECT_EQ(zorva.out["importDefaults"]["echoFlagsMembers"], json::array({"mbaddtear"}));
    }
}

// The kind comes from the name in any letter case, backups included, or from --type.
TEST(ToolDump, KindFromTheNameOrTheOption) {
    TempDir dir;
    // The same MAREAS.DAT bytes go under each name, so only the name and the options can make the
    // difference between the cases.
    Bytes mareas = MAreasBytes(SampleBbs().mareas);
    // A null type marks a case that must fail. AREAS.OLD succeeds as mareas and as nodes alike, so
    // --type settles the kind whatever the content looks like. The failures are a name that tells
    // nothing, a type that does not exist, and --mscanrecsize for a file that is no MSCAN.DAT.
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        int code;
        const char* type;
    } cases[] = {
        {"mareas.bak", {}, 0, "mareas"},
        {"Mareas.Dat", {}, 0, "mareas"},
        {"AREAS.OLD", {"--type", "mareas"}, 0, "mareas"},
        {"AREAS.OLD", {"--type", "nodes"}, 0, "nodes"},
        {"AREAS.OLD", {}, 64, nullptr},
        {"AREAS.OLD", {"--type", "areas"}, 64, nullptr},
        {"MAREAS.DAT", {"--mscanrecsize", "16"}, 64, nullptr},
    };
    for (const Case& c : cases) {
        WriteFile(dir / c.name, mareas);
        Dumped d = Dump(dir, dir / c.name, c.extra);
        EXPECT_EQ(d.code, c.code) << c.name << "\n" << d.errors;
        if (c.type) {
            EXPECT_EQ(d.out["type"], c.type) << c.name;
        } else {
            // A wrong command line, too, leaves an error object on standard output, with the same
            // code the process exits with.
            EXPECT_EQ(d.out["error"]["exitCode"], c.code) << c.name << d.text;
        }
    }
}

TEST(ToolDump, ATornLastRecordIsReportedWithTheWholeOnes) {
    TempDir dir;
    Bbs bbs = SampleBbs();
    Bytes file = MAreasBytes({bbs.mareas[0], bbs.mareas[1]});
    // Two records of 380 bytes make 760, and the 100 added bytes begin a third. That gives the
    // torn record index 2, offset 760 and 100 bytes.
    file.resize(file.size() + 100, 0x20);
    WriteFile(dir / "MAREAS.DAT", file);
    Dumped d = Dump(dir, dir / "MAREAS.DAT");
    // A torn end is reported but is no failure: the whole records are dumped and the exit code
    // stays 0.
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.out["records"], 2);
    EXPECT_EQ(d.out["areas"][1]["filename"], "SYSOP");
    EXPECT_EQ(d.out["tornRecord"], json({{"record", 2}, {"offset", 760}, {"bytes", 100}}));
    EXPECT_EQ(d.errors,
              "zorva-tool: " + (dir / "MAREAS.DAT") + ": the last record is torn: 100 of 380 bytes at offset 760\n");

    // An MSCAN.DAT cut inside its last user's record, with the size given.
    WriteFile(dir / "MSCAN.DAT", MScanBytes(3, 16));
    // Three records of 16 bytes would end at 48. A cut at 40 leaves two whole ones and 8 bytes of
    // the third, which starts at 32.
    Truncate(dir / "MSCAN.DAT", 40);
    Dumped scan = Dump(dir, dir / "MSCAN.DAT", {"--mscanrecsize", "16"});
    EXPECT_EQ(scan.code, 0);
    EXPECT_EQ(scan.out["users"].size(), 2u);
    EXPECT_EQ(scan.out["tornRecord"], json({{"record", 2}, {"offset", 32}, {"bytes", 8}}));
}

// What a sysop sees when the file will not do: one line on standard error that names the
// file and the cause, and the error object on standard output.
TEST(ToolDump, FilesThatWillNotDoGiveAMessageAndAnExitCode) {
    TempDir dir;
    // One byte less than the record of 8612, so the check is tried right at its edge. The files
    // below are plainly too short, and the 500 bytes of ZORVA.DAT lie between the two sizes that
    // are accepted, 410 and 762.
    WriteFile(dir / "bbs/CONFIG.TG", Bytes(8611, 0));
    WriteFile(dir / "bbs/NETWORK.DAT", Bytes(1000, 0));
    WriteFile(dir / "bbs/FASTECHO.CFG", Bytes(100, 0));
    WriteFile(dir / "bbs/ZORVA.DAT", Bytes(500, 0));
    WriteFile(dir / "bbs/MSCAN.DAT", MScanBytes(2, 16));
    // A directory under the name of a data file, to see that it is refused as such and not
    // reported as missing.
    MakeDirs(dir / "bbs/NODES.DAT");
    // A ZORVA.DAT that names a CONFIG.TG that is not there.
    ZorvaDefaults lost = SampleDefaults();
    lost.configTgFile = "C:\\GONE\\CONFIG.TG";
    WriteZorvaDat(dir / "lost", ThisBuild(), lost);

    // Twins: DOS shows one of them as C:\BBS\TWINS\MSCAN.DAT.
    WriteFile(dir / "bbs/twins/MSCAN.DAT", MScanBytes(2, 16));
    // The two names differ in letter case alone, which the host keeps apart but DOS does not. A
    // DOS path to them is ambiguous, and the tool must refuse it and name both files rather than
    // pick one.
    WriteFile(dir / "bbs/twins/mscan.dat", MScanBytes(2, 16));
    // DOS takes CON for the device even with an extension, so this file exists on the host and
    // still cannot be reached as C:\BBS\CON.DAT.
    WriteFile(dir / "bbs/con.dat", MScanBytes(2, 16));

    std::string bbs = dir / "bbs";
    // programDir decides which ZORVA.DAT the tool finds beside it: prog has none in this test, and
    // lost has the one that names the missing CONFIG.TG. The codes fall into groups: 64 for the
    // command line, 65 for unusable content, 66 for a file that is not there, 74 for one that
    // cannot be read as a file.
    struct Case {
        std::vector<std::string> args;
        std::string programDir;
        int code;
        std::string message;
    } cases[] = {
        {{"dump", bbs + "/MAREAS.DAT"}, dir / "prog", 66, bbs + "/MAREAS.DAT: No such file or directory"},
        {{"dump", bbs + "/NODES.DAT"},
         dir / "prog",
         74,
         bbs + "/NODES.DAT: DOS error 5 (access denied), not a regular file (a directory), not a file to dump"},
        {{"dump", bbs + "/CONFIG.TG"},
         dir / "prog",
         65,
         bbs + "/CONFIG.TG: 8611 bytes, shorter than the CONFIG.TG record of 8612 bytes"},
        {{"dump", bbs + "/NETWORK.DAT"},
         dir / "prog",
         65,
         bbs + "/NETWORK.DAT: 1000 bytes, shorter than the NETWORK.DAT record of 1076 bytes"},
        {{"dump", bbs + "/FASTECHO.CFG"},
         dir / "prog",
         65,
         bbs + "/FASTECHO.CFG: 100 bytes, shorter than the FastEcho header of 4644 bytes"},
        {{"dump", bbs + "/ZORVA.DAT"},
         dir / "prog",
         65,
         bbs + "/ZORVA.DAT: 500 bytes, not a ZORVA.DAT of the DOS build (410 bytes) or the OS/2 build (762 bytes)"},
        {{"dump", bbs + "/MSCAN.DAT"}, dir / "prog", 66, "cannot open ZORVA.DAT"},
        {{"dump", bbs + "/MSCAN.DAT"}, dir / "lost", 66, "cannot open CONFIG.TG C:\\GONE\\CONFIG.TG (named by "},
        {{"--defaults", bbs + "/ZORVA.DAT", "dump", bbs + "/MSCAN.DAT"},
         dir / "prog",
         65,
         bbs + "/ZORVA.DAT: 500 bytes, not a ZORVA.DAT"},
        {{"dump", bbs + "/MSCAN.DAT", "--mscanrecsize", "0"}, dir / "prog", 64, "--mscanrecsize"},
        {{"dump", "C:\\BBS\\TWINS\\MSCAN.DAT", "--mscanrecsize", "16"},
         dir / "prog",
         65,
         "C:\\BBS\\TWINS\\MSCAN.DAT stands for 2 host files, " + bbs + "/twins/MSCAN.DAT and " + bbs +
             "/twins/mscan.dat"},
        {{"dump", "C:\\BBS\\CON.DAT", "--type", "mscan", "--mscanrecsize", "16"},
         dir / "prog",
         74,
         "CON is a DOS device name"},
    };
    for (const Case& c : cases) {
        Dumped d = RunDump(c.args, c.programDir, dir.path());
        EXPECT_EQ(d.code, c.code) << c.args[1] << "\n" << d.errors;
        if (c.code != 64) {  // 64: CLI11's own words
            // rfind with position 0 can match only at the very start, so this checks that the
            // message begins with the program's name.
            EXPECT_EQ(d.errors.rfind("zorva-tool: ", 0), 0u) << d.errors;
        }
        EXPECT_NE(d.errors.find(c.message), std::string::npos) << d.errors;
        EXPECT_EQ(d.out["error"]["exitCode"], c.code) << c.args[1] << d.text;
    }
}

}  // namespace

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The code is -1 when the shell was ended by a signal.
struct Measured {
    int code = -1;
    long peakKib = 0;  // the most memory the process held, as the kernel counts it
};

// Runs `shell` (with $TOOL this build's zorva-tool) under /bin/sh and measures its peak
// memory; the shell itself is small beside what is measured.
Measured RunMeasured(const std::string& shell) {
    pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so the environment of the test process stays as it was.
        setenv("TOOL", harness::ToolExe().c_str(), 1);
        // Standard input and standard error go to /dev/null, but standard output is left alone, so
        // each command must send its own dump somewhere.
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // The usage covers the shell and the descendants that were waited for, which is how the tool's
    // memory gets counted. ru_maxrss is the largest single process among them, not their sum, and
    // Linux gives it in KiB.
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

#if defined(ZORVA_SANITIZED_PROGRAMS)
constexpr long kPeakLimitKib = 256 * 1024;  // the sanitizer's own shadow memory counts too
#else
// 64 MiB is a 32nd of the 2 GiB files, so a tool that loaded a whole file could not stay below it.
constexpr long kPeakLimitKib = 64 * 1024;
#endif

// A 2 GiB file (sparse: it costs no disk) is dumped with the memory of a few records, not
// of the file: an MSCAN.DAT of 32,768 users of 64 KiB each to its end, a FASTECHO.CFG at
// the head of a 2 GiB file, and a MAREAS.DAT of 5.6 million records into a reader that
// stops after a megabyte.
TEST(ToolDump, A2GiBFileIsDumpedInBoundedMemory) {
    TempDir dir;
    // The LL matters: 2 shifted by 30 is 2147483648, one more than a 32-bit int can hold.
    const long long size = 2LL << 30;
    WriteFile(dir / "MSCAN.DAT", {});
    // The product is 2147450880 bytes, exactly 32768 whole records, so no torn record comes into
    // play. Truncate lengthens the empty file with a hole that reads as zeros.
    Truncate(dir / "MSCAN.DAT", 65535LL * 32768);
    Bbs bbs = SampleBbs();
    WriteBbs(dir.path(), bbs);
    // Lengthening keeps what WriteBbs put at the head, so the dump finds a valid header and its
    // records before the hole.
    Truncate(FastEchoPath(dir.path()), size);
    WriteFile(dir / "MAREAS.DAT", {});
    Truncate(dir / "MAREAS.DAT", size);

    // A pipeline's status is that of its last command, head, so the third case saves the tool's
    // own code in a file and exits with that. A tool killed by the broken pipe would leave 141
    // there; 74 means it noticed the failed write and ended by itself. In the fourth case
    // /dev/full refuses each write for want of space, which must give 74 as well.
    struct Case {
        std::string shell;
        int code;
    } cases[] = {
        {"\"$TOOL\" dump " + (dir / "MSCAN.DAT") + " --mscanrecsize 65535 >/dev/null", 0},
        {"\"$TOOL\" dump " + FastEchoPath(dir.path()) + " >/dev/null", 0},
        {"{ \"$TOOL\" dump " + (dir / "MAREAS.DAT") + "; echo $? >" + (dir / "code") +
             "; } | head -c 1000000 >/dev/null; exit $(cat " + (dir / "code") + ")",
         74},
        {"\"$TOOL\" dump " + (dir / "MAREAS.DAT") + " >/dev/full", 74},
    };
    for (const Case& c : cases) {
        Measured m = RunMeasured(c.shell);
        EXPECT_EQ(m.code, c.code) << c.shell;
        EXPECT_LT(m.peakKib, kPeakLimitKib) << c.shell;
        // A property recorded again under the same key replaces the earlier value, so the report
        // keeps the last case only. The printed line gives the peak of each.
        RecordProperty("peakKib", std::to_string(m.peakKib));
        std::printf("peak %ld KiB: %s\n", m.peakKib, c.shell.c_str());
    }
}

}  // namespace
