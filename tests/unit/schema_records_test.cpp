// The JSON Schema's record definitions (docs/zorva-tool.schema.json) against the field
// tables that zorva-tool writes the records from: each field under its name with the type
// its kind is written as, every field required, and nothing else but the keys the tool
// adds beside a record's fields. A field added to a record, or a type changed, fails here
// until the schema says it too.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "bbs/defaults_record.h"
#include "bbs/marea.h"
#include "common/field_table.h"
#include "foreign/fastecho.h"
#include "foreign/network.h"
#include "foreign/telegard_config.h"
#include "tool/field_json.h"

namespace {

using Json = nlohmann::ordered_json;

struct RecordDef {
    const char* def;  // the name under $defs
    std::span<const Field> table;
    std::set<std::string> added;        // the tool's own keys beside the fields
    std::set<std::string> notRequired;  // fields some documents leave out
};

const RecordDef kRecords[] = {
    {"marearec", kMAreaRecFields, {}, {"created"}},  // plan leaves out the raw time stamp
    {"importDefaults", kImportDefaultsFields<79>, {}, {}},
    {"configrec", kConfigRecFields, {}, {}},
    {"networkrec", kNetworkRecFields, {}, {}},
    {"akarec", kAkaRecFields, {"number", "text"}, {}},
    {"noderec", kNodeRecFields, {"node", "active"}, {}},
    {"fastechoHeader", kFastEchoConfigFields, {}, {}},
    {"extensionBlock", kExtensionHeaderFields, {"offset"}, {}},
    {"fastechoGroup", kGroupNameFields, {"group", "groupLabel", "defined"}, {}},
    {"fastechoAddress", kFastEchoAddressFields, {"addressIndex"}, {}},
    {"fastechoArea", kFastEchoAreaFields, {"groupLabel", "AreaType", "MsgBaseFormat"}, {}},
};

const char* DefOf(std::span<const Field> table) {
    for (const RecordDef& r : kRecords)
        if (r.table.data() == table.data()) return r.def;
    return "?";
}

Json Integer(int64_t low, int64_t high) { return {{"type", "integer"}, {"minimum", low}, {"maximum", high}}; }

// What FieldsJson writes for each kind, as a schema.
void AddField(Json& properties, const Field& f) {
    switch (f.kind) {
    case FieldKind::kLe16: properties[f.name] = Integer(0, 65535); break;
    case FieldKind::kLe16Signed: properties[f.name] = Integer(-32768, 32767); break;
    case FieldKind::kLe32: properties[f.name] = Integer(0, 4294967295); break;
    case FieldKind::kLe32Signed: properties[f.name] = Integer(-2147483648LL, 2147483647); break;
    case FieldKind::kByte:
    case FieldKind::kAttr: properties[f.name] = Integer(0, 255); break;
    case FieldKind::kBool:  // 0 and 1 as false and true; another byte as it is
        properties[f.name] = {{"oneOf", {{{"type", "boolean"}}, Integer(2, 255)}}};
        break;
    case FieldKind::kCounted:
    case FieldKind::kChars: properties[f.name] = {{"type", "string"}}; break;
    case FieldKind::kFlags:
        properties[f.name] = Integer(0, 65535);
        properties[std::string(f.name) + "Members"] = {{"$ref", "#/$defs/flagMembers"}};
        break;
    case FieldKind::kOpaque: break;
    case FieldKind::kRecords: {  // as many as fit, each its element's definition and no more
        const size_t count = f.width / TableSize(f.element);
        properties[f.name] = {
            {"type", "array"},
            {"minItems", count},
            {"maxItems", count},
            {"items", {{"$ref", std::string("#/$defs/") + DefOf(f.element)}, {"unevaluatedProperties", false}}}};
        break;
    }
    }
}

Json Schema() {
    std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/docs/zorva-tool.schema.json");
    return Json::parse(in);
}

TEST(SchemaRecords, EachRecordDefinitionIsItsFieldTable) {
    const Json schema = Schema();
    for (const RecordDef& r : kRecords) {
        SCOPED_TRACE(r.def);
        Json expected = Json::object();
        for (const Field& f : r.table) AddField(expected, f);
        if (!schema["$defs"].contains(r.def)) {
            ADD_FAILURE() << "no definition; the fields as the table gives them:\n" << expected.dump();
            continue;
        }
        const Json& def = schema["$defs"][r.def];
        Json fields = Json::object();
        for (const auto& [key, value] : def["properties"].items())
            if (!r.added.count(key)) fields[key] = value;
        EXPECT_EQ(fields, expected) << "the fields as the table gives them:\n" << expected.dump();
        for (const std::string& key : r.added) EXPECT_TRUE(def["properties"].contains(key)) << key;
        std::set<std::string> required(def["required"].begin(), def["required"].end());
        for (const auto& [key, value] : expected.items())
            EXPECT_EQ(required.count(key), r.notRequired.count(key) ? 0u : 1u) << key;
        for (const std::string& key : r.added) EXPECT_TRUE(required.count(key)) << key;
        EXPECT_EQ(def["type"], "object");
    }
    // The flag names as FieldsJson writes them.
    Json names = Json::array();
    for (int k = mbrealname; k <= mbareasubj; ++k) names.push_back(FlagMembers(uint16_t(1u << k))[0]);
    EXPECT_EQ(schema["$defs"]["flagMembers"]["items"]["enum"], names);
}

}  // namespace
