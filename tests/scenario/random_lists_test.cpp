// zorva-tool import on generated BBSes, once from FASTECHO.CFG and once from the same areas
// written as each other tosser's list: the exit codes, MAREAS.DAT (time stamps aside) and
// MSCAN.DAT must agree. Each list says less than FASTECHO.CFG, so the generator first cuts
// the BBS to what the list can say; a seed with nothing for a list is passed over. A
// failure names its seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/random_bbs.h"
#include "harness/pty_screen.h"
#include "import/base_name.h"
#include "platform/dos_path.h"

namespace {

using fixtures::Bytes;

// Seeds compared per list form and build, of at most kLastSeed.
constexpr int kCompared = 24;
constexpr uint32_t kLastSeed = 200;

struct Tree {
    fixtures::TempDir dir;
    std::string prog, drives;
    const fixtures::RandomBbs& r;
    explicit Tree(const fixtures::RandomBbs& bbs) : r(bbs) {
        prog = dir / "C/PROG";
        drives = fixtures::WriteRandomBbs(dir.path(), prog, r);
    }
    Bytes Data(const std::string& name) const {
        return fixtures::ReadFile(fixtures::RandomBbsHostPath(dir.path(), r, r.bbs.config.datapath + name));
    }
    harness::ExitStatus Tool(std::vector<std::string> args, std::string& err) const {
        harness::RunOptions o;
        o.exe = harness::ToolExe();
        o.copyExe = false;
        o.noTerminal = true;
        o.cwd = prog;
        o.env = {{"ZORVA_DRIVES", drives}};
        args.insert(args.begin(), {"--defaults", prog + "/ZORVA.DAT"});
        o.args = args;
        harness::Session s(o);
        harness::ExitStatus end = s.WaitExit(30000);
        err = s.Stdout() + s.Stderr();
        return end;
    }
};

class RandomLists : public testing::TestWithParam<fixtures::ListForm> {};

TEST_P(RandomLists, ImportsAsFastEchoDoes) {
    const fixtures::Layout layout = fixtures::ThisBuild();
    fixtures::ListRules rules;
    rules.isDosName = [](const std::string& name) { return IsDosName(name); };
    rules.baseNameForTag = [](const std::string& tag, const std::function<bool(const std::string&)>& taken) {
        return BaseNameForTag(tag, taken);
    };
    int compared = 0, imported = 0;
    for (uint32_t seed = 1; seed <= kLastSeed && compared < kCompared; ++seed) {
        const fixtures::RandomBbs generated = fixtures::GenerateBbs(seed, layout);
        const fixtures::RandomList cut = fixtures::RandomBbsAsList(generated, GetParam(), "", rules);
        if (!cut.usable) continue;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + fixtures::DescribeBbs(cut.bbs));
        // Both trees hold the cut BBS, the list's tree the list too, with its host paths.
        Tree byFastEcho(cut.bbs), byList(cut.bbs);
        const fixtures::RandomList list = fixtures::RandomBbsAsList(generated, GetParam(), byList.dir.path(), rules);
        const std::string listPath = byList.dir / "C/AREAS.LST";
        fixtures::WriteText(listPath, list.text);

        std::vector<std::string> fromList = {
            "import", list.group, "--yes", "--from", listPath, "--from-format", fixtures::ListFormName(GetParam())};
        fromList.insert(fromList.end(), list.options.begin(), list.options.end());
        std::string errA, errB;
        harness::ExitStatus a = byFastEcho.Tool({"import", list.group, "--yes"}, errA);
        harness::ExitStatus b = byList.Tool(fromList, errB);
        ASSERT_TRUE(a.exited && b.exited);
        EXPECT_EQ(a.code, b.code) << errA << "\n----\n" << errB;
        const Bytes mareasA = fixtures::WithoutStamps(byFastEcho.Data("MAREAS.DAT"));
        EXPECT_EQ(fixtures::Hex(mareasA), fixtures::Hex(fixtures::WithoutStamps(byList.Data("MAREAS.DAT"))))
            << errA << "\n----\n"
            << errB;
        EXPECT_EQ(fixtures::Hex(byFastEcho.Data("MSCAN.DAT")), fixtures::Hex(byList.Data("MSCAN.DAT")));
        if (HasFailure()) return;
        ++compared;
        imported += int(mareasA.size() / fixtures::kMAreaSize) - int(cut.bbs.bbs.mareas.size());
    }
    EXPECT_EQ(compared, kCompared) << "too many seeds passed over";
    EXPECT_GE(imported, 10) << "too few areas imported to prove anything";
}

INSTANTIATE_TEST_SUITE_P(EachList, RandomLists,
                         testing::Values(fixtures::ListForm::kFidoconfig, fixtures::ListForm::kAreasBbs,
                                         fixtures::ListForm::kNa),
                         [](const testing::TestParamInfo<fixtures::ListForm>& info) {
                             std::string name = fixtures::ListFormName(info.param);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
