// JSON built-ins and conversions: the kinds and special texts written, the values read, the
// replacer and reviver, cycles and nesting, the ds map forms, and agreement with Python's json.
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/files/file_builtins.h"
#include "runner/data/json/json_convert.h"
#include "runner/data/json/json_reader.h"
#include "tests/data/json_test_util.h"
#include "tests/lib/lib_test_util.h"
#include "tests/support/python_run.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An object value that refers to a script. The struct test puts one into a member to show that
// such members are left out of the text.
TV Method() {
    RValue v{};
    ScriptRef_CreateValue(&v);
    return TV(VALUE_OBJECT, static_cast<uint64_t>(v.v64));
}

// Two hex digits make one byte, so "7b7d" gives "{}". Unlike a word in plain text, the hex form
// may carry JSON with spaces and line ends.
std::string FromHex(const std::string& hex) {
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

// What the replacer and reviver handlers saw, and how they change values.
std::vector<std::string> g_keys;
// Recorder multiplies numbers by this factor. SetUp puts it back to 1, which leaves values as they
// are.
double g_scale = 1;

// Works as replacer and as reviver, since both pass the key first and the value second. It notes
// the key and returns the value, scaled when it is a real; other kinds pass unchanged. The value
// is read without a check of argc, so callers must pass both arguments.
void Recorder(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    g_keys.push_back(argc > 0 ? TextOf(&args[0]) : "?");
    RValue_Free(result);
    RValue_CopyInto(result, &args[1]);
    if (result->Kind() == VALUE_REAL) result->val *= g_scale;
}

// A replacer that starts a conversion of its own for every number.
void NestedStringify(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The result may already hold something, so it is released before the value is copied over it.
    RValue_Free(result);
    RValue_CopyInto(result, &args[1]);
    // Arrays and structs go back as they are, so the outer conversion still walks into them and
    // calls this for their numbers.
    if (args[1].Kind() != VALUE_REAL) return;
    int32_t index = -1;
    Function_Find("json_stringify", &index);
    RValue inner{};
    // The value is the one argument passed on. Without a replacer the inner conversion cannot come
    // back here, and it turns 1 into the text 1.0, which the outer one then writes as a string.
    RValue* pointers[1] = {&args[1]};
    Builtin_Call(nullptr, nullptr, &inner, 1, index, pointers);
    // The number copied earlier gives way to the inner text. The result gets its own copy, so
    // inner can be released afterwards.
    RValue_Free(result);
    RValue_CopyInto(result, &inner);
    RValue_Free(&inner);
}

// The kinds of a value and of the elements of its arrays, nested as the arrays are.
std::string KindsOf(const RValue* v) {
    // Elements are followed in arrays, but a struct contributes just its own kind, so a difference
    // in a struct's members is not seen here. The array must not contain itself, or the recursion
    // would not end.
    if (v->Kind() != VALUE_ARRAY) return std::to_string(v->Kind());
    std::string kinds = "[";
    for (int32_t i = 0; i < v->pRefArray->length; ++i)
        kinds += KindsOf(v->pRefArray->Item(i)) + " ";
    return kinds + "]";
}

// Fixture that keeps what the tests share in order. The recorded keys and the scale are globals
// and are reset before each test, and the ds containers are freed after it. Several tests name a
// map by its index in a text and rely on their first map being number 0.
class JsonTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        g_keys.clear();
        g_scale = 1;
    }
    void TearDown() override {
        // The containers are freed before the base class takes down its own state.
        DS_FreeAll();
        LibTest::TearDown();
    }

    // The arguments go to json_stringify as given: the value, then optionally the pretty flag and
    // the replacer. The text is copied out before the function returns.
    template <typename... T> std::string Stringify(const T&... values) {
        const RValue* r = Call("json_stringify", values...);
        EXPECT_EQ(r->Kind(), VALUE_STRING);
        return TextOf(r);
    }
    // The parsed value, written again by the runner.
    std::string RoundTrip(const std::string& text) {
        // The parsed value is copied into a TV first, because Stringify makes another call and the
        // pointer from this one may not be relied on after that.
        TV parsed;
        RValue_CopyInto(&parsed.v, Call("json_parse", text.c_str()));
        return Stringify(parsed);
    }
};

