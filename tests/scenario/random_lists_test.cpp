// zorva-tool import on generated BBSes, once from FASTECHO.CFG and once from the same areas
// written as a fidoconfig: the exit codes, MAREAS.DAT (time stamps aside) and MSCAN.DAT
// must agree. The BBS is first cut to what a fidoconfig line can say as FASTECHO.CFG says
// it: texts without the characters that line would read otherwise, paths on a drive in
// upper case, as the host's names are written (and the DOS view shows them), each address the first AKA of its zone (so that
// the very address and the zone pick one AKA), a description for every area; a seed
// whose FASTECHO.CFG is cut short is passed over. A failure names its seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/area_lists.h"
#include "fixtures/random_bbs.h"
#include "harness/pty_screen.h"

namespace {

using fixtures::Bytes;

constexpr uint32_t kSeeds = 60;

bool Plain(const std::string& text) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x21 || u >= 0x7f || std::string("\"#[]`;\\").find(c) != std::string::npos) return false;
    }
    return !text.empty();
}

bool PlainPath(const std::string& path, fixtures::Layout layout) {
    if (path.size() < 4 || (path[0] != 'C' && path[0] != 'D') || path[1] != ':' || path[2] != '\\') return false;
    std::string rest = path.substr(3);
    for (char& c : rest) c = c == '\\' ? 'x' : c;
    if (!Plain(rest)) return false;
    // The host's names are written in the BBS's one letter case; the path must be that.
    (void)layout;
    for (char c : path)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

Bytes WithoutStamps(Bytes mareas) {
    for (size_t at = 0; at + fixtures::kMAreaSize <= mareas.size(); at += fixtures::kMAreaSize)
        fixtures::PutU32(mareas, at + 331, 0);
    return mareas;
}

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
        o.exe = ZORVA_TOOL_EXE;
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

TEST(RandomLists, FidoconfigImportsAsFastEchoDoes) {
    const fixtures::Layout layout = fixtures::ThisBuild();
    int compared = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        fixtures::RandomBbs r = fixtures::GenerateBbs(seed, layout);
        if (r.fastEchoCut != 0 || (layout == fixtures::Layout::Os2 && r.hostCase != 0)) continue;
        fixtures::FastEchoFile& fe = r.bbs.fastecho;
        std::vector<fixtures::FeArea> kept;
        for (fixtures::FeArea a : fe.areas) {
            if (a.description.empty()) a.description = a.tag.substr(0, 40);
            if (!Plain(a.tag) || a.description.find_first_of("\"#[]`") != std::string::npos ||
                !PlainPath(a.path, layout))
                continue;
            kept.push_back(a);
        }
        fe.areas = kept;
        fe.areaCount = -1;
        // A fidoconfig knows a group only by its areas: a group none is left in is refused
        // there as a mistake, while FastEcho's named group imports nothing.
        std::string group = r.group;
        for (char& c : group) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        bool inGroup = group == "ALL";
        for (const fixtures::FeArea& a : kept) {
            const char label = a.group < 26 ? char('A' + a.group) : char('1' + (a.group - 26));
            inGroup = inGroup || (group.size() == 1 && group[0] == label);
        }
        if (!inGroup) continue;
        for (fixtures::FeAddress& address : fe.addresses) {
            for (const fixtures::Aka& aka : r.bbs.network.aka) {
                if (aka.zone == address.zone) {
                    address = {aka.zone, aka.net, aka.node, aka.point};
                    break;
                }
            }
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + fixtures::DescribeBbs(r));

        Tree byFastEcho(r), byList(r);
        const std::string listPath = byList.dir / "C/FIDO.CFG";
        fixtures::WriteText(listPath, fixtures::FidoconfigText(fe, [&](const std::string& dos) {
                                return fixtures::RandomBbsHostPath(byList.dir.path(), r, dos);
                            }));
        std::string errA, errB;
        harness::ExitStatus a = byFastEcho.Tool({"import", r.group, "--yes"}, errA);
        harness::ExitStatus b = byList.Tool({"import", r.group, "--yes", "--from", listPath}, errB);
        ASSERT_TRUE(a.exited && b.exited);
        EXPECT_EQ(a.code, b.code) << errA << "\n----\n" << errB;
        EXPECT_EQ(fixtures::Hex(WithoutStamps(byFastEcho.Data("MAREAS.DAT"))),
                  fixtures::Hex(WithoutStamps(byList.Data("MAREAS.DAT"))))
            << errA << "\n----\n" << errB;
        EXPECT_EQ(fixtures::Hex(byFastEcho.Data("MSCAN.DAT")), fixtures::Hex(byList.Data("MSCAN.DAT")));
        if (HasFailure()) return;
        ++compared;
    }
    EXPECT_GE(compared, 10) << "too many seeds passed over";
}

}  // namespace
