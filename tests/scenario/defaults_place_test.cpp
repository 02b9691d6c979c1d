// Where ZORVA.DAT is found, as root and as a plain user: ZORVA_DEFAULTS, then beside the
// program when it is there or the program's directory may be written, then the user's
// configuration directory, where a first start makes it. Every failure on it names the
// file, its host path and the cause before zorva's report.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "fixtures/writers.h"
#include "harness/pty_screen.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* BuildDir() { return fixtures::BuildName(fixtures::ThisBuild()); }

enum class Role { kRoot, kPlain };

// The uid a role runs as: root runs as the tests do; a plain user is nobody, which needs
// the tests to run as root.
int UidOf(Role role) { return role == Role::kPlain ? harness::kPlainUser : -1; }

// A sample BBS on drive C in a directory everyone may enter. The BBS files and HOME are
// the role's; PROG, the program's directory, is root's (0755), so a plain user may not
// write in it; MINE is a program directory of the role's own.
struct Tree {
    fixtures::TempDir dir;
    Role role;

    explicit Tree(Role r) : role(r) {
        fixtures::WriteSampleBbs(dir.path());
        fixtures::MakeDirs(dir / "PROG");
        fixtures::MakeDirs(dir / "MINE");
        fixtures::MakeDirs(dir / "HOME");
        Own();
    }
    // Everything but PROG belongs to the role; PROG and what is in it stays root's.
    void Own() const {
        chmod(dir.path().c_str(), 0755);
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            const std::string p = e.path().string();
            chmod(p.c_str(), e.is_directory() ? 0755 : 0644);
            const bool roots = p.rfind(dir / "PROG", 0) == 0;
            if (role == Role::kPlain && !roots) chown(p.c_str(), harness::kPlainUser, harness::kPlainUser);
        }
    }
    std::string Config() const { return dir / "HOME/.config/zorva/" + std::string(BuildDir()) + "/ZORVA.DAT"; }
    // A ZORVA.DAT whose read ACS tells it from the others.
    void Defaults(const std::string& path, const std::string& readAcs) const {
        fixtures::ZorvaDefaults d = fixtures::SampleDefaults();
        d.readAcs = readAcs;
        fixtures::WriteFile(path, fixtures::ZorvaDatBytes(d, fixtures::ThisBuild()));
        Own();
    }
    harness::RunOptions Options(const std::string& programDir, const std::string& exe, std::vector<std::string> args,
                                std::vector<std::pair<std::string, std::string>> env = {}) const {
        harness::RunOptions o;
        o.exe = exe;
        o.exeName = fs::path(exe).filename().string();
        o.programDir = programDir;
        o.args = std::move(args);
        o.env = {{"ZORVA_DRIVES", fixtures::DrivesValue(dir.path())}, {"HOME", dir / "HOME"}};
        o.env.insert(o.env.end(), env.begin(), env.end());
        o.unsetEnv = {"XDG_CONFIG_HOME", "ZORVA_DEFAULTS"};
        o.cwd = dir.path();
        o.uid = o.gid = UidOf(role);
        // Writing ZORVA.DAT flushes it to the disk, which a busy machine can hold up.
        o.timeoutMs = 60000;
        return o;
    }
};