TEST_F(JsonTest, EachKindIsWrittenAsItsJsonOrSpecialText) {
    // The map is made before the table so that the reference to it has a live target, written as
    // number 0.
    int32_t map = Call("ds_map_create")->v32;
    struct Case {
        TV value;
        const char* text;
    };
    // An int64 has three forms. -2147483647 is written as a whole number, 2147483647 gets the form
    // of a real, and 2^62 + 1, which a double cannot hold exactly, becomes a marked hex text.
    // Negative ones show their two's complement: -(2^62) - 1 is bfffffffffffffff.
    const Case cases[] = {
        {Real(5), "5.0"},
        {Real(0.5), "0.5"},
        {Real(-1e300), "-1.0000000000000001e+300"},
        {Real(NAN), "\"@@nan$$\""},
        {Real(INFINITY), "\"@@infinity$$\""},
        {Real(-INFINITY), "\"@@-infinity$$\""},
        {Str("a/b \"q\"\n"), "\"a\\/b \\\"q\\\"\\n\""},
        {NullString(), "\"\""},
        {I32(-7), "-7"},
        {I64(100), "100"},
        {I64(-2147483647), "-2147483647"},
        {I64(2147483647), "2147483647.0"},
        {I64(4294967296), "4294967296.0"},
        {I64((int64_t{1} << 62) + 1), "\"@i64@4000000000000001$i64$\""},
        {I64(-(int64_t{1} << 62) - 1), "\"@i64@bfffffffffffffff$i64$\""},
        {Bool(true), "true"},
        {Bool(false), "false"},
        {Undefined(), "null"},
        {Ptr(nullptr), "null"},
        {Ref(DS_TAG_MAP, map), "\"@ref ds_map(0)\""},
        {Ref(0x08000001, 12), "\"@ref buffer(12)\""},
        {Ref(0x01000000, 3), "\"@ref object()\""},
        {Ref(0x04000002, 3), "\"@ref dbgref(3)\""},
        {Ref(0x7F000000, 3), "\"@ref unknown\""},
        {TV(VALUE_VEC3, 0), "null"},
        {Arr(1, "x", Arr()), "[1.0,\"x\",[]]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stringify(c.value), c.text) << Show(c.value);
    // The address differs from run to run, so just the opening quote and the 0x are compared.
    int marker = 0;
    EXPECT_EQ(Stringify(Ptr(&marker)).substr(0, 3), "\"0x");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(JsonTest, StructsWriteTheirDataMembersOnceAndCyclesAsNull) {
    TV five = Real(5), text = Str("t"), list = Arr(1, 2), method = Method();
    TV inner = JsonTest_NewStruct({{"x", &five}});
    TV s = JsonTest_NewStruct(
        {{"n", &five}, {"s", &text}, {"a", &list}, {"m", &method}, {"in", &inner}});
    // The struct now holds itself. The writer has to notice that it is still inside this object
    // and put null there, or it would recurse without end.
    s.v.pObj->AddRValue("self", &s.v, JSON_TEST_ATTRIBUTES);
    // The prototype has an n of its own with the value 2. The struct's n, 5, must win and be
    // written once, while only_base is found through the prototype.
    TV shadow = Real(1), shadowed = Real(2);
    TV base = JsonTest_NewStruct({{"n", &shadowed}, {"only_base", &shadow}});
    s.v.pObj->prototype = base.v.pObj;

    std::string written = Stringify(s);
    EXPECT_NE(written.find("\"n\":5.0"), std::string::npos) << written;
    EXPECT_NE(written.find("\"a\":[1.0,2.0]"), std::string::npos) << written;
    EXPECT_EQ(written.find("\"m\""), std::string::npos) << written;
    // The helper takes pairs of a Python expression and a JSON text. An empty list means that
    // Python read each text as the value of its expression.
    EXPECT_EQ(JsonTest_PythonBad({"{'n': 5, 's': 't', 'a': [1, 2], 'in': {'x': 5}, 'self': None, "
                                  "'only_base': 1}",
                                  written}),
              std::vector<std::string>{});
    // base is declared after s and so is destroyed first; the link is cut before s could be left
    // pointing at it.
    s.v.pObj->prototype = nullptr;
    // An array holding itself is cut the same way.
    TV cyclic = Arr(1);
    // The first element is overwritten with the array itself. It is freed again after the check,
    // since the array would otherwise hold a reference to itself.
    RValue_Copy(cyclic.v.pRefArray->Item(0), &cyclic.v);
    EXPECT_EQ(Stringify(cyclic), "[null]");
    RValue_Free(cyclic.v.pRefArray->Item(0));
}

TEST_F(JsonTest, PrettyTextParsesToTheSameData) {
    TV one = Real(1), list = Arr(1, "two", Arr(3));
    TV s = JsonTest_NewStruct({{"one", &one}, {"list", &list}});
    // The second argument asks for the pretty form. Its exact layout is left open: the test wants
    // a line break somewhere and the same data.
    std::string pretty = Stringify(s, Bool(true));
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    EXPECT_EQ(JsonTest_PythonBad({"{'one': 1, 'list': [1, 'two', [3]]}", pretty}),
              std::vector<std::string>{});
}

TEST_F(JsonTest, TextsAreReadAsTheirValues) {
    int32_t map = Call("ds_map_create")->v32;
    struct Case {
        const char* text;
        uint32_t kind;
        const char* shown;
    };
    // Whole numbers from -2147483647 to 2147483647 become reals; -2147483648 and 2147483648 are
    // already int64. A marked text counts when it is complete, so "@i64@ff" without its end mark
    // stays a string. A reference to something that is not live, such as map 7, becomes undefined.
    const Case cases[] = {
        {"5", VALUE_REAL, "5"},
        {"5.0", VALUE_REAL, "5"},
        {"-2147483647", VALUE_REAL, "-2147483647"},
        {"2147483647", VALUE_REAL, "2147483647"},
        {"2147483648", VALUE_INT64, "2147483648"},
        {"-2147483648", VALUE_INT64, "-2147483648"},
        {"3000000000", VALUE_INT64, "3000000000"},
        {"true", VALUE_BOOL, "true"},
        {"null", VALUE_UNDEFINED, "undefined"},
        {"\"@@nan$$\"", VALUE_REAL, "nan"},
        {"\"@@-infinity$$\"", VALUE_REAL, "-inf"},
        {"\"@i64@4000000000000001$i64$\"", VALUE_INT64, "4611686018427387905"},
        {"\"@i64@ffffffffffffffff$i64$\"", VALUE_INT64, "-1"},
        {"\"@i64@ff\"", VALUE_STRING, "'@i64@ff'"},
        {"\"@i64@$i64$\"", VALUE_STRING, "'@i64@$i64$'"},
        {"\"@@nan\"", VALUE_STRING, "'@@nan'"},
        {"\"@ref ds_map(0)\"", VALUE_REF, "ds_map 0"},
        {"\"@ref ds_map(7)\"", VALUE_UNDEFINED, "undefined"},
        {"\"@ref ds_map\"", VALUE_UNDEFINED, "undefined"},
        {"\"@ref object(nothing)\"", VALUE_UNDEFINED, "undefined"},
        {"\"@ref dbgref(1)\"", VALUE_UNDEFINED, "undefined"},
        {"[1,\"a\",[]]", VALUE_ARRAY, "[1, 'a', []]"},
        {"\"\\u00e9\\ud83d\\ude00\"", VALUE_STRING, "'\xC3\xA9\xF0\x9F\x98\x80'"},
    };
    // The row with ds_map(0) names the map by its number, so it would fail for the wrong reason if
    // this were not the first map.
    ASSERT_EQ(map, 0);
    for (const Case& c : cases) {
        const RValue* r = Call("json_parse", c.text);
        EXPECT_EQ(r->Kind(), c.kind) << c.text;
        std::string shown;
        // These kinds get a text built here, so that the table can tell an int64, a reference and
        // a value that is not finite apart. A reference keeps its type tag in the upper 32 bits
        // and its index in the lower ones.
        if (r->Kind() == VALUE_INT64)
            shown = std::to_string(r->v64);
        else if (r->Kind() == VALUE_REF)
            shown = std::string(r->v64 >> 32 == DS_TAG_MAP ? "ds_map " : "? ") +
                    std::to_string(r->v32);
        else if (r->Kind() == VALUE_REAL && !std::isfinite(r->val))
            shown = std::isnan(r->val) ? "nan" : (r->val < 0 ? "-inf" : "inf");
        else
            shown = Show(r);
        EXPECT_EQ(shown, c.shown) << c.text;
    }
    // The last argument switches the special texts off, so the marked text stays a string.
    // Undefined fills the reviver's place.
    EXPECT_EQ(Text("json_parse", "\"@@nan$$\"", Undefined(), Bool(true)), "'@@nan$$'");
    // An empty text is no parse error: it gives undefined, and no error is left to be taken below.
    EXPECT_EQ(Text("json_parse", ""), "undefined");
    EXPECT_EQ(TakeError(), "");
}

// There are two ways to read a text: the direct reader, and the tokenizer for what the reader
// declines. The test pins which texts the reader takes, and checks that json_parse gives the same
// value and the same success or failure as the tokenizer alone.
TEST_F(JsonTest, TheDirectReaderAgreesWithTheTokenizersRoad) {
    ASSERT_EQ(Call("ds_map_create")->v32, 0);
    struct Case {
        std::string text;
        bool direct; // read by the reader itself, else left to the tokenizer
    };
    // A declined text need not be bad JSON. A lone 5 is valid but is no array or object, a number
    // of 19 digits is left to the tokenizer where 18 are taken, and nesting of JSON_MAX_DEPTH - 5
    // is within the bound but too deep for the reader.
    const Case cases[] = {
        {"{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"x\",\"e\":{}},\"f\":[]}", true},
        {"[1.5,-0.25,1e3,2E-2,1E+2,-0,0,0.1,123456789012345678,-123456789012345678]", true},
        {"[2147483647,-2147483647,2147483648,-2147483648,4294967296,1.7976931348623157e308]", true},
        {"[\"\\\"\\\\\\/"
         "\\b\\f\\n\\r\\t\",\"\\u00e9\\u20AC\\ud83d\\ude00\","
         "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]",
         true},
        {"{\"a\":1,\"b\":2,\"a\":{\"x\":3},\"c\":4,\"b\":[5]}", true},
        {" \t\r\n[ 1 , { \"k\" : [ ] } , \"\" ]\r\n ", true},
        {"[\"@@nan$$\",\"@@infinity$$\",\"@i64@4000000000000001$i64$\",\"@ref ds_map(0)\",\"@x\"]",
         true},
        {"{\"\\u00e9t\\u00e9\":[[[[\"deep\"]]]],\"\":0}", true},
        {"5", false},
        {"\"text\"", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"[1] [2]", false},
        {"/* note */ [1]", false},
        {"[\"\\u0000\"]", false},
        {"[\"\\ud800\"]", false},
        {"[\"\\udc00\\ud800\"]", false},
        {"[\"\\ud800x\"]", false},
        {"[\"\xff\"]", false},
        {"[\"\xC0\x80\"]", false},
        {"[\"\xED\xA0\x80\"]", false},
        {"[\"tab\there\"]", false},
        {"[\"\\x41\"]", false},
        {"[1234567890123456789]", false},
        {"[1e400]", false},
        {"[01]", false},
        {"[.5]", false},
        {"[1.]", false},
        {"[+1]", false},
        {"[NaN]", false},
        {"[-Infinity]", false},
        {"['a']", false},
        {"[1\f]", false},
        {"[True]", false},
        {"[nul]", false},
        {"{a:1}", false},
        {std::string(JSON_MAX_DEPTH - 5, '[') + std::string(JSON_MAX_DEPTH - 5, ']'), false},
    };
    for (const Case& c : cases) {
        TV direct;
        // The reader is called on its own first, because the result of json_parse does not tell
        // which way was taken.
        EXPECT_EQ(JsonReader_Read(&direct.v, c.text.c_str()), c.direct) << c.text;
        TV parsed;
        RValue_CopyInto(&parsed.v, Call("json_parse", c.text.c_str()));
        std::string error = TakeError();
        int32_t code = 0;
        JsonObjectPtr json(Json_Tokenize(c.text.c_str(), &code));
        TV tokenized;
        // When the tokenizer fails, json is null and the value stays undefined, which is also what
        // json_parse must have returned.
        if (json) Json_ToRValue(&tokenized.v, "", json.get());
        EXPECT_EQ(error.empty(), code == 0) << c.text << ": " << error;
        // The kinds are compared as well as the texts because texts can hide a difference: an
        // int64 of 4294967296 is written as 4294967296.0, in the form of a real.
        EXPECT_EQ(KindsOf(&parsed.v), KindsOf(&tokenized.v)) << c.text;
        EXPECT_EQ(Stringify(parsed), Stringify(tokenized)) << c.text;
        // A declined text leaves nothing behind.
        EXPECT_TRUE(c.direct || direct.v.Kind() == VALUE_UNDEFINED) << c.text;
    }
}

TEST_F(JsonTest, ParsedObjectsAreStructsOfTheirMembers) {
    const RValue* r = Call("json_parse", "{\"a\":1,\"b\":{\"c\":[true]},\"a\":2}");
    ASSERT_EQ(r->Kind(), VALUE_OBJECT);
    EXPECT_STREQ(r->pObj->className, "___struct___");
    ASSERT_NE(r->pObj->FindVarByName("a"), nullptr);
    // The last of a repeated member wins, so a is 2 and not 1.
    EXPECT_EQ(Show(r->pObj->FindVarByName("a")), "2");
    const RValue* b = r->pObj->FindVarByName("b");
    ASSERT_EQ(b->Kind(), VALUE_OBJECT);
    EXPECT_EQ(Show(b->pObj->FindVarByName("c")), "[true]");
}

TEST_F(JsonTest, ReplacerSeesEveryKeyAndItsResultIsWritten) {
    TV replacer = AddFunction("test_record", Recorder);
    TV inner = Arr(2, 3), one = Real(1);
    TV s = JsonTest_NewStruct({{"v", &inner}});
    g_scale = 10;
    // The scaling is seen in the text, so the replacer's result is written and not the original: 1
    // becomes 10.0, and the 2 and 3 inside the struct become 20.0 and 30.0.
    EXPECT_EQ(Stringify(Arr(1, s), Bool(false), replacer), "[10.0,{\"v\":[20.0,30.0]}]");
    // A value is shown before its children. The root comes first under an empty key, then elements
    // 0 and 1 of the outer array, then member v of the struct, and last the two elements of v.
    EXPECT_EQ(g_keys, (std::vector<std::string>{"", "0", "1", "v", "0", "1"}));
    // A replacer that converts on its own: the outer replacer is back afterwards.
    TV nested = AddFunction("test_nested", NestedStringify);
    // The 2 is reached after the inner conversion for the 1 has ended. It would come out as a bare
    // 2.0 if that conversion had dropped the outer replacer.
    EXPECT_EQ(Stringify(Arr(1, Arr(2)), Bool(false), nested), "[\"1.0\",[\"2.0\"]]");
    // A later call without a replacer must not pick up the one from the call before.
    EXPECT_EQ(Stringify(Arr(1)), "[1.0]");
}

TEST_F(JsonTest, ReviverRunsChildrenFirstAndArraysBackwards) {
    TV reviver = AddFunction("test_record", Recorder);
    g_scale = 2;
    TV parsed;
    RValue_CopyInto(&parsed.v, Call("json_parse", "[1,[2,3],{\"a\":4}]", reviver));
    // Children come before their parent and arrays run from the last element to the first: member
    // a, then its struct at 2, then 1 and 0 of the inner array, then that array at 1, then the 1
    // at 0, and the root under an empty key.
    EXPECT_EQ(g_keys, (std::vector<std::string>{"a", "2", "1", "0", "1", "0", ""}));
    EXPECT_EQ(Stringify(parsed), "[2.0,[4.0,6.0],{\"a\":8.0}]");
    // An undefined reviver counts as none.
    EXPECT_EQ(Text("json_parse", "[1]", Undefined()), "[1]");
}

TEST_F(JsonTest, BadArgumentsAndBadTextRaiseTheirErrors) {
    Call("json_stringify");
    EXPECT_EQ(TakeError(), "json_stringify expects a parameter");
    // A number is refused here and not turned into text; json_decode, further down, does accept
    // one.
    Call("json_parse", 5);
    EXPECT_EQ(TakeError(), "json_parse : expects a string argument");
    const char* bad[] = {"{", "[1,2", "{\"a\" 1}", "tru", "\"abc", "{1:2}", "[1,,2]", "@", "}"};
    for (const char* text : bad) {
        const RValue* r = Call("json_parse", text);
        EXPECT_EQ(r->Kind(), VALUE_UNDEFINED) << text;
        std::string error = TakeError();
        // The search from position 0 with rfind tests whether the message starts with the prefix.
        // The next check makes sure that a reason follows it.
        EXPECT_EQ(error.rfind("JSON parse error : ", 0), 0u) << text << ": " << error;
        EXPECT_GT(error.size(), std::string("JSON parse error : ").size()) << text;
    }
}

TEST_F(JsonTest, NestingIsBoundedTheSameWayBothWays) {
    // Builds a text of empty arrays inside each other: a depth of 2 gives "[[]]".
    auto nested = [](int depth) {
        return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
    };
    // As deep as the bound: read and written again unchanged.
    std::string deepest = nested(JSON_MAX_DEPTH);
    EXPECT_EQ(RoundTrip(deepest), deepest);
    EXPECT_EQ(TakeError(), "");
    // One level above the bound is a parse error with the usual prefix, so the reader's limit is
    // exact.
    Call("json_parse", nested(JSON_MAX_DEPTH + 1).c_str());
    EXPECT_EQ(TakeError().rfind("JSON parse error : ", 0), 0u);
    // One level more is refused by the writer too, whatever the value.
    TV chain = Arr();
    // The parser refuses this depth, so the value is built by hand. It starts as one empty array
    // and is wrapped JSON_MAX_DEPTH times, which makes one level more than allowed.
    for (int i = 0; i < JSON_MAX_DEPTH; ++i) {
        TV outer = Arr(chain);
        // outer holds its own reference to the old chain, so chain can be released and then take
        // over the longer one.
        RValue_Free(&chain.v);
        RValue_CopyInto(&chain.v, &outer.v);
    }
    Call("json_stringify", chain);
    EXPECT_EQ(TakeError(), "JSON nesting deeper than 1000 levels");
    // A refused value must not leave the depth count raised: a shallow array is still written
    // afterwards.
    EXPECT_EQ(Stringify(Arr(1)), "[1.0]");
}

TEST_F(JsonTest, RunnerTextsReadInPythonAsTheSameData) {
    // The text b joins characters of two and three bytes, a slash, a backslash, a quote, a tab and
    // the control character 1, which need different treatment in JSON.
    TV a = Real(0.1), b = Str("\xC3\xA9\xE2\x82\xAC/\\\"\t\x01"), c = Bool(false);
    TV s = JsonTest_NewStruct({{"a", &a}, {"b", &b}, {"c", &c}});
    // Each pair is a Python expression and the text the runner wrote for it. 2**52 + 1 needs all
    // of its 16 digits, so a writer that rounds to fewer would be caught.
    std::vector<std::string> pairs = {
        "0.1", Stringify(Real(0.1)),
        "1e300", Stringify(Real(1e300)),
        "-2.5e-300", Stringify(Real(-2.5e-300)),
        "123456789.125", Stringify(Real(123456789.125)),
        "2**52 + 1", Stringify(Real(4503599627370497.0)),
        "2**40", Stringify(I64(int64_t{1} << 40)),
        "'\\u00e9\\u20ac/\\\\\"\\t\\x01'", Stringify(b),
        "{'a': 0.1, 'b': '\\u00e9\\u20ac/\\\\\"\\t\\x01', 'c': False}", Stringify(s),
        "[None, True, [[]], '@@nan$$']", Stringify(Arr(Undefined(), Bool(true), Arr(Arr()), Real(NAN))),
    };
    EXPECT_EQ(JsonTest_PythonBad(pairs), std::vector<std::string>{});
}

TEST_F(JsonTest, PythonTextsReadInTheRunnerAsTheSameData) {
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/json_reference.py", {"dump"}, &output, &error))
        << error;
    std::vector<std::string> pairs;
    std::istringstream lines(output);
    std::string index, hex;
    // Each line holds the number of a text and the text in hex, which keeps spaces and line ends
    // inside the JSON from splitting it.
    while (lines >> index >> hex) {
        pairs.push_back(index);
        // The text is parsed and written again by the runner, and the number stands in the place
        // of the expected value.
        pairs.push_back(RoundTrip(FromHex(hex)));
    }
    // Two entries are added for each text, so this asks for more than 50 texts and fails when the
    // script prints too little.
    EXPECT_GT(pairs.size(), 100u);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(JsonTest_PythonBad(pairs), std::vector<std::string>{});
}

TEST_F(JsonTest, DecodeBuildsMarkedContainersInDocumentOrder) {
    const RValue* r = Call("json_decode", "{\"inner\":{}}");
    EXPECT_EQ(r->Kind(), VALUE_REF);
    EXPECT_EQ(r->v64 >> 32, DS_TAG_MAP);
    // The inner map has taken number 0 and the outer one number 1, so a nested container is
    // created before the map that will hold it.
    EXPECT_EQ(r->v32, 1);
    CDS_Map* outer = g_DsMapPool.Get(1);
    ASSERT_NE(outer, nullptr);
    TV key = Str("inner");
    ASSERT_NE(outer->Find(&key.v), nullptr);
    // A nested container is stored as a real with its index, and a mark in the kind tells it from
    // an ordinary number. Code that compares the kind with VALUE_REAL alone would miss it.
    EXPECT_EQ(outer->Find(&key.v)->value.kind, VALUE_REAL | DS_MARK_MAP);
    EXPECT_EQ(outer->Find(&key.v)->value.val, 0);

    TV def = Str("default");
    // The text is an array and not an object, so the result is still a map, with the list under
    // the key "default".
    int32_t listMap = Call("json_decode", "[1,true]")->v32;
    const CDS_MapEntry* entry = g_DsMapPool.Get(listMap)->Find(&def.v);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->value.kind, VALUE_REAL | DS_MARK_LIST);
    CDS_List* list = g_DsListPool.Get(static_cast<int32_t>(entry->value.val));
    ASSERT_NE(list, nullptr);
    // Both elements show as "1": the number 1, and true, which is shown here as a number.
    EXPECT_EQ(Show(list->Get(0)) + Show(list->Get(1)), "11");

    struct Case {
        TV argument;
        const char* stored;
    };
    // Anything that is no object ends up under "default". Text that does not parse is kept as a
    // string, 3000000000 is held down to 2147483647, and the argument 7 is accepted although it is
    // not a string.
    const Case cases[] = {
        {Str("not json"), "'not json'"},
        {Str("\"@@infinity$$\""), "inf"},
        {Str("3000000000"), "2147483647"},
        {Real(7), "7"},
    };
    for (const Case& c : cases) {
        int32_t index = Call("json_decode", c.argument)->v32;
        const CDS_MapEntry* e = g_DsMapPool.Get(index)->Find(&def.v);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Show(&e->value), c.stored) << Show(c.argument);
    }
}

TEST_F(JsonTest, EncodeWritesNestedContainersAndCutsCycles) {
    int32_t map = Call("json_decode", "{\"n\":1,\"l\":[1,{\"x\":\"@@nan$$\"}],\"m\":{\"k\":null}}")->v32;
    std::string text = TextOf(Call("json_encode", Real(map)));
    EXPECT_EQ(JsonTest_PythonBad({"{'n': 1, 'l': [1, {'x': '@@nan$$'}], 'm': {'k': None}}", text}),
              std::vector<std::string>{});
    // A map that holds itself.
    Call("ds_map_add_map", Real(map), "self", Real(map));
    std::string cyclic = TextOf(Call("json_encode", Ref(DS_TAG_MAP, map)));
    // The map is met again while it is being written, so the inner occurrence becomes null, as it
    // does for structs.
    EXPECT_NE(cyclic.find("\"self\":null"), std::string::npos) << cyclic;
    TV self = Str("self");
    // The entry that points back is removed, so that the map no longer contains itself when the
    // containers are freed.
    g_DsMapPool.Get(map)->Delete(&self.v);
    // Non-string keys are written as their text.
    int32_t keyed = Call("ds_map_create")->v32;
    Call("ds_map_add", Real(keyed), 5, "five");
    EXPECT_EQ(TextOf(Call("json_encode", Real(keyed))), "{\"5\":\"five\"}");
    // Neither index belongs to a live map, and the last value has the index of a live map but the
    // tag of a list. Each gives an empty text and raises no error.
    for (const TV& missing : {Real(-1), Real(99), Ref(DS_TAG_LIST, keyed)})
        EXPECT_EQ(TextOf(Call("json_encode", missing)), "") << Show(missing);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(JsonTest, MapTextEntriesForSecuredMaps) {
    // With -1 as the target a new map is made and its index returned; given an existing map, the
    // function fills that one and returns -1.
    int32_t map = Json_TextToDsMap("{\"a\":1,\"b\":[2]}", -1);
    ASSERT_TRUE(g_DsMapPool.IsLive(map));
    int32_t lists = 0, maxIndex = 0, count = 0;
    lists = DsList_CountLive(&maxIndex, &count);
    // Existing keys keep their values; the container built for a refused key is not kept.
    EXPECT_EQ(Json_TextToDsMap("{\"a\":5,\"b\":[9],\"c\":3}", map), -1);
    // The list for [9] was built before the key b was found to be taken. An unchanged count of
    // live lists shows that it was freed again.
    EXPECT_EQ(DsList_CountLive(&maxIndex, &count), lists);
    char* text = nullptr;
    DsMap_ToJsonText(map, &text);
    ASSERT_NE(text, nullptr);
    // The old values 1 and [2] have survived, and c, the one new key, was added.
    EXPECT_EQ(JsonTest_PythonBad({"{'a': 1, 'b': [2], 'c': 3}", text}), std::vector<std::string>{});
    MM_FREE(text);
    // A missing map writes no text.
    text = nullptr;
    DsMap_ToJsonText(99, &text);
    EXPECT_EQ(text, nullptr);
    // Does nothing when the check above holds, and frees the text when it does not.
    MM_FREE(text);
    // A text that is not an object, or does not parse, gives no map at all, unlike json_decode,
    // which would store it under "default".
    EXPECT_EQ(Json_TextToDsMap("[1]", -1), -1);
    EXPECT_EQ(Json_TextToDsMap("{", -1), -1);
}

} // namespace
