// The script conversions and comparisons against node's ECMAScript engine over one table of
// values, and the cases where the runner's own rules apply (hexadecimal int64 text, the C
// library's number reading, the number layout, objects, kinds ECMAScript lacks).
#include "runner/code/objects/script_compare.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/variables/variable_names.h"
#include "tests/core/value_test_util.h"
#include "tests/support/program_run.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Taking each byte as unsigned keeps those above 0x7f from sign-extending: as a negative char,
// 0xc3 would print as ffffffc3 and be cut to "ff". A tab followed by 7 gives "0937", so quotes,
// control characters and blanks pass through JSON and the command line unescaped.
std::string Hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// Reverses Hex on a field of node's output. An empty text arrives as two quote characters, because
// the stream reads fields split at blanks and could not deliver an empty one.
std::string Unhex(const std::string& hex) {
    if (hex == "\"\"") return "";
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// 42 as the valueOf of the table's object.
void FortyTwo(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetReal(result, 42);
}

// One value of the table: the runner's value and its description for node.
struct Entry {
    // Held by pointer, so growth of the table moves the pointer and leaves the value itself in
    // place.
    std::unique_ptr<TV> value;
    // A JSON array with the kind first and the payload after it; failure messages print it to name
    // the value.
    std::string json;
};

class ScriptConvertTest : public ValueTest {
  protected:
    std::vector<Entry> table;

    void SetUp() override {
        ValueTest::SetUp();
        NamesAfresh();
        Variable_GetIdOrAdd("toString"); // the script runtime is up
    }
    // The bits travel as 16 hexadecimal digits, 1.0 as 3ff0000000000000, because JSON has no
    // spelling for NaN or the infinities and decimal text could round. Both sides therefore start
    // from the identical double.
    void Number(double d) {
        char bits[32];
        std::snprintf(bits, sizeof bits, "%016llx",
                      static_cast<unsigned long long>(std::bit_cast<uint64_t>(d)));
        table.push_back({std::make_unique<TV>(VALUE_REAL, std::bit_cast<uint64_t>(d)),
                         "[\"n\",\"" + std::string(bits) + "\"]"});
    }
    // The runner's value ends at the first zero byte while Hex covers the whole string, so a text
    // in the table must not contain one.
    void Text(const std::string& s) {
        table.push_back({std::make_unique<TV>(s.c_str()), "[\"s\",\"" + Hex(s) + "\"]"});
    }
    // Takes ownership of v; the table deletes it.
    void Add(TV* v, const std::string& json) { table.push_back({std::unique_ptr<TV>(v), json}); }
};

// Exact, with no tolerance. NaN matches NaN, which == would deny, and 0 differs from -0, which ==
// would treat as equal.
bool SameNumber(double got, double expected) {
    if (std::isnan(expected)) return std::isnan(got);
    return got == expected && std::signbit(got) == std::signbit(expected);
}

// Reads the int64 payload only for that kind. Beyond 2^53 the conversion rounds, so a test that
// needs the exact integer compares v64 directly.
double AsDouble(const RValue* v) {
    return v->Kind() == VALUE_INT64 ? static_cast<double>(v->v64) : v->val;
}

// Describes the whole table to one node process, then reads back a "v" line per value with its
// conversions and a line per ordered pair with its comparisons, and checks the runner's functions
// against each.
TEST_F(ScriptConvertTest, MatchesNode) {
    // Many of these sit at edges: the 32-bit limits, where ToInt32 wraps 2147483648 to -2147483648
    // and 4294967297 to 1; 1e21 and 1e-7, where ECMAScript text turns to exponents while 1e20 and
    // 0.000001 stay plain; and 5e-324, the smallest positive double.
    for (double d : {0.0,
                     -0.0,
                     1.0,
                     -1.0,
                     1.5,
                     -1.5,
                     -2.5,
                     0.1,
                     1.0 / 3.0,
                     2147483647.0,
                     2147483648.0,
                     -2147483648.0,
                     -2147483649.0,
                     4294967295.0,
                     4294967296.0,
                     4294967297.0,
                     3e9,
                     -3e9,
                     6.9e18,
                     9223372036854775808.0,
                     1e21,
                     1e20,
                     1e-7,
                     0.000001,
                     123456789012345680000.0,
                     9007199254740993.0,
                     1e300,
                     -1e300,
                     5e-324,
                     kNaN,
                     kInf,
                     -kInf})
        Number(d);
    // Covers trimming, hexadecimal, half-written numbers and text order. ECMAScript trims U+00A0,
    // U+2028, U+3000 and U+2003 as white space but does not read the Arabic digit U+0661 as a
    // number. "10" sorts before "9" as text, yet after the number 9 when one side is numeric.
    for (const char* s : {"",
                          " ",
                          "  12  ",
                          "12px",
                          "0x1F",
                          "0X1f",
                          "0xFFFFFFFF",
                          "0xFFFFFFFFFF",
                          "0x",
                          "0xg",
                          "Infinity",
                          "-Infinity",
                          "+Infinity",
                          "Infinityx",
                          "1X5",
                          "1e3",
                          ".5",
                          "5.",
                          "-.5",
                          "+3",
                          "\t\n\v\f\r 7 \t",
                          "\u00a07\u00a0",
                          "\u20287\u2029",
                          "\u30007",
                          "\u20037",
                          "abc",
                          "abd",
                          "ab",
                          "1",
                          "10",
                          "9",
                          "-0",
                          "true",
                          "null",
                          "1e1000",
                          "e5",
                          ".",
                          "+",
                          "-",
                          "1 2",
                          "\u0661",
                          "\u00e9",
                          "z",
                          "42"})
        Text(s);
    Add(new TV(Bool(true)), "[\"b\",1]");
    Add(new TV(Bool(false)), "[\"b\",0]");
    Add(new TV(Undefined()), "[\"u\"]");
    Add(new TV(VALUE_NULL, 0), "[\"null\"]");
    Add(new TV(I32(5)), "[\"i32\",5]");
    Add(new TV(I32(-7)), "[\"i32\",-7]");
    // This is 2^40 - 1: too wide for 32 bits, its low 32 bits all ones, and still exact as a
    // double.
    Add(new TV(I64(1099511627775)), "[\"i64\",\"1099511627775\"]");
    auto* object = new TV(VALUE_OBJECT, 0);
    JS_CreateObject(&object->v);
    // The member can be added only once JS_CreateObject has set pObj. Its 42 also meets the text
    // "42" in the table, a pair that is loosely but not strictly equal.
    object->v.pObj->AddObject("valueOf", JS_CreateBuiltinFunction(FortyTwo, 0, false), 6);
    Add(object, "[\"obj\"]");

    std::string json = "[";
    for (size_t i = 0; i < table.size(); ++i)
        json += (i ? "," : "") + table[i].json;
    json += "]";
    // A fatal assertion, since without node's output there is nothing to compare.
    std::string output, error;
    ASSERT_TRUE(Program_Run("node", {TEST_SOURCE_DIR "/script_convert_reference.js", json}, &output,
                            &error))
        << error;

    std::istringstream lines(output);
    std::string tag;
    int failures = 0, pairs = 0;
    // Counts each mismatch but prints only the first 30, so one broken rule does not flood the log
    // with thousands of pairs.
    auto fail = [&](const std::string& what) {
        if (++failures <= 30) ADD_FAILURE() << what;
    };
    while (lines >> tag) {
        if (tag == "v") {
            size_t i;
            // The number is read as text and parsed by strtod, which accepts spellings of NaN and
            // infinity that stream extraction into a double rejects.
            std::string number, text;
            double int32, uint32;
            lines >> i >> number >> text >> int32 >> uint32;
            const RValue* v = &table[i].value->v;
            RValue got{};
            EXPECT_EQ(JS_ToNumber(&got, v, false), CONVERT_DONE);
            if (!SameNumber(AsDouble(&got), std::strtod(number.c_str(), nullptr)))
                fail(table[i].json + " ToNumber " + std::to_string(AsDouble(&got)) + " expected " +
                     number);
            // A lone "-" marks a value whose text is not compared. It cannot be mistaken for a
            // text, since those come as hexadecimal digits or as two quotes.
            if (text != "-") {
                RValue s{};
                EXPECT_EQ(JS_ToString(&s, v), CONVERT_DONE);
                if (TextOf(&s) != Unhex(text))
                    fail(table[i].json + " ToString " + TextOf(&s) + " expected " + Unhex(text));
                RValue_Free(&s);
            }
            RValue n{};
            JS_ToInt32(&n, v);
            // Every 32-bit integer, signed or unsigned, is exact in a double, so plain inequality
            // is enough here.
            if (n.val != int32) fail(table[i].json + " ToInt32 " + std::to_string(n.val));
            JS_ToUint32(&n, v);
            if (n.val != uint32) fail(table[i].json + " ToUint32 " + std::to_string(n.val));
        } else {
            size_t i, j;
            int loose, strict;
            std::string less;
            lines >> i >> j >> loose >> strict >> less;
            const RValue* a = &table[i].value->v;
            const RValue* b = &table[j].value->v;
            RValue r{};
            EXPECT_EQ(JS_LooseEquals(&r, a, b), CONVERT_DONE);
            if (r.val != loose) fail(table[i].json + " == " + table[j].json);
            if (JS_StrictEquals(a, b) != (strict == 1))
                fail(table[i].json + " === " + table[j].json);
            EXPECT_EQ(JS_LessThan(&r, a, b, true), CONVERT_DONE);
            // The comparison has three outcomes: a NaN operand makes it undefined, which must stay
            // distinct from false.
            std::string gotLess = r.Kind() == VALUE_UNDEFINED ? "u" : (r.val == 1 ? "t" : "f");
            if (gotLess != less) fail(table[i].json + " < " + table[j].json + " gave " + gotLess);
            ++pairs;
        }
    }
    // The loop simply stops when the output runs out, so this count catches a short answer. Both
    // orders and each value against itself are included: 84 entries make 7056 pairs.
    EXPECT_EQ(pairs, static_cast<int>(table.size() * table.size()));
    EXPECT_EQ(failures, 0);
    // None of the conversions may have raised a script error on the way, even where its result
    // matched.
    EXPECT_EQ(TakeError(), "");
}

// The number of a text as the runner reads it, with its kind.
struct NumberCase {
    const char* text;
    // Asks for an int64 even where a real would do: "0x1F" gives the real 31 without it and the
    // int64 31 with it. Without it, 0x7FFFFFFF is still a real and 0x80000000, one past the signed
    // 32-bit range, becomes an int64.
    bool forceInt64;
    uint32_t kind;
    double number;
};

TEST_F(ScriptConvertTest, TextToNumberFollowsTheRunnersOwnReading) {
    const NumberCase cases[] = {
        {"0x1F", false, VALUE_REAL, 31},
        {"0x1F", true, VALUE_INT64, 31},
        {"0xFFFFFFFFFF", false, VALUE_INT64, 1099511627775.0},
        {"0x7FFFFFFF", false, VALUE_REAL, 2147483647.0},
        {"0x80000000", false, VALUE_INT64, 2147483648.0},
        // 64 bits of digits wrap: below the 32-bit range stays int64, -1 is a number.
        {"0x8000000000000000", false, VALUE_INT64, -9223372036854775808.0},
        {"0xFFFFFFFF00000000", false, VALUE_INT64, -4294967296.0},
        {"0xFFFFFFFFFFFFFFFF", false, VALUE_REAL, -1},
        {"-0x10", false, VALUE_REAL, -16}, // the C library reads hexadecimal after a sign
        {"-inf", false, VALUE_REAL, -kInf},
        {"0b101", false, VALUE_REAL, kNaN}, // no binary or octal literals
        {"0o17", false, VALUE_REAL, kNaN},
        {"0x1Fz", false, VALUE_REAL, kNaN},
    };
    for (const NumberCase& c : cases) {
        RValue got{};
        TV text(c.text);
        JS_ToNumber(&got, &text, c.forceInt64);
        EXPECT_EQ(got.Kind(), c.kind) << c.text;
        EXPECT_TRUE(SameNumber(AsDouble(&got), c.number)) << c.text;
    }
    // Text after long hexadecimal digits leaves the int64 invalid marker.
    RValue got{};
    // Compare "0x1Fz" above, which gives a real NaN: here the digits before the z already exceed
    // 32 bits, the result is an int64, and that kind has no NaN.
    TV text("0xFFFFFFFFFFz");
    JS_ToNumber(&got, &text, false);
    EXPECT_EQ(got.Kind(), VALUE_INT64);
    EXPECT_EQ(got.v64, INT64_MAX);
    // Kinds without a number leave the result as it was; an int32 reads its low 32 bits.
    RValue kept{};
    // The 7 is there to show that the call does not write. CONVERT_DONE comes back all the same,
    // so a caller must set the result beforehand if it may pass such a kind.
    kept.val = 7;
    EXPECT_EQ(JS_ToNumber(&kept, &EmptyArray(), false), CONVERT_DONE);
    EXPECT_EQ(kept.val, 7);
    TV ref = Ref(0x01000005, -3);
    JS_ToNumber(&kept, &ref, false);
    EXPECT_EQ(kept.val, -3);
}

TEST_F(ScriptConvertTest, TextOfNumbersAndOtherKinds) {
    // The row for 1.2e21 is the runner's own layout: ECMAScript would write 1.2e+21, so the value
    // cannot join the table checked against node.
    const struct {
        double value;
        const char* text;
    } numbers[] = {
        {0.1, "0.1"},    {-0.0, "0"}, {1e21, "1e+21"}, {1.2e21, "1200000000000000000000"},
        {1e22, "1e+22"},
    };
    for (const auto& c : numbers) {
        RValue s{};
        JS_ToString(&s, &Real(c.value));
        EXPECT_EQ(TextOf(&s), c.text);
        RValue_Free(&s);
    }
    RValue s{};
    JS_ToString(&s, &EmptyArray());
    // An array yields this placeholder text instead of a script error, unlike in JS_ToBoolean.
    EXPECT_EQ(TextOf(&s), "[[unknown]]");
    RValue_Free(&s);
    JS_ToString(&s, &I64(-12));
    EXPECT_EQ(TextOf(&s), "-12");
    RValue_Free(&s);
    // A struct's text comes from the default toString of its prototype chain.
    TV object(VALUE_OBJECT, 0);
    JS_CreateObject(&object.v);
    object.v.pObj->AddReal("a", 1, 7);
    JS_ToString(&s, &object.v);
    EXPECT_EQ(TextOf(&s), "{ a : 1 }");
    RValue_Free(&s);
}

// Text is judged by its length alone, so "0" is true although it converts to the number 0. NaN is
// false as a real but true as the payload of a bool.
TEST_F(ScriptConvertTest, TruthValues) {
    EXPECT_TRUE(JS_ToBoolean(&Str("0")));
    EXPECT_FALSE(JS_ToBoolean(&Str("")));
    EXPECT_FALSE(JS_ToBoolean(&NullString()));
    EXPECT_FALSE(JS_ToBoolean(&Real(kNaN)));
    EXPECT_FALSE(JS_ToBoolean(&Real(-0.0)));
    EXPECT_TRUE(JS_ToBoolean(&Bool(true)));
    EXPECT_TRUE(JS_ToBoolean(&TV(VALUE_BOOL, std::bit_cast<uint64_t>(kNaN)))); // a NaN bool is true
    EXPECT_TRUE(JS_ToBoolean(&TV(VALUE_OBJECT, 0))); // even holding no object
    EXPECT_FALSE(JS_ToBoolean(&I64(0)));
    EXPECT_FALSE(JS_ToBoolean(&Undefined()));
    EXPECT_FALSE(JS_ToBoolean(&TV(VALUE_NULL, 0)));
    EXPECT_EQ(ScriptError_Of([] { JS_ToBoolean(&EmptyArray()); }),
              "unhandled type (2) for JS_ToBoolean");
}

// valueOf and toString members that give objects, and classes that change the order.
void GivesStruct(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    JS_CreateObject(result);
}
void GivesText(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetString(result, "text");
}
void GivesSeven(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_SetReal(result, 7);
}

TEST_F(ScriptConvertTest, ObjectsConvertThroughTheirMembers) {
    TV object(VALUE_OBJECT, 0);
    JS_CreateObject(&object.v);
    VVObjectBase* o = object.v.pObj;
    // Cuts off the default toString of the prototype chain. With it in reach, the string hint
    // would find a text and the failures below would not occur.
    o->prototype = nullptr;
    o->AddObject("valueOf", JS_CreateBuiltinFunction(GivesStruct, 0, false), 6);
    RValue got{};
    // valueOf gives another struct, which is no primitive. Under the number hint that still counts
    // as done, with NaN; under the string hint it fails, and JS_ToString passes the failure on.
    EXPECT_EQ(F_JS_ToPrimitive(&got, &object.v, HINT_NUMBER), CONVERT_DONE);
    EXPECT_TRUE(std::isnan(got.val));
    EXPECT_EQ(F_JS_ToPrimitive(&got, &object.v, HINT_STRING), CONVERT_FAILED);
    RValue s{};
    EXPECT_EQ(JS_ToString(&s, &object.v), CONVERT_FAILED);
    // A "Date" asks toString first when no hint is given; any other class only valueOf.
    o->AddObject("valueOf", JS_CreateBuiltinFunction(GivesSeven, 0, false), 6);
    o->AddObject("toString", JS_CreateBuiltinFunction(GivesText, 0, false), 6);
    RValue p{};
    F_JS_ToPrimitive(&p, &object.v, HINT_NONE);
    EXPECT_EQ(p.val, 7);
    // Only the class name changes; the members stay. The same call without a hint now gives "text"
    // instead of 7.
    o->className = "Date";
    F_JS_ToPrimitive(&p, &object.v, HINT_NONE);
    EXPECT_EQ(TextOf(&p), "text");
    // p holds a string at this point, which must be released before the next call writes a number
    // over it.
    RValue_Free(&p);
    F_JS_ToPrimitive(&p, &object.v, HINT_NUMBER);
    EXPECT_EQ(p.val, 7);
    // An object value holding no object has no members.
    TV none(VALUE_OBJECT, 0);
    EXPECT_EQ(JS_ToNumber(&got, &none.v, false), CONVERT_DONE);
    EXPECT_TRUE(std::isnan(got.val));
}

TEST_F(ScriptConvertTest, AnInstanceConvertsToItsIdWhateverItsMembers) {
    auto* instance = new CInstance(0, 0, 100042, -1, false);
    instance->AddObject("valueOf", JS_CreateBuiltinFunction(GivesSeven, 0, false), 6);
    RValue value{};
    RValue_SetObject(&value, instance);
    RValue got{};
    // The int64 flag is set, yet the id comes back as a real, and the 7 from valueOf is not
    // consulted.
    EXPECT_EQ(JS_ToNumber(&got, &value, true), CONVERT_DONE);
    EXPECT_EQ(got.Kind(), VALUE_REAL);
    EXPECT_EQ(got.val, 100042);
    delete instance;
}

TEST_F(ScriptConvertTest, ConversionFailuresReport) {
    RValue got{};
    EXPECT_EQ(ScriptError_Of([&] { F_JS_ToPrimitive(&got, &EmptyArray(), HINT_NUMBER); }),
              "unhandled type for F_JS_ToPrimitive (2)");
    // With errors swallowed, the calls return and their result codes can be checked. The flag is
    // global, so it is cleared at the end, and the checks between are non-fatal so that the
    // clearing is always reached.
    g_ErrorSwallow = true;
    EXPECT_EQ(F_JS_ToPrimitive(&got, &EmptyArray(), HINT_NUMBER), CONVERT_FAILED);
    EXPECT_EQ(JS_LessThan(&got, &EmptyArray(), &Real(1), true), CONVERT_FAILED);
    EXPECT_TRUE(g_ErrorSeen);
    g_ErrorSwallow = false;
}

} // namespace
