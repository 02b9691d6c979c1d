// Every command's --json output, and the error document of failing runs, held against the
// JSON Schema in docs/ with a validator that knows nothing of this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/area_lists.h"
#include "scenario/tool_tree.h"

namespace {

using tooltree::Tree;

// One command line, the exit code it must end with and an optional change to the tree. The runs
// share one tree, so each sees what the earlier ones left behind.
struct JsonRun {
    std::vector<std::string> args;
    int code;
    // Called just before the command; left null, the tree stays as the previous run left it.
    std::function<void(Tree&)> before = nullptr;
};

TEST(ToolSchema, EveryCommandsJsonFollowsTheSchema) {
    Tree t;
    t.Write();
    const std::string conf = t.dir / "dosbox.conf";
    fixtures::WriteText(conf, "[autoexec]\nmount c \"" + t.dir.path() + "\"\nimgmount d fido.img\n");
    const std::string torn = t.dir / "TORN/MAREAS.DAT";
    fixtures::Bytes mareas = t.Read("MAREAS.DAT");
    // Seven zero bytes past the last record leave a torn tail; the dump of this file must still
    // exit 0 with a document that fits the schema.
    mareas.resize(mareas.size() + 7, 0);
    fixtures::WriteFile(torn, mareas);
    fixtures::WriteText(t.dir / "FE/AREAS.BBS", fixtures::AreasBbsText(t.bbs.fastecho));

    // The order matters: the undo expecting 65 has to come before the first import, the second
    // import needs the first to have taken everything, and the last entry deletes ZORVA.DAT, which
    // an earlier dump still reads.
    const JsonRun runs[] = {
        {{"plan", "A", "--json"}, 0},
        {{"plan", "all", "--json=compact"}, 0},
        {{"plan", "Z", "--json"}, 64},
        {{"plan", "--tag", "FN_*", "--tag", "R24_*", "--json", "--from", "C:\\FE\\AREAS.BBS"}, 0},
        {{"plan", "all", "--json", "--from", "C:\\FE\\NONE.BBS"}, 66},
        {{"check", "--json", "--from", "C:\\FE\\AREAS.BBS"}, 0},
        {{"undo", "--yes", "--json"}, 65},  // no backup yet
        {{"import", "A", "--yes", "--json=pretty"}, 0},
        {{"import", "A", "--yes", "--json"}, 0},  // nothing left to import
        {{"undo", "--list", "--json"}, 0},
        {{"check", "--json"}, 0},
        {{"undo", "--yes", "--json"}, 0},
        {{"undo", "--yes", "--json"}, 0},  // nothing to undo
        {{"dump", t.Data("MAREAS.DAT")}, 0},
        {{"dump", torn}, 0},
        {{"dump", t.Data("MSCAN.DAT")}, 0},
        {{"dump", t.Data("NODES.DAT"), "--json=pretty"}, 0},
        {{"dump", t.Data("NETWORK.DAT")}, 0},
        {{"dump", fixtures::ConfigTgPath(t.dir.path())}, 0},
        {{"dump", fixtures::FastEchoPath(t.dir.path())}, 0},
        {{"dump", t.dir / "PROG/ZORVA.DAT"}, 0},
        {{"dump", t.Data("GONE.DAT"), "--type", "nodes"}, 66},
        {{"drives", conf, "--json"}, 0},
        {{"drives", t.dir / "none.conf", "--json"}, 66},
        {{"improt", "--json"}, 64},
        {{"check", "--json"}, 1, [](Tree& t) { fixtures::RemoveTree(t.dir / "PROG/ZORVA.DAT"); }},
    };
    // The ordered type keeps keys as they were printed; plain json sorts them, and the check that
    // formatVersion comes first would then prove nothing.
    nlohmann::ordered_json documents = nlohmann::ordered_json::array();
    for (const JsonRun& r : runs) {
        Tree& tree = t;
        if (r.before) r.before(tree);
        tooltree::ToolResult got = t.Tool(r.args);
        const std::string what = r.args[0] + " " + (r.args.size() > 1 ? r.args[1] : "");
        EXPECT_EQ(got.code, r.code) << what << "\n" << got.err;
        // With exceptions off, bad or empty output gives a discarded value instead of a throw. The
        // assertion after it ends the test there, since asking such a value for its first key
        // would throw.
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(got.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << what << ": not one JSON document:\n" << got.out;
        EXPECT_EQ(j.begin().key(), "formatVersion") << what;
        EXPECT_EQ(j["formatVersion"], 1) << what;
        // Every failing run gives the error document; check's findings and import's area
        // limit are documents of their own.
        const bool failing = r.code != 0 && !(r.args[0] == "check" && r.code == 1);
        // Checked both ways: improt with 64 must carry an error member, while check with 1 and
        // each run with 0 must not.
        EXPECT_EQ(j.contains("error"), failing) << what << "\n" << got.out;
        if (failing) {
            EXPECT_EQ(j["error"]["exitCode"], r.code) << what;
        }
        // Off a terminal the layout is compact unless asked: one line.
        const bool pretty = r.args.back() == "--json=pretty";
        // A compact document holds a single newline, the one that ends it. Only the last argument
        // is looked at, so an entry asking for pretty output must put that flag last.
        EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n') == 1, !pretty) << what;
        // The label travels with the document so that the validator can name the run that broke
        // the schema.
        documents.push_back({{"what", what}, {"document", j}});
    }

    const std::string file = t.dir / "documents.json";
    fixtures::WriteText(file, documents.dump());
    harness::RunOptions o;
    o.exe = "/usr/bin/python3";
    o.copyExe = false;
    o.noTerminal = true;
    // After -c, sys.argv[0] is "-c" itself, so the schema path is argv[1] and the collected
    // documents are argv[2].
    o.args = {"-c",
              "import json, sys, jsonschema\n"
              "schema = json.load(open(sys.argv[1]))\n"
              "jsonschema.Draft202012Validator.check_schema(schema)\n"
              "v = jsonschema.Draft202012Validator(schema)\n"
              "bad = 0\n"
              "for d in json.load(open(sys.argv[2])):\n"
              "    for e in v.iter_errors(d['document']):\n"
              "        bad += 1\n"
              "        print(d['what'], '/'.join(map(str, e.absolute_path)), e.message[:300])\n"
              "print('checked', bad)\n"
              "sys.exit(1 if bad else 0)\n",
              std::string(ZORVA_SOURCE_DIR) + "/docs/zorva-tool.schema.json", file};
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(60000);
    // Exit 1 means violations, listed on standard output; an invalid schema or a missing
    // jsonschema module also ends nonzero, with the traceback on standard error.
    EXPECT_EQ(end.code, 0) << s.Stdout() << s.Stderr();
}

}  // namespace
