// zorva, `zorva-tool plan` and `zorva-tool import` on generated BBSes: for each seed the
// BBS is written three times; plan runs on the first (and changes nothing), zorva on the
// second (for every third seed: the terminal run is the slow one), import on the third.
// The plan must name what import then does, record by record and field by field; import
// must leave every file of the tree as zorva does, byte for byte, the new records' time
// stamps aside; the exit codes and zorva's screen must tell the same end.
//
// A failure names its seed. ZORVA_SEED=N runs that seed alone (zorva included);
// ZORVA_SEED_BASE=N shifts every seed by N, to look at other BBSes than the usual ones;
// `mkbbs DIR dos|os2 N` writes seed N's BBS to run the programs on by hand.
#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/random_bbs.h"
#include "harness/pty_screen.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using nlohmann::json;

// 300 seeds a build; a third of them where the programs carry the sanitizers, which run
// the same paths several times slower and look for another kind of fault.
#if defined(ZORVA_SANITIZED_PROGRAMS)
constexpr int kBlocks = 10;
#else
constexpr int kBlocks = 30;
#endif
constexpr int kSeedsPerBlock = 10;
constexpr int kZorvaEvery = 3;

std::optional<uint32_t> EnvNumber(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return uint32_t(std::strtoul(v, nullptr, 10));
}

// Every file and directory of a tree, by path below it; the program's own copy left out.
using Snapshot = std::map<std::string, Bytes>;
Snapshot Snap(const std::string& root) {
    Snapshot s;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = e.path().string().substr(root.size());
        if (e.is_directory())
            s[rel + "/"] = {};
        else if (e.path().filename() != "zorva")
            s[rel] = fixtures::ReadFile(e.path().string());
    }
    return s;
}

// The host file in `dir` whose name is `name` in any letter case; empty when none.
std::string FindFile(const std::string& dir, const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(),
                                                  [](char a, char b) { return std::toupper(a) == std::toupper(b); }))
            return e.path().string();
    }
    return "";
}

std::string Utf8(const std::string& cp437) {
    std::string s;
    for (char c : cp437) s += harness::Cp437ToUtf8(uint8_t(c));
    return s;
}

// The record's fields as plan and import name them in their JSON.
json RecordJson(const fixtures::MArea& a) {
    return {{"name", Utf8(a.name)},
            {"msgpath", Utf8(a.msgpath)},
            {"filename", Utf8(a.filename)},
            {"infofile", Utf8(a.infofile)},
            {"readacs", Utf8(a.readacs)},
            {"postacs", Utf8(a.postacs)},
            {"sysopacs", Utf8(a.sysopacs)},
            {"netacs", Utf8(a.netacs)},
            {"maxmsgs", a.maxmsgs},
            {"maxdays", a.maxdays},
            {"flags", a.flags},
            {"baseformat", a.baseformat},
            {"areatype", a.areatype},
            {"anontype", a.anontype},
            {"posttype", a.posttype},
            {"origin", Utf8(a.origin)},
            {"kludgecolor", a.kludgecolor},
            {"quotecolor", a.quotecolor},
            {"tearcolor", a.tearcolor},
            {"origincolor", a.origincolor},
            {"akanum", a.akanum},
            {"scantype", a.scantype},
            {"qwkindex", a.qwkindex},
            {"textcolor", a.textcolor},
            {"anontracking", a.anontracking},
            {"signatures", a.signatures}};
}

// One tree of the seed's BBS, with ZORVA.DAT in C/PROG, the current directory of both programs.
struct Tree {
    fixtures::TempDir dir;
    const fixtures::RandomBbs& r;
    std::string prog, drives;

    explicit Tree(const fixtures::RandomBbs& bbs) : r(bbs) {
        prog = dir / "C/PROG";
        drives = fixtures::WriteRandomBbs(dir.path(), prog, r);
    }
    std::string DataDir() const { return fixtures::RandomBbsHostPath(dir.path(), r, r.bbs.config.datapath); }
    Bytes Data(const std::string& name) const {
        std::string path = FindFile(DataDir(), name);
        return path.empty() ? Bytes{} : fixtures::ReadFile(path);
    }

