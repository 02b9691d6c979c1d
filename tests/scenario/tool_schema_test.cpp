// Every command's --json output, and the error document of failing runs, held against the
// JSON Schema in docs/ with a validator that knows nothing of this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/area_lists.h"
#include "scenario/tool_tree.h"

namespace {

using tooltree::Tree;

// Runs zorva-tool on prepared BBS trees, parses what each run prints on standard output and has
// Python hold the collected documents against the schema. Each test gathers pairs of "what", a
// label naming the run, and "document", and Validate takes the whole array in one call, so an
// error can be traced to its run by the label. The first test plays its rows in order on one
// shared tree, so a row depends on what earlier rows left on disk. The second builds a fresh tree
// for each state. The last works the other way round and wants the validator to complain about
// documents altered on purpose.
struct JsonRun {
    std::vector<std::string> args;
    int code;
    std::function<void(Tree&)> before = nullptr;
};

// The documents held against docs/zorva-tool.schema.json by python3-jsonschema; each
// error is named with the run that wrote the document. Returns the validator's output.
std::string Validate(const nlohmann::ordered_json& documents, const std::string& file) {
    // The script below reads the keys "what" and "document" from each element, so callers must use
    // exactly these.
    fixtures::WriteText(file, documents.dump());
    harness::RunOptions o;
    o.exe = "/usr/bin/python3";
    o.copyExe = false;
    o.noTerminal = true;
    // With -c, sys.argv[0] is "-c" itself, so the schema path is argv[1] and the documents file
    // argv[2]. check_schema raises on a malformed schema, which ends Python with a nonzero code.
    // Validation errors do not: they are printed, and the closing line counts errors rather than
    // documents, so one document with two errors gives "invalid 2".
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
              "print('invalid', bad)\n",
              std::string(ZORVA_SOURCE_DIR) + "/docs/zorva-tool.schema.json", file};
    harness::Session s(o);
    harness::ExitStatus end = s.WaitExit(60000);
    // A failed expectation does not stop here; the output is still returned for the caller to
    // judge.
    EXPECT_EQ(end.code, 0) << s.Stderr();
    return s.Stdout();
}

void ExpectValid(const nlohmann::ordered_json& documents, const std::string& file) {
    const std::string out = Validate(documents, file);
    // The last "invalid " is taken because an error message printed earlier may hold the same
    // word. Comparing through the newline keeps the whole number in play, and any printed errors
    // appear in the failure text.
    EXPECT_EQ(out.substr(out.rfind("invalid ")), "invalid 0\n") << out;
}

