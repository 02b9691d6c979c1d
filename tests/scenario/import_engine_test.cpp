// zorva-tool's import checks everything it needs before its first change, and plan, the
// same run with writing switched off, says what the import then does: a refused import
// leaves every file as it was (no backup, no TGLOCK.1, no marker), and plan names the
// refusal or fails as the import does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "scenario/tool_tree.h"

namespace {

namespace fs = std::filesystem;
using tooltree::Tree;

// Every file of the tree with its bytes (a directory or FIFO as a marker of its kind);
// the program, copied in for each run, aside.
std::map<std::string, std::string> Files(const Tree& t) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(t.dir.path())) {
        const std::string name = e.path().string();
        if (e.path().filename() == "zorva-tool") continue;
        if (e.is_directory()) {
            files[name] = "<dir>";
        } else if (e.is_fifo()) {
            files[name] = "<fifo>";
        } else {
            fixtures::Bytes b = fixtures::ReadFile(name);
            files[name] = std::string(b.begin(), b.end());
        }
    }
    return files;
}

// The names of the files made, removed or changed since `before`.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before, const Tree& t) {
    const std::map<std::string, std::string> now = Files(t);
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : now) {
        auto was = before.find(name);
        if (was == before.end() || was->second != bytes) changed.push_back(name);
    }
    for (const auto& [name, bytes] : before)
        if (now.count(name) == 0) changed.push_back(name + " (removed)");
    return changed;
}

void Replace(const std::string& path, bool fifo) {
    fs::remove(path);
    if (fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
    } else {
        fs::create_directory(path);
    }
}

struct Refusal {
    const char* name;
    std::function<void(fixtures::Bbs&)> bbs;  // before the tree is written
    std::function<void(Tree&)> files;         // after
    int importCode;
    const char* importSays;
    int planCode;             // plan's exit code; 0: it tells the refusal
    const char* planRefusal;  // plan --json: the key that is true, when planCode is 0
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

void NoBbsChange(fixtures::Bbs&) {}
void NoFileChange(Tree&) {}

std::function<void(Tree&)> InPlaceOf(std::function<std::string(const Tree&)> path, bool fifo) {
    return [path, fifo](Tree& t) { Replace(path(t), fifo); };
}
std::function<std::string(const Tree&)> Data(const char* name) {
    return [name](const Tree& t) { return t.Data(name); };
}

const std::vector<Refusal>& Refusals() {
    static const std::vector<Refusal> refusals = {
        {"NetworkMissing", NoBbsChange, [](Tree& t) { fs::remove(t.Data("NETWORK.DAT")); }, 66, "NETWORK.DAT not found",
         66, nullptr},
        {"NodesMissing", NoBbsChange, [](Tree& t) { fs::remove(t.Data("NODES.DAT")); }, 66, "NODES.DAT not found", 66,
         nullptr},
        {"MAreasDirectory", NoBbsChange, InPlaceOf(Data("MAREAS.DAT"), false), 74, "MAREAS.DAT", 74, nullptr},
        {"MScanDirectory", NoBbsChange, InPlaceOf(Data("MSCAN.DAT"), false), 74, "MSCAN.DAT", 74, nullptr},
        {"MScanFifo", NoBbsChange, InPlaceOf(Data("MSCAN.DAT"), true), 74, "MSCAN.DAT", 74, nullptr},
        {"NodesDirectory", NoBbsChange, InPlaceOf(Data("NODES.DAT"), false), 74, "NODES.DAT", 74, nullptr},
        {"NetworkFifo", NoBbsChange, InPlaceOf(Data("NETWORK.DAT"), true), 74, "NETWORK.DAT", 74, nullptr},
        {"FastEchoDirectory", NoBbsChange,
         InPlaceOf([](const Tree& t) { return fixtures::FastEchoPath(t.dir.path()); }, false), 74, "FASTECHO.CFG", 74,
         nullptr},
        {"ConfigFifo", NoBbsChange, InPlaceOf([](const Tree& t) { return fixtures::ConfigTgPath(t.dir.path()); }, true),
         74, "CONFIG.TG", 74, nullptr},
        {"MScanTorn", NoBbsChange,
         [](Tree& t) {
             fixtures::Bytes b = t.Read("MSCAN.DAT");
             b.resize(b.size() + 5, 0);
             fixtures::WriteFile(t.Data("MSCAN.DAT"), b);
         },
         65, "not a whole number of scan records", 0, "tornScanFile"},
        {"MScanRecordLargerThanFile", NoBbsChange,
         [](Tree& t) {
             // CONFIG.TG's mscanrecsize (at 1240) says 65535 over scan records of 64 bytes.
             const std::string config = fixtures::ConfigTgPath(t.dir.path());
             fixtures::Bytes b = fixtures::ReadFile(config);
             fixtures::PutU16(b, 1240, 65535);
             fixtures::WriteFile(config, b);
         },
         65, "not a whole number of scan records", 0, "tornScanFile"},
        {"NodeActive",
         [](fixtures::Bbs& b) {
             b.nodeStatuses = {0, 0, 2};
         },
         NoFileChange, 75, "node 3 is active", 0, "activeNode"},
    };
    return refusals;
}

class RefusedImport : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedImport, ChangesNothingAndPlanSaysSo) {
    const Refusal& r = GetParam();
    fixtures::Bbs bbs = fixtures::SampleBbs();
    r.bbs(bbs);
    Tree t(bbs);
    t.Write();
    r.files(t);
    const std::map<std::string, std::string> before = Files(t);