    struct End {
        harness::ExitStatus status;
        std::string out, err, screen;
    };
    End Tool(std::vector<std::string> args) const {
        harness::RunOptions o;
        o.exe = harness::ToolExe();
        o.copyExe = false;
        o.noTerminal = true;
        o.cwd = prog;
        o.env = {{"ZORVA_DRIVES", drives}};
        args.insert(args.begin(), {"--defaults", prog + "/ZORVA.DAT"});
        o.args = args;
        harness::Session s(o);
        End end;
        end.status = s.WaitExit(30000);
        end.out = s.Stdout();
        end.err = s.Stderr();
        return end;
    }
    // zorva to its end: the key at the group screen, unless it ends before it.
    End Zorva() const {
        harness::RunOptions o;
        o.programDir = prog;
        o.env = {{"ZORVA_DRIVES", drives}};
        harness::Session s(o);
        End end;
        const std::string prompt = harness::Utf8ToCp437("Which Group would you like to import?");
        s.WaitUntil([&] { return s.Contains(prompt) || !s.Running(); }, "the group screen or the end", 30000);
        if (s.Contains(prompt)) s.Press(r.key);
        end.status = s.WaitExit(30000);
        end.screen = s.ScreenText();
        return end;
    }
};

// Lines 2 and 3 of a restore point's note: the sizes and digests of its pair and how many
// records its run appended. Line 1 names the run (program, time, process), and the digests
// after line 3 are of records that carry their time stamps.
Bytes NoteWithoutRunAndStamps(const Bytes& text) {
    std::vector<size_t> ends;
    for (size_t i = 0; i + 1 < text.size() && ends.size() < 3; ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') ends.push_back(i);
    if (ends.size() < 3) return text;
    return Bytes(text.begin() + long(ends[0]) + 2, text.begin() + long(ends[2]));
}

int32_t HighestQwk(const std::vector<fixtures::MArea>& areas) {
    int32_t high = areas.front().qwkindex;
    for (const fixtures::MArea& a : areas) high = std::max(high, a.qwkindex);
    return high;
}

void CheckSeed(uint32_t seed, bool withZorva) {
    const fixtures::RandomBbs r = fixtures::GenerateBbs(seed, fixtures::ThisBuild());
    SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun: ZORVA_SEED=" + std::to_string(seed) +
                 " ZORVA_TEST_BUILD=" + fixtures::BuildName(fixtures::ThisBuild()) +
                 " zorva_scenarios --gtest_filter='*RandomAgreement*'): " + fixtures::DescribeBbs(r));
    const size_t whole = r.bbs.mareas.size();

    // plan: its answer, and not a byte changed.
    Tree byPlan(r);
    const Snapshot pristine = Snap(byPlan.dir.path());
    Tree::End planEnd = byPlan.Tool({"plan", r.group, "--json"});
    ASSERT_TRUE(planEnd.status.exited && planEnd.status.code == 0) << planEnd.err;
    const json plan = json::parse(planEnd.out, nullptr, false);
    ASSERT_FALSE(plan.is_discarded()) << planEnd.out;
    EXPECT_TRUE(Snap(byPlan.dir.path()) == pristine) << "plan changed the tree";

    EXPECT_EQ(plan["existingAreas"], whole);
    EXPECT_EQ(plan["highQwkIndex"], HighestQwk(r.bbs.mareas));
    const bool cutOff = plan["cutOffRun"] == true;
    EXPECT_EQ(cutOff, r.marker == fixtures::LeftMarker::kCutOff);
    const bool node = !plan["activeNode"].is_null();
    bool limit = false;
    int imported = 0;
    json upToLimit = json::array();  // what an import walks: every area up to the limit
    for (const json& a : plan["areas"]) {
        if (!limit) upToLimit.push_back(a);
        if (a["outcome"] == "limit") limit = true;
        if (a["outcome"] == "import") ++imported;
    }
    EXPECT_EQ(plan["imported"], imported);
    // One area per bit of a scan record, at most 32768; the limit stops the walk when they are used.
    const int64_t slots = std::min<int64_t>(8 * int64_t(r.bbs.config.mscanrecsize), 32768);
    EXPECT_EQ(plan["areaLimit"], slots);
    if (limit)
        EXPECT_EQ(int64_t(whole) + imported, std::max<int64_t>(slots, int64_t(whole)));
    else
        EXPECT_LE(int64_t(whole) + imported, std::max<int64_t>(slots, int64_t(whole)));
    const bool refused = cutOff || node;
    const int toolCode = cutOff ? 65 : node ? 75 : limit ? 3 : 0;
    const int zorvaCode = cutOff ? 65 : 0;

    // import: the plan's areas and records are what it appended.
    Tree byTool(r);
    const Bytes mareasBefore = byTool.Data("MAREAS.DAT"), mscanBefore = byTool.Data("MSCAN.DAT");
    const Snapshot toolBefore = Snap(byTool.dir.path());
    Tree::End importEnd = byTool.Tool({"import", r.group, "--yes", "--json"});
    ASSERT_TRUE(importEnd.status.exited) << importEnd.err;
    EXPECT_EQ(importEnd.status.code, toolCode) << importEnd.err;
    const Bytes mareasAfter = byTool.Data("MAREAS.DAT"), mscanAfter = byTool.Data("MSCAN.DAT");
    if (refused) {
        // The import checks everything before its first change: a refusal changes nothing.
        EXPECT_TRUE(Snap(byTool.dir.path()) == toolBefore) << "the refused import changed the tree";
    } else {
        const json done = json::parse(importEnd.out, nullptr, false);
        ASSERT_FALSE(done.is_discarded()) << importEnd.out << importEnd.err;
        EXPECT_EQ(done["areas"], upToLimit);
        EXPECT_EQ(done["imported"], imported);
        // The old records stay; the new ones follow the last whole record, the plan's in order.
        const size_t kept = whole * fixtures::kMAreaSize;
        ASSERT_EQ(mareasAfter.size(),
                  imported > 0 ? kept + size_t(imported) * fixtures::kMAreaSize : mareasBefore.size());
        EXPECT_EQ(fixtures::Slice(mareasAfter, 0, kept), fixtures::Slice(mareasBefore, 0, kept));
        size_t next = whole;
        for (const json& a : upToLimit) {
            if (a["outcome"] != "import") continue;
            EXPECT_EQ(a["areaNumber"], next + 1) << a["tag"];
            json got = RecordJson(fixtures::DecodeMArea(mareasAfter, next * fixtures::kMAreaSize));
            for (const auto& [field, value] : got.items())
                EXPECT_EQ(a["record"][field], value) << a["tag"] << " field " << field;
            ++next;
        }
        // Only the bits of the new areas change, in every user's scan record.
        ASSERT_EQ(mscanAfter.size(), mscanBefore.size());
        const size_t R = r.bbs.config.mscanrecsize;
        int64_t changed = 0;
        for (size_t u = 0; R > 0 && (u + 1) * R <= mscanAfter.size(); ++u) {
            bool differs = false;
            for (size_t k = 0; k < 8 * R; ++k) {
                const bool was = fixtures::ScanBit(mscanBefore, u * R, int(k)),
                           is = fixtures::ScanBit(mscanAfter, u * R, int(k));
                if (was != is) differs = true;
                if (was != is && (k < whole || k >= next))
                    ADD_FAILURE() << "user " << u + 1 << " bit of area " << k + 1;
            }
            changed += differs;
        }
        EXPECT_EQ(plan["usersChanged"], changed);
        EXPECT_EQ(done["usersChanged"], changed);
        EXPECT_EQ(plan["mareasGrowth"], int64_t(mareasAfter.size()) - int64_t(mareasBefore.size()));
    }

    if (!withZorva) return;
    Tree byZorva(r);
    Tree::End zorvaEnd = byZorva.Zorva();
    ASSERT_TRUE(zorvaEnd.status.exited) << zorvaEnd.screen;
    EXPECT_EQ(zorvaEnd.status.code, zorvaCode) << zorvaEnd.screen;
    const std::string& screen = zorvaEnd.screen;
    auto shows = [&](const std::string& text) { return screen.find(text) != std::string::npos; };
    if (cutOff)
        EXPECT_TRUE(shows("An earlier run did not finish")) << screen;
    else if (node)
        EXPECT_TRUE(shows(" Node " + std::to_string(plan["activeNode"].get<int>()) + " is active!")) << screen;
    else if (limit)
        EXPECT_TRUE(shows("You have reached the maximum number of messages bases")) << screen;
    else
        EXPECT_TRUE(shows("Total # of message bases imported = " + std::to_string(imported))) << screen;

    // Every file of the two trees, byte for byte, the new records' stamps aside.
    Snapshot z = Snap(byZorva.dir.path()), t = Snap(byTool.dir.path());
    const std::string mareasName = FindFile(byZorva.DataDir(), "MAREAS.DAT").substr(byZorva.dir.path().size());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : z) names.push_back(name);
    for (const auto& [name, bytes] : t)
        if (!z.count(name)) names.push_back(name);
    // zorva refuses an active node after it has made its backups (over any temporary
    // file a copy left, and after erasing the marker of an earlier run that changed
    // nothing); the import refuses it before any change.
    auto touchedBeforeNodeCheck = [](std::string name) {
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        return name.ends_with(".BAK") || name.ends_with(".$$$") || name.ends_with("/ZORVA.RUN");
    };
    for (const std::string& name : names) {
        if (node && !cutOff && touchedBeforeNodeCheck(name)) continue;
        // zorva makes its backups before a refusal that the tool's import makes first, and
        // the restore note with them.
        if ((!z.count(name) || !t.count(name)) && name.find("/RESTORE/") != std::string::npos) continue;
        if (!z.count(name) || !t.count(name)) {
            ADD_FAILURE() << name << " is left by " << (z.count(name) ? "zorva" : "zorva-tool import") << " only";
            continue;
        }
        Bytes a = z[name], b = t[name];
        if (name == mareasName) a = fixtures::WithoutStamps(a, whole), b = fixtures::WithoutStamps(b, whole);
        if (name.find("/RESTORE/") != std::string::npos && name.ends_with(".INF"))
            a = NoteWithoutRunAndStamps(a), b = NoteWithoutRunAndStamps(b);
        if (a == b) continue;
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        ADD_FAILURE() << name << " differs between zorva (" << a.size() << " bytes) and zorva-tool import (" << b.size()
                      << " bytes) from byte " << at << ":\n  " << fixtures::Hex(a, at, 32) << "\n  "
                      << fixtures::Hex(b, at, 32);
    }
}

class RandomAgreement : public ::testing::TestWithParam<int> {};

TEST_P(RandomAgreement, PlanZorvaAndImportAgree) {
    const int block = GetParam();
    if (std::optional<uint32_t> one = EnvNumber("ZORVA_SEED")) {
        if (block != 0) GTEST_SKIP() << "ZORVA_SEED runs one seed, in block 0";
        CheckSeed(*one, true);
        return;
    }
    const uint32_t base = EnvNumber("ZORVA_SEED_BASE").value_or(0);
    for (int i = 0; i < kSeedsPerBlock; ++i) {
        const uint32_t seed = base + uint32_t(block * kSeedsPerBlock + i);
        CheckSeed(seed, seed % kZorvaEvery == 0);
        if (HasFailure()) break;  // one failing seed at a time: rerun it alone
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomAgreement, ::testing::Range(0, kBlocks));

}  // namespace
