// The JSON text writer against json-c and Python's json: for a table of values, the text read by
// json-c and written again by it is the writer's own text, plain and pretty, and the same as
// json-c's writing of the document built from the value; Python reads it as the expected data.
// A grid leaves out the named members of its structs only.
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/json/json_convert.h"
#include "runner/data/json/json_text.h"
#include "tests/data/json_test_util.h"
#include "tests/lib/lib_test_util.h"

#include <json-c/json_object.h>
#include <json-c/json_tokener.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Written(const RValue* value, bool pretty) {
    std::string text;
    JsonText_Append(text, value, pretty);
    return text;
}

// json-c's reading of the text, written again by json-c; "unreadable" when it cannot read it.
std::string JsonCRewrite(const std::string& text, bool pretty) {
    json_tokener* tokener = json_tokener_new();
    json_object* json = json_tokener_parse_ex(tokener, text.c_str(), int(text.size()) + 1);
    // The terminating zero ends a number at the top; nothing but it may be left over.
    const bool whole = json_tokener_get_error(tokener) == json_tokener_success &&
                       json_tokener_get_parse_end(tokener) >= text.size();
    json_tokener_free(tokener);
    if (!whole) {
        json_object_put(json);
        return "unreadable";
    }
    std::string again = json ? json_object_to_json_string_ext(json, pretty ? JSON_C_TO_STRING_PRETTY
                                                                           : JSON_C_TO_STRING_PLAIN)
                             : "null";
    json_object_put(json);
    return again;
}

// json-c's writing of the document the value converts to.
std::string JsonCDocument(const RValue* value, bool pretty) {
    JsonObjectPtr json(Json_FromRValue(nullptr, value));
    return json ? json_object_to_json_string_ext(json.get(), pretty ? JSON_C_TO_STRING_PRETTY
                                                                    : JSON_C_TO_STRING_PLAIN)
                : "null";
}

class JsonTextWriterTest : public LibTest {
  protected:
    void TearDown() override {
        DS_FreeAll();
        LibTest::TearDown();
    }
};

TEST_F(JsonTextWriterTest, JsonCAndPythonReadTheTextAsTheValue) {
    TV five = Real(5), text = Str("t/\"\\\n"), list = Arr(1, Arr(), "x");
    TV inner = JsonTest_NewStruct({{"x", &five}});
    TV empty = JsonTest_NewStruct();
    TV shadow = Real(1), shadowed = Real(2);
    TV base = JsonTest_NewStruct({{"n", &shadowed}, {"only_base", &shadow}});
    TV s = JsonTest_NewStruct(
        {{"n", &five}, {"s", &text}, {"a", &list}, {"in", &inner}, {"e", &empty}});
    s.v.pObj->prototype = base.v.pObj;
    TV cyclic = Arr(1, 2);
    RValue_Copy(cyclic.v.pRefArray->Item(1), &cyclic.v);
    TV values[] = {
        Real(0.1),
        Real(-0.0),
        Real(1e300),
        Real(5e-324),
        Real(123456789012345.0),
        Real(1e15),
        Real(NAN),
        Real(-INFINITY),
        I32(-7),
        I64(int64_t{1} << 40),
        I64(2147483647),
        I64((int64_t{1} << 62) + 1),
        Str("quote \" back \\ slash / tab \t line \n bell \x07 del \x7f"),
        Str("caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9d\x84\x9e"),
        NullString(),
        Bool(true),
        Undefined(),
        Arr(),
        Arr(Arr(Arr())),
    };
    const char* inPython[] = {
        "0.1",
        "-0.0",
        "1e300",
        "5e-324",
        "123456789012345.0",
        "1e15",
        "'@@nan$$'",
        "'@@-infinity$$'",
        "-7",
        "2**40",
        "2**31 - 1",
        "'@i64@4000000000000001$i64$'",
        "'quote \" back \\\\ slash / tab \\t line \\n bell \\x07 del \\x7f'",
        "'caf\\u00e9 \\u2713 \\U0001d11e'",
        "''",
        "True",
        "None",
        "[]",
        "[[[]]]",
    };
    struct Case {
        const RValue* value;
        const char* python;
    };
    std::vector<Case> cases;
    for (size_t k = 0; k < std::size(values); ++k)
        cases.push_back({&values[k].v, inPython[k]});
    cases.push_back({&empty.v, "{}"});
    cases.push_back({&s.v, "{'n': 5, 's': 't/\"\\\\\\n', 'a': [1, [], 'x'], 'in': {'x': 5}, "
                           "'e': {}, 'only_base': 1}"});
    cases.push_back({&cyclic.v, "[1, None]"});
    std::vector<std::string> pairs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.python);
        for (bool pretty : {false, true}) {
            const std::string written = Written(c.value, pretty);
            EXPECT_EQ(JsonCRewrite(written, pretty), written);
            EXPECT_EQ(JsonCDocument(c.value, pretty), written);
            pairs.push_back(c.python);
            pairs.push_back(written);
        }
    }
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(JsonTest_PythonBad(pairs), std::vector<std::string>{});
    s.v.pObj->prototype = nullptr;
    RValue_Free(cyclic.v.pRefArray->Item(1));
}

// A map's nested map and list are written as they are; a number key and the text of its digits
// make one member holding the later value, where json-c's document holds it too.
TEST_F(JsonTextWriterTest, MapsWriteTheirNestedContainersAndOneMemberAKeyText) {
    const int32_t top = Call("ds_map_create")->v32;
    const int32_t nested = Call("ds_map_create")->v32;
    const int32_t list = Call("ds_list_create")->v32;
    Call("ds_list_add", list, 1.5, "two");
    Call("ds_map_add", nested, "deep", "yes");
    Call("ds_map_add", top, 7, "number");
    Call("ds_map_add_map", top, "map", nested);
    Call("ds_map_add_list", top, "list", list);
    Call("ds_map_add", top, "7", "text");
    CDS_Map* map = g_DsMapPool.Get(top);
    ASSERT_NE(map, nullptr);
    for (bool pretty : {false, true}) {
        std::string written;
        JsonText_AppendMap(written, map, pretty);
        JsonObjectPtr document(Json_FromDsMap(map));
        EXPECT_EQ(json_object_to_json_string_ext(document.get(), pretty ? JSON_C_TO_STRING_PRETTY
                                                                        : JSON_C_TO_STRING_PLAIN),
                  written);
        EXPECT_EQ(JsonCRewrite(written, pretty), written);
        EXPECT_EQ(JsonTest_PythonBad(
                      {"{'7': 'text', 'map': {'deep': 'yes'}, 'list': [1.5, 'two']}", written}),
                  std::vector<std::string>{});
    }
}

TEST_F(JsonTextWriterTest, AGridLeavesOutTheNamedMembersOfItsStructsOnly) {
    TV one = Real(1), two = Real(2), kept = Str("kept");
    TV deeper = JsonTest_NewStruct({{"life", &one}});
    TV tile =
        JsonTest_NewStruct({{"life", &one}, {"kind", &two}, {"inner", &deeper}, {"note", &kept}});
    TV grid = Arr(Arr(tile), Arr());
    std::string written;
    JsonText_AppendGrid(written, &grid.v, {"life", "note"});
    EXPECT_EQ(JsonCRewrite(written, false), written);
    EXPECT_EQ(JsonTest_PythonBad({"[[{'kind': 2, 'inner': {'life': 1}}], []]", written}),
              std::vector<std::string>{});
}

} // namespace