TEST(ToolSchema, EveryCommandsJsonFollowsTheSchema) {
    Tree t;
    t.Write();
    const std::string conf = t.dir / "dosbox.conf";
    fixtures::WriteText(conf, "[autoexec]\nmount c \"" + t.dir.path() + "\"\nimgmount d fido.img\n");
    const std::string torn = t.dir / "TORN/MAREAS.DAT";
    // Seven zero bytes past the end, in a copy under TORN, so that the tree's own MAREAS.DAT stays
    // whole for the import and undo rows.
    fixtures::Bytes mareas = t.Read("MAREAS.DAT");
    mareas.resize(mareas.size() + 7, 0);
    fixtures::WriteFile(torn, mareas);
    fixtures::WriteText(t.dir / "FE/AREAS.BBS", fixtures::AreasBbsText(t.bbs.fastecho));

    // The order of the rows matters. The first undo must come before any import to find no backup,
    // the second import needs the first to have taken everything, and the undos after that use up
    // what was imported. The last row removes PROG/ZORVA.DAT, so a row added after it would run
    // without that file. The dump rows mostly pass no --json, yet their output is parsed as JSON
    // like the rest.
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
        {{"undo", "--keep", "4", "--json"}, 0},
        {{"undo", "--list", "--to", "1", "--json"}, 64},
        {{"undo", "--keep", "4", "--to", "1", "--json"}, 64},
        {{"undo", "--to", "7", "--yes", "--json"}, 65},  // no such point
        {{"undo", "--yes", "--json"}, 65, [](Tree& t) { fixtures::WriteText(t.Data("RESTORE/99999999.INF"), "x"); }},
        {{"undo", "--list", "--json"},
         0,
         [](Tree& t) {
             // Takes away the file the row above planted, then leaves a ZORVA.UND behind as a
             // cut-off undo does; the next row finishes it.
             fixtures::RemoveTree(t.Data("RESTORE/99999999.INF"));
             fixtures::WriteText(t.Data("ZORVA.UND"), "zorva-tool undo\r\n");
         }},
        {{"undo", "--yes", "--json"}, 0},  // finishes the cut-off undo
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
    nlohmann::ordered_json documents = nlohmann::ordered_json::array();
    for (const JsonRun& r : runs) {
        Tree& tree = t;
        // Runs just before its own row's command, and what it changes stays for the rows that
        // follow.
        if (r.before) r.before(tree);
        tooltree::ToolResult got = t.Tool(r.args);
        const std::string what = r.args[0] + " " + (r.args.size() > 1 ? r.args[1] : "");
        EXPECT_EQ(got.code, r.code) << what << "\n" << got.err;
        // With exceptions off, bad input gives a discarded value instead of a throw, so the check
        // below can show the raw output.
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(got.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << what << ": not one JSON document:\n" << got.out;
        // ordered_json keeps keys in the order they were written, so begin() is the first key of
        // the text; plain json would sort them.
        EXPECT_EQ(j.begin().key(), "formatVersion") << what;
        EXPECT_EQ(j["formatVersion"], 1) << what;
        // Every failing run gives the error document; check's findings and import's area
        // limit are documents of their own.
        const bool failing = r.code != 0 && !(r.args[0] == "check" && r.code == 1);
        // For example, "plan Z" with 64 must hold "error", while the last row, check with 1, must
        // not.
        EXPECT_EQ(j.contains("error"), failing) << what << "\n" << got.out;
        if (failing) { EXPECT_EQ(j["error"]["exitCode"], r.code) << what; }
        // Off a terminal the layout is compact unless asked: one line.
        const bool pretty = r.args.back() == "--json=pretty";
        // Only the last argument decides, so a row that asks for --json=pretty must put it at the
        // end. A compact document has exactly one newline in the whole output.
        EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n') == 1, !pretty) << what;
        documents.push_back({{"what", what}, {"document", j}});
    }

    // One Python process serves all the rows, after the last of them has run.
    ExpectValid(documents, t.dir / "documents.json");
}

// Every command's JSON in the states the other tests make: an empty BBS, damaged files,
// a run cut off, twins, an active node, the lock held, the area limit, usage errors.
TEST(ToolSchema, EveryStateGivesDocumentsTheSchemaHolds) {
    // bbs alters the description before the tree is written, files alters the files on disk
    // afterwards; either may be null.
    struct State {
        const char* name;
        std::function<void(fixtures::Bbs&)> bbs;
        std::function<void(Tree&)> files;
    };
    const State states[] = {
        {"empty BBS",
         [](fixtures::Bbs& b) {
             b.mareas.clear();
             b.users = 0;
         },
         nullptr},
        {"torn MAREAS.DAT", nullptr,
         [](Tree& t) {
             fixtures::Bytes m = t.Read("MAREAS.DAT");
             m.resize(m.size() + 7, 0);
             fixtures::WriteFile(t.Data("MAREAS.DAT"), m);
         }},
        {"empty MAREAS.DAT", nullptr, [](Tree& t) { fixtures::WriteFile(t.Data("MAREAS.DAT"), {}); }},
        {"torn MSCAN.DAT", nullptr,
         [](Tree& t) {
             fixtures::Bytes m = t.Read("MSCAN.DAT");
             // Cut short at the end, where the torn MAREAS.DAT above has bytes too many.
             m.resize(m.size() - 3);
             fixtures::WriteFile(t.Data("MSCAN.DAT"), m);
         }},
        {"short CONFIG.TG", nullptr,
         [](Tree& t) {
             const std::string config = fixtures::ConfigTgPath(t.dir.path());
             fixtures::Bytes c = fixtures::ReadFile(config);
             c.resize(100);
             fixtures::WriteFile(config, c);
         }},
        {"run cut off", nullptr,
         [](Tree& t) { fixtures::WriteText(t.Data("ZORVA.RUN"), "zorva 1.02 DOS 2026-12-22 05:00:00 process 1\r\n"); }},
        {"twins", nullptr, [](Tree& t) { fixtures::WriteFile(t.Data("mareas.dat"), fixtures::Pattern(100, 7)); }},
        {"active node",
         [](fixtures::Bbs& b) {
             b.nodeStatuses = {0, 2};
         },
         nullptr},
        {"lock held", nullptr, [](Tree& t) { fixtures::WriteText(t.Lock(), ""); }},
        {"area limit", [](fixtures::Bbs& b) { b.config.mscanrecsize = 1; }, nullptr},
    };
    // Run in this order on each state's tree, so undo comes after import has had its chance. The
    // misspelt --jsno is meant: it makes a usage error while --json still asks for a document.
    const std::vector<std::vector<std::string>> commands = {
        {"plan", "all", "--json"},    {"check", "--json"},         {"import", "all", "--yes", "--json"},
        {"undo", "--list", "--json"}, {"undo", "--yes", "--json"}, {"plan", "A", "--jsno", "--json"},
    };
    nlohmann::ordered_json documents = nlohmann::ordered_json::array();
    // Outlives the trees, each of which goes at the end of its loop pass, while the documents are
    // written only after the last.
    fixtures::TempDir scratch;
    for (const State& state : states) {
        fixtures::Bbs bbs = fixtures::SampleBbs();
        // Must come before the Tree is made, since Write puts the tree's own bbs on disk; the
        // files step needs those files to exist and so follows Write.
        if (state.bbs) state.bbs(bbs);
        Tree t(bbs);
        t.Write();
        if (state.files) state.files(t);
        // A copy for each state, because the dump paths added to it lie in that state's directory.
        std::vector<std::vector<std::string>> runs = commands;
        runs.push_back({"dump", t.Data("MAREAS.DAT")});
        runs.push_back({"dump", t.Data("MSCAN.DAT")});
        runs.push_back({"dump", fixtures::ConfigTgPath(t.dir.path())});
        for (const std::vector<std::string>& args : runs) {
            tooltree::ToolResult got = t.Tool(args);
            std::string what = std::string(state.name) + ":";
            for (const std::string& a : args) what += " " + a;
            nlohmann::ordered_json j = nlohmann::ordered_json::parse(got.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << what << " (exit " << got.code << "): not one JSON document:\n"
                                           << got.out << got.err;
            // A failing run writes the error document, whose code is the exit code.
            const bool own = (args[0] == "check" && got.code == 1) || (args[0] == "import" && got.code == 3);
            // No exit code is fixed for a state here, only that code and document agree: code 0
            // must come without "error", and import ending with 3 carries its own document.
            EXPECT_EQ(j.contains("error"), got.code != 0 && !own) << what << "\n" << got.out;
            if (j.contains("error")) { EXPECT_EQ(j["error"]["exitCode"], got.code) << what; }
            documents.push_back({{"what", what + " (exit " + std::to_string(got.code) + ")"}, {"document", j}});
        }
    }
    ExpectValid(documents, scratch / "documents.json");
}

// The schema refuses what the tool never writes: a record field of the wrong type, a key
// it does not know, a member of a fixed shape left out.
TEST(ToolSchema, RefusesWhatTheToolNeverWrites) {
    Tree t;
    t.Write();
    const nlohmann::ordered_json plan = nlohmann::ordered_json::parse(t.Tool({"plan", "A", "--json"}).out);
    const nlohmann::ordered_json dump = nlohmann::ordered_json::parse(t.Tool({"dump", t.Data("MAREAS.DAT")}).out);
    // Looks for the first area with outcome "import", whose record the changes below edit.
    size_t imported = 0;
    while (imported < plan["areas"].size() && plan["areas"][imported]["outcome"] != "import") ++imported;
    // If none were found, imported would equal the size, and indexing a non-const array there
    // would append a null element instead of failing.
    ASSERT_LT(imported, plan["areas"].size());
    using Change = std::function<void(nlohmann::ordered_json&)>;
    // Each entry is a label, the document to start from and a single change to it. Labels must
    // differ, as the output is searched for them.
    const std::vector<std::tuple<std::string, const nlohmann::ordered_json*, Change>> wrongs = {
        {"plan record msgpath 5", &plan, [&](auto& j) { j["areas"][imported]["record"]["msgpath"] = 5; }},
        {"plan record unknown key", &plan, [&](auto& j) { j["areas"][imported]["record"]["colour"] = 1; }},
        {"plan record without name", &plan, [&](auto& j) { j["areas"][imported]["record"].erase("name"); }},
        {"plan unknown key", &plan, [](auto& j) { j["extra"] = true; }},
        {"plan flag member unknown", &plan,
         [&](auto& j) { j["areas"][imported]["record"]["flagsMembers"].push_back("mbnothing"); }},
        {"dump area qwkindex text", &dump, [](auto& j) { j["areas"][0]["qwkindex"] = "7"; }},
        {"dump area maxmsgs negative", &dump, [](auto& j) { j["areas"][0]["maxmsgs"] = -1; }},
        {"dump unknown key", &dump, [](auto& j) { j["extra"] = 1; }},
    };
    nlohmann::ordered_json documents = nlohmann::ordered_json::array();
    // The two unaltered documents are the control: they show that an error comes from the change
    // and not from the document it started as.
    documents.push_back({{"what", "plan as written"}, {"document", plan}});
    documents.push_back({{"what", "dump as written"}, {"document", dump}});
    for (const auto& [what, original, change] : wrongs) {
        // A copy, so that changes do not pile up and plan and dump stay as the tool wrote them.
        nlohmann::ordered_json j = *original;
        change(j);
        documents.push_back({{"what", what}, {"document", j}});
    }
    // Validate is called directly because ExpectValid demands zero errors, and here every altered
    // document should give one.
    const std::string out = Validate(documents, t.dir / "documents.json");
    EXPECT_EQ(out.find("plan as written"), std::string::npos) << out;
    EXPECT_EQ(out.find("dump as written"), std::string::npos) << out;
    // The script prints a space after the label, so the search matches a label to its end and not
    // merely the start of a longer one.
    for (const auto& [what, original, change] : wrongs)
        EXPECT_NE(out.find(what + " "), std::string::npos) << what << "\n" << out;
}

}  // namespace