// The read ACS of the areas plan would import: which ZORVA.DAT zorva-tool read.
struct ToolAnswer {
    int code = -1;
    std::string readAcs, err;
};
ToolAnswer ToolReads(const Tree& t, const std::string& programDir, std::vector<std::string> extra,
                     std::vector<std::pair<std::string, std::string>> env) {
    std::vector<std::string> args = {"plan", "E", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    harness::RunOptions o = t.Options(programDir, harness::ToolExe(), args, env);
    o.noTerminal = true;
    harness::Session s(o);
    ToolAnswer a;
    a.code = s.WaitExit(30000).code;
    a.err = s.Stderr();
    nlohmann::json j = nlohmann::json::parse(s.Stdout(), nullptr, false);
    if (j.is_object())
        for (const auto& area : j["areas"])
            if (area["outcome"] == "import") a.readAcs = area["record"]["readacs"];
    return a;
}

// The read ACS the defaults editor shows: which ZORVA.DAT zorva read. Q saves and ends.
struct ZorvaAnswer {
    int code = -1;
    std::string readAcs, err;
    bool firstRun = false;
};
ZorvaAnswer ZorvaReads(const Tree& t, const std::string& programDir,
                       std::vector<std::pair<std::string, std::string>> env) {
    harness::RunOptions o = t.Options(programDir, harness::ZorvaExe(), {"/C"}, env);
    o.exeName = "zorva";
    o.stderrToPipe = true;
    harness::Session s(o);
    ZorvaAnswer a;
    const auto shown = [&] { return s.Contains("Quit and Save") || s.Contains("Enter the path to FASTECHO.CFG"); };
    s.WaitUntil([&] { return shown() || !s.Running(); }, "the editor, the first start or the end");
    if (s.Contains("Enter the path to FASTECHO.CFG")) {
        a.firstRun = true;
        return a;  // the session's end kills it: nothing is written before the answers
    }
    if (s.Contains("Quit and Save")) {
        // The prompt's cursor comes last, once every row is drawn and the key is asked for.
        s.WaitForCursor(43, 23);
        for (int row = 1; row <= 25; ++row) {
            const std::string text = s.RowTrimmed(row);
            const size_t at = text.find("D. Reading ACS          : ");
            if (at != std::string::npos) a.readAcs = text.substr(at + 26);
        }
        s.Press("Q");
    }
    a.code = s.WaitExit().code;
    a.err = s.Stderr();
    return a;
}

bool SkipUnlessRoot(Role role) { return role == Role::kPlain && geteuid() != 0; }

struct PlaceCase {
    const char* what;
    bool mine;  // the program in MINE (the role's directory), else in PROG (root's)
    bool beside, config, named;
    // What each role's programs read: "beside", "config", "named", "" for none there
    // (the tool's 66, zorva's first start), "refused" (zorva cannot open it: 5).
    const char* rootReads;
    const char* plainToolReads;
    const char* plainZorvaReads;
};

const PlaceCase kPlaceCases[] = {
    {"beside a writable program, and in the configuration directory", true, true, true, false, "beside", "beside",
     "beside"},
    {"only in the configuration directory, the program's root's", false, false, true, false, "", "config", "config"},
    {"beside a program of root's that the user may only read, and in the configuration directory", false, true, true,
     false, "beside", "beside", "refused"},
    {"ZORVA_DEFAULTS names a third, with both others there", false, true, true, true, "named", "named", "named"},
};

class DefaultsPlace : public testing::TestWithParam<Role> {};

TEST_P(DefaultsPlace, TheFirstOfItsPlacesIsTheOneRead) {
    const Role role = GetParam();
    if (SkipUnlessRoot(role)) GTEST_SKIP() << "a plain user's runs need the tests to run as root (setuid)";
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.what);
        Tree t(role);
        const std::string programDir = t.dir / (c.mine ? "MINE" : "PROG");
        if (c.beside) t.Defaults(programDir + "/ZORVA.DAT", "beside");
        if (c.config) t.Defaults(t.Config(), "config");
        std::vector<std::pair<std::string, std::string>> env;
        if (c.named) {
            t.Defaults(t.dir / "named.dat", "named");
            env.push_back({"ZORVA_DEFAULTS", "named.dat"});  // from the current directory
        }
        const std::string tool = role == Role::kRoot ? c.rootReads : c.plainToolReads;
        const std::string zorva = role == Role::kRoot ? c.rootReads : c.plainZorvaReads;

        ToolAnswer a = ToolReads(t, programDir, {}, env);
        if (tool.empty()) {
            EXPECT_EQ(a.code, 66) << a.err;
            EXPECT_TRUE(Has(a.err, "ZORVA.DAT not found: " + programDir + "/ZORVA.DAT")) << a.err;
        } else {
            EXPECT_EQ(a.code, 0) << a.err;
            EXPECT_EQ(a.readAcs, tool) << a.err;
        }

        // A first start broken off may leave its ZORVA.NEW, never a ZORVA.DAT.
        const std::vector<std::string> aside = {"zorva", "zorva-tool", "ZORVA.NEW"};
        const auto before = fixtures::TreeContents(t.dir.path(), aside);
        ZorvaAnswer z = ZorvaReads(t, programDir, env);
        if (zorva.empty()) {
            EXPECT_TRUE(z.firstRun) << "no first start";
        } else if (zorva == "refused") {
            EXPECT_EQ(z.code, 5);
            EXPECT_TRUE(Has(z.err, "zorva: cannot open ")) << z.err;
            EXPECT_TRUE(Has(z.err, "(" + programDir + "/ZORVA.DAT): DOS error 5 (access denied), Permission denied"))
                << z.err;
        } else {
            EXPECT_EQ(z.code, 0) << z.err;
            EXPECT_EQ(z.readAcs, zorva);
        }
        // The editor's Q writes the record back as it was; a first start broken off and
        // a refusal write nothing.
        EXPECT_EQ(fixtures::TreeContents(t.dir.path(), aside), before);
    }
}