    for (const char* group : {"all", "a"}) {
        tooltree::ToolResult end = t.Tool({"import", group, "--yes"});
        EXPECT_EQ(end.code, r.importCode) << group << ": " << end.out << end.err;
        EXPECT_NE(end.err.find(r.importSays), std::string::npos) << end.err;
        if (r.importCode == 74) { EXPECT_NE(end.err.find("DOS error 5"), std::string::npos) << end.err; }
        EXPECT_EQ(Changed(before, t), std::vector<std::string>{}) << group << ": the refused import changed these";
    }

    tooltree::ToolResult plan = t.Tool({"plan", "a", "--json"});
    EXPECT_EQ(plan.code, r.planCode) << plan.out << plan.err;
    if (r.planCode == 0) {
        nlohmann::json p = nlohmann::json::parse(plan.out, nullptr, false);
        ASSERT_FALSE(p.is_discarded()) << plan.out;
        EXPECT_TRUE(p[r.planRefusal].is_number() || p[r.planRefusal] == true) << plan.out;
        tooltree::ToolResult text = t.Tool({"plan", "a"});
        EXPECT_NE(text.out.find("An import now would be refused"), std::string::npos) << text.out;
    } else {
        EXPECT_NE(plan.err.find(r.importSays), std::string::npos) << plan.err;
    }
    EXPECT_EQ(Changed(before, t), std::vector<std::string>{}) << "plan changed these";
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedImport, ::testing::ValuesIn(Refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// A torn MAREAS.DAT (a partial record at its end): the import writes its new records from
// the partial one on, and plan's growth is what the import then adds, in bytes.
TEST(PlanAgreesWithImport, GrowthOfATornMAreas) {
    Tree t;
    t.Write();
    fixtures::Bytes mareas = t.Read("MAREAS.DAT");
    mareas.resize(mareas.size() + 100, 0x5A);
    fixtures::WriteFile(t.Data("MAREAS.DAT"), mareas);

    tooltree::ToolResult plan = t.Tool({"plan", "a", "--json"});
    ASSERT_EQ(plan.code, 0) << plan.err;
    nlohmann::json p = nlohmann::json::parse(plan.out, nullptr, false);
    ASSERT_FALSE(p.is_discarded()) << plan.out;
    ASSERT_GT(p["imported"].get<int>(), 0);
    tooltree::ToolResult text = t.Tool({"plan", "a"});
    EXPECT_NE(text.out.find("grows by " + std::to_string(p["mareasGrowth"].get<int64_t>()) + " bytes"),
              std::string::npos)
        << text.out;

    tooltree::ToolResult import = t.Tool({"import", "a", "--yes"});
    ASSERT_EQ(import.code, 0) << import.err;
    const int64_t grown = int64_t(t.Read("MAREAS.DAT").size()) - int64_t(mareas.size());
    EXPECT_EQ(p["mareasGrowth"].get<int64_t>(), grown);
    EXPECT_EQ(grown, p["imported"].get<int64_t>() * int64_t(fixtures::kMAreaSize) - 100);
}

}  // namespace