// --defaults names the file for zorva-tool over ZORVA_DEFAULTS and every place.
TEST_P(DefaultsPlace, DefaultsOptionComesBeforeTheVariable) {
    const Role role = GetParam();
    if (SkipUnlessRoot(role)) GTEST_SKIP() << "a plain user's runs need the tests to run as root (setuid)";
    Tree t(role);
    t.Defaults(t.dir / "PROG/ZORVA.DAT", "beside");
    t.Defaults(t.Config(), "config");
    t.Defaults(t.dir / "named.dat", "named");
    t.Defaults(t.dir / "option.dat", "option");
    ToolAnswer a =
        ToolReads(t, t.dir / "PROG", {"--defaults", t.dir / "option.dat"}, {{"ZORVA_DEFAULTS", t.dir / "named.dat"}});
    EXPECT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.readAcs, "option");
    // A name ZORVA_DEFAULTS gives that holds nothing is not looked past.
    a = ToolReads(t, t.dir / "PROG", {}, {{"ZORVA_DEFAULTS", t.dir / "gone.dat"}});
    EXPECT_EQ(a.code, 66);
    EXPECT_TRUE(Has(a.err, "ZORVA.DAT not found: " + t.dir / "gone.dat" + ", which ZORVA_DEFAULTS names")) << a.err;
}

void AnswerFirstRun(harness::Session& s) {
    ASSERT_TRUE(s.WaitFor("Enter the path to FASTECHO.CFG: "));
    s.Press("C:\\FE");
    s.Press(harness::key::Enter);
    ASSERT_TRUE(s.WaitFor("Enter the path to CONFIG.TG: "));
    s.Press("C:\\TG");
    s.Press(harness::key::Enter);
    ASSERT_TRUE(s.WaitFor("Quit and Save"));
    s.Press("Q");
}

// The first start makes ZORVA.DAT where the next start will look for it: beside a
// program whose directory the user may write (root may write any), otherwise in the
// user's configuration directory, which it makes, for the user alone.
TEST_P(DefaultsPlace, FirstStartMakesItWhereItWillBeLookedFor) {
    const Role role = GetParam();
    if (SkipUnlessRoot(role)) GTEST_SKIP() << "a plain user's runs need the tests to run as root (setuid)";
    enum class Xdg { kAbsolute, kUnset, kRelative };
    struct Case {
        const char* what;
        Xdg xdg;
    } cases[] = {{"XDG_CONFIG_HOME", Xdg::kAbsolute},
                 {"HOME's .config", Xdg::kUnset},
                 {"a relative XDG_CONFIG_HOME, which the rules ignore", Xdg::kRelative}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t(role);
        std::vector<std::pair<std::string, std::string>> env;
        std::string base = t.dir / "HOME/.config";
        if (c.xdg == Xdg::kAbsolute) {
            fixtures::MakeDirs(t.dir / "XDG");
            t.Own();
            base = t.dir / "XDG";
            env.push_back({"XDG_CONFIG_HOME", base + "/"});
        } else if (c.xdg == Xdg::kRelative) {
            env.push_back({"XDG_CONFIG_HOME", "XDG"});
        }
        harness::RunOptions o = t.Options(t.dir / "PROG", harness::ZorvaExe(), {}, env);
        o.exeName = "zorva";
        harness::Session s(o);
        AnswerFirstRun(s);
        EXPECT_EQ(s.WaitExit().code, 0);

        const std::string made = base + "/zorva/" + BuildDir() + "/ZORVA.DAT";
        const std::string beside = t.dir / "PROG/ZORVA.DAT";
        const std::string where = role == Role::kRoot ? beside : made;
        EXPECT_EQ(fixtures::FileSize(where), long(fixtures::ZorvaDatSize(fixtures::ThisBuild())));
        EXPECT_FALSE(fixtures::Exists(role == Role::kRoot ? made : beside));
        if (role == Role::kPlain) {
            struct stat st {};
            for (const std::string& d : {base + "/zorva", base + "/zorva/" + BuildDir()}) {
                ASSERT_EQ(stat(d.c_str(), &st), 0) << d;
                EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
                EXPECT_EQ(int(st.st_uid), harness::kPlainUser) << d;
            }
        }
        // zorva-tool finds it there too.
        ToolAnswer a = ToolReads(t, t.dir / "PROG", {}, env);
        EXPECT_EQ(a.code, 0) << a.err;
        EXPECT_EQ(a.readAcs, "s20") << a.err;  // NETWORK.DAT's, as the first start takes it
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, DefaultsPlace, testing::Values(Role::kRoot, Role::kPlain),
                         [](const testing::TestParamInfo<Role>& info) {
                             return std::string(info.param == Role::kRoot ? "AsRoot" : "AsPlainUser");
                         });

// A failure on ZORVA.DAT is named, with its host path and cause, on standard error before
// zorva's report, which stays on the screen where the phase left it.
TEST(DefaultsPlaceFailures, ZorvaNamesTheFileBeforeItsReport) {
    {
        SCOPED_TRACE("ZORVA.DAT empty");
        Tree t(Role::kRoot);
        fixtures::WriteFile(t.dir / "MINE/ZORVA.DAT", {});
        harness::RunOptions o = t.Options(t.dir / "MINE", harness::ZorvaExe(), {});
        o.exeName = "zorva";
        o.stderrToPipe = true;
        harness::Session s(o);
        EXPECT_EQ(s.WaitExit().code, 100);
        EXPECT_EQ(s.Stderr(), "\nzorva: cannot read C:\\MINE\\ZORVA.DAT (" + t.dir / "MINE/ZORVA.DAT" +
                                  "): DOS error 100 (disk read error), the file ends within the record\n");
        const std::string report = fixtures::ThisBuildIsOs2() ? "Runtime error 100 at " : "Runtime error 100 at ";
        EXPECT_EQ(s.RowTrimmed(5).rfind("   Reading defaults from ZORVA.DAT..." + report, 0), 0u) << s.Dump();
    }
    // One ZORVA_DEFAULTS for both builds gives the DOS build the OS/2 build's longer record:
    // refused unread and unwritten, at the start and in the editor alike.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"/C"}}) {
        if (fixtures::ThisBuildIsOs2()) break;
        SCOPED_TRACE("the OS/2 build's ZORVA.DAT " + (args.empty() ? std::string("at the start") : args[0]));
        Tree t(Role::kRoot);
        const std::string file = t.dir / "MINE/BOTH.DAT";
        const fixtures::Bytes os2 = fixtures::ZorvaDatBytes(fixtures::SampleDefaults(), fixtures::Layout::Os2);
        ASSERT_EQ(os2.size(), 762u);
        fixtures::WriteFile(file, os2);
        harness::RunOptions o = t.Options(t.dir / "PROG", harness::ZorvaExe(), args, {{"ZORVA_DEFAULTS", file}});
        o.exeName = "zorva";
        o.stderrToPipe = true;
        harness::Session s(o);
        EXPECT_EQ(s.WaitExit().code, 100);
        EXPECT_EQ(s.Stderr(), "\nzorva: cannot read C:\\MINE\\BOTH.DAT (" + file +
                                  "): DOS error 100 (disk read error), 762 bytes, the OS/2 build's ZORVA.DAT record "
                                  "(this build's is 410 bytes): the builds cannot share one ZORVA.DAT; give each its "
                                  "own (a ZORVA_DEFAULTS or --defaults of its own)\n");
        EXPECT_TRUE(s.Contains("Runtime error 100 at ")) << s.Dump();
        EXPECT_EQ(fixtures::ReadFile(file), os2);
        EXPECT_FALSE(fixtures::Exists(t.dir / "MINE/BOTH.NEW"));
    }
    if (geteuid() != 0) GTEST_SKIP() << "a plain user's runs need the tests to run as root (setuid)";
    {
        SCOPED_TRACE("the configuration directory cannot be made");
        Tree t(Role::kPlain);
        chown((t.dir / "HOME").c_str(), 0, 0);  // HOME is root's: no .config may be made in it
        harness::RunOptions o = t.Options(t.dir / "PROG", harness::ZorvaExe(), {});
        o.exeName = "zorva";
        o.stderrToPipe = true;
        harness::Session s(o);
        EXPECT_EQ(s.WaitExit().code, 5);
        const std::string made = t.dir / "HOME/.config/zorva/" + std::string(BuildDir()) + "/";
        EXPECT_TRUE(Has(s.Stderr(), "\nzorva: cannot make the directory ")) << s.Stderr();
        EXPECT_TRUE(Has(s.Stderr(), made + "): DOS error 5 (access denied), Permission denied\n")) << s.Stderr();
        EXPECT_FALSE(fixtures::Exists(t.dir / "HOME/.config"));
        EXPECT_FALSE(fixtures::Exists(t.dir / "PROG/ZORVA.NEW"));
    }
}

}  // namespace
