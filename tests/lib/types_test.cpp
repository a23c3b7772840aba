// Type tests, conversions, handle_parse, methods and weak references, on the test game's
// scripts (Vector is a constructor) with structs, an instance and data structures.
#include "runner/code/objects/script_statics.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/variables/global_object.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/lib/time/time_source_manager.h"
#include "tests/code/test_game.h"
#include "tests/lib/lib_test_util.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

// Native callback that writes down the arguments it was given, which lets the method_call test see
// the range and direction in which the array was walked.
void Recorder(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    std::string text = "(";
    for (int32_t i = 0; i < argc; ++i)
        text += (i ? ", " : "") + Show(&args[i]);
    g_calls.push_back(text + ")");
}

// Wraps an object pointer as a value, so that an object taken from a call's result can be passed
// on as an argument.
TV ObjectValue(VVObjectBase* o) {
    return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(o));
}

constexpr uint32_t kScriptTag = 0x01000005;
// A double because built-ins receive script indices as ordinary numbers.
constexpr double kVector = 100000 + SCRIPT_VECTOR;

// Fixture that runs the type built-ins against the test game's scripts. The helpers build structs
// directly, without running any script code.
class TypesTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        TestGame_Start();
        recorder = AddFunction("test_recorder", Recorder);
        g_calls.clear();
    }
    // The instance is null in tests that did not ask for one, and deleting null does nothing. It
    // and the data structures go before the game and the base fixture they were made under.
    void TearDown() override {
        delete instance;
        DS_FreeAll();
        TestGame_End();
        LibTest::TearDown();
    }

    // A struct literal: a plain struct of the anonymous class.
    static TV Literal() {
        RValue v{};
        Struct_CreateValue(&v);
        Struct_InitObject(&v);
        // The class name marks the struct as anonymous: instanceof answers 'struct' for it and not
        // this name.
        v.pObj->className = "___struct___12";
        return ObjectValue(v.pObj);
    }
    // A struct of the constructor Vector: its prototype is Vector's static struct.
    static TV NewVector() {
        RValue v{};
        Struct_CreateValue(&v);
        Struct_InitObject(&v);
        // Only the prototype ties the struct to Vector; the constructor itself is not run. That
        // link is enough for both instanceof and is_instanceof.
        v.pObj->prototype = Script_GetStatics(static_cast<int32_t>(kVector));
        return ObjectValue(v.pObj);
    }
    TV Instance() {
        // Made on first use and shared within a test, so repeated calls give the same object, with
        // id 100007.
        if (!instance) instance = new CInstance(0, 0, 100007, -1, false);
        return ObjectValue(instance);
    }
    std::string Error() { return TakeError(); }

    TV recorder;
    CInstance* instance = nullptr;
};

TEST_F(TypesTest, KindPredicatesAndTypeNames) {
    TV literal = Literal();
    TV methodValue;
    // The result is copied into a local value that stays available through the later calls.
    RValue_CopyInto(&methodValue.v, Call("method", Undefined(), kVector));
    TV weak;
    RValue_CopyInto(&weak.v, Call("weak_ref_create", literal));
    struct Case {
        const char* what;
        TV value;
        const char *numeric, *strct, *method, *nan, *inf, *type;
    };
    // Some rows surprise. is_nan is true for values that are no number, such as 'abc', arrays,
    // undefined and objects, but false for '12', which reads as one, and for a pointer. References
    // count as numeric. A method is a struct as well, while an instance is not one according to
    // is_struct although its type name is 'struct'.
    const Case cases[] = {
        {"5", Real(5), "true", "false", "false", "false", "false", "'number'"},
        {"'abc'", Str("abc"), "false", "false", "false", "true", "false", "'string'"},
        {"'12'", Str("12"), "false", "false", "false", "false", "false", "'string'"},
        {"''", Str(""), "false", "false", "false", "true", "false", "'string'"},
        {"array", Arr(1), "false", "false", "false", "true", "false", "'array'"},
        {"undefined", Undefined(), "false", "false", "false", "true", "false", "'undefined'"},
        {"ptr", Ptr(&g_calls), "false", "false", "false", "false", "false", "'ptr'"},
        {"true", Bool(true), "true", "false", "false", "false", "false", "'bool'"},
        {"int64", I64(1), "true", "false", "false", "false", "false", "'int64'"},
        {"int32", I32(1), "true", "false", "false", "false", "false", "'int32'"},
        {"ref", Ref(0x2000002, 1), "true", "false", "false", "false", "false", "'ref'"},
        {"inf", Real(std::numeric_limits<double>::infinity()), "true", "false", "false", "false",
         "true", "'number'"},
        {"nan", Real(std::nan("")), "true", "false", "false", "true", "false", "'number'"},
        {"struct", ObjectValue(literal.v.pObj), "false", "true", "false", "true", "false",
         "'struct'"},
        {"method", ObjectValue(methodValue.v.pObj), "false", "true", "true", "true", "false",
         "'method'"},
        {"weakref", ObjectValue(weak.v.pObj), "false", "true", "false", "true", "false",
         "'struct'"},
        {"instance", Instance(), "false", "false", "false", "true", "false", "'struct'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text("is_numeric", c.value), c.numeric) << c.what;
        EXPECT_EQ(Text("is_struct", c.value), c.strct) << c.what;
        EXPECT_EQ(Text("is_method", c.value), c.method) << c.what;
        EXPECT_EQ(Text("is_nan", c.value), c.nan) << c.what;
        EXPECT_EQ(Text("is_infinity", c.value), c.inf) << c.what;
        EXPECT_EQ(Text("typeof", c.value), c.type) << c.what;
        EXPECT_EQ(Error(), "") << c.what;
    }
    EXPECT_EQ(Text("is_handle", Ref(0x1000000, 1)), "true");
    EXPECT_EQ(Text("is_real", I32(1)), "false");
    // A number is callable when it names an existing script; 100000 + SCRIPT_COUNT is the first
    // one past the end.
    EXPECT_EQ(Text("is_callable", kVector), "true");
    EXPECT_EQ(Text("is_callable", 100000 + SCRIPT_COUNT), "false");
    // Unset is not treated like undefined: it raises an error instead of giving a type name.
    Call("typeof", Unset());
    EXPECT_EQ(Error(), "typeof : argument is unset");
}

TEST_F(TypesTest, InstanceofNamesTheClass) {
    TV literal = Literal();
    TV vector = NewVector();
    TV weak;
    RValue_CopyInto(&weak.v, Call("weak_ref_create", literal));
    TV methodValue;
    RValue_CopyInto(&methodValue.v, Call("method", Undefined(), kVector));
    // This struct gets neither a class name nor a prototype from the test, which leads to the
    // '<unknown>' answer.
    VVObjectBase* nameless = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    TV unknown = ObjectValue(nameless);
    struct Case {
        const char* what;
        const TV& value;
        const char* name;
    };
    TV five = Real(5);
    TV self = Instance();
    const Case cases[] = {
        {"constructed", vector, "'Vector'"},   {"literal", literal, "'struct'"},
        {"method", methodValue, "'function'"}, {"weak", weak, "'weakref'"},
        {"number", five, "undefined"},         {"nameless", unknown, "'<unknown>'"},
        {"instance", self, "'instance'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text("instanceof", c.value), c.name) << c.what;
    VVObjectBase* global = g_GlobalObject;
    // 'global' is decided by identity: the nameless struct answers differently as soon as it is
    // the global object. The real one is put back right away, because the calls after this and the
    // teardown need it.
    g_GlobalObject = nameless;
    EXPECT_EQ(Text("instanceof", unknown), "'global'");
    g_GlobalObject = global;
    Call("instanceof", five, five);
    EXPECT_EQ(Error(), "too many arguments to instanceof");

    EXPECT_EQ(Text("is_instanceof", vector, kVector), "true");
    // The constructor may be given as a script index or as a method made from it.
    EXPECT_EQ(Text("is_instanceof", vector, methodValue), "true");
    EXPECT_EQ(Text("is_instanceof", vector, 100000 + SCRIPT_ADD), "false");
    EXPECT_EQ(Text("is_instanceof", literal, kVector), "false");
    // A value that is no struct, or a constructor index of -1, gives false without raising an
    // error.
    EXPECT_EQ(Text("is_instanceof", five, kVector), "false");
    EXPECT_EQ(Text("is_instanceof", vector, -1), "false");
    EXPECT_EQ(Error(), "");
}

TEST_F(TypesTest, Conversions) {
    struct Case {
        const char* name;
        TV value;
        const char* shown;
    };
    // Text is parsed with its prefix, so "0b101" gives 5. For bool the border lies between 0.4 and
    // 0.6, so a nonzero number is not necessarily true.
    const Case cases[] = {
        {"real", Str("0b101"), "5"},   {"real", Str("2.5"), "2.5"},  {"real", I64(7), "7"},
        {"bool", Str("true"), "true"}, {"bool", Real(0.4), "false"}, {"bool", Real(0.6), "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.name, c.value), c.shown) << c.name;
    Call("real", Str("abc"));
    EXPECT_EQ(Error(), "unable to convert string \"abc\" to number");

    struct Int64Case {
        TV value;
        int64_t expected;
    };
    // NaN becomes 0, the infinities stop at the ends of the 64-bit range, and fractions are cut
    // towards zero: -2.7 gives -2, not -3.
    const Int64Case ints[] = {
        {Real(std::nan("")), 0},
        {Real(std::numeric_limits<double>::infinity()), INT64_MAX},
        {Real(-std::numeric_limits<double>::infinity()), INT64_MIN},
        {Real(-2.7), -2},
        {Str("0x10"), 16},
        {Str("0b11"), 3},
    };
    for (const Int64Case& c : ints) {
        const RValue* r = Call("int64", c.value);
        ASSERT_EQ(r->Kind(), VALUE_INT64);
        // Compares the raw 64 bits, since INT64_MAX has no exact double.
        EXPECT_EQ(r->v64, c.expected) << Show(c.value);
    }
    // ptr reads text as hexadecimal even without a prefix, so "ff" is 255.
    const RValue* p = Call("ptr", Str("ff"));
    ASSERT_EQ(p->Kind(), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p->ptr), 0xFFu);
}

TEST_F(TypesTest, HandleParseGivesOnlyValidReferences) {
    // Makes maps 0 to 3 and removes 1, which leaves a gap below an index that is still valid.
    for (int i = 0; i < 4; ++i)
        Call("ds_map_create");
    Call("ds_map_destroy", 1);
    struct Case {
        const char* text;
        bool valid;
        uint32_t tag;
        int32_t index;
    };
    // A known type name needs an index that exists: map 3 does, map 1 was destroyed and map 9 was
    // not made. Time source 1 is a built-in root, so it is valid although this test creates none.
    // An unknown type name is not checked at all: "ref nothing 4" gives a reference with the tag
    // 0xFFFFFFFF.
    const Case cases[] = {
        {"ref ds_map 3", true, 0x2000002, 3},
        {"ref ds_map 1", false, 0, 0},
        {"ref ds_map 9", false, 0, 0},
        {"ref ds_map", false, 0, 0},
        {"ds_map 3", false, 0, 0},
        {"ref ds_list 3", false, 0, 0},
        {"ref time_source 1", true, 0x8000005, 1},
        {"ref time_source 5", false, 0, 0},
        {"ref script 100001", true, kScriptTag, 100001},
        {"ref script 100009", false, 0, 0},
        {"ref nothing 4", true, 0xFFFFFFFF, 4},
        {"ref buffer 100000", false, 0, 0}, // past every buffer handed out
        {"ref surface 0", false, 0, 0},
    };
    for (const Case& c : cases) {
        const RValue* r = Call("handle_parse", c.text);
        if (!c.valid) {
            EXPECT_EQ(r->Kind(), VALUE_UNDEFINED) << c.text;
            continue;
        }
        ASSERT_EQ(r->Kind(), VALUE_REF) << c.text;
        EXPECT_EQ(static_cast<uint32_t>(static_cast<uint64_t>(r->v64) >> 32), c.tag) << c.text;
        EXPECT_EQ(r->v32, c.index) << c.text;
    }
}

TEST_F(TypesTest, MethodsAreCachedWhenUnboundAndBoundToTheirTarget) {
    const RValue* a = Call("method", Undefined(), kVector);
    const RValue* b = Call("method", Undefined(), kVector);
    ASSERT_EQ(a->Kind(), VALUE_OBJECT);
    // Without a target the same function gives the same object each time, so changing one such
    // method would change it for all its holders.
    EXPECT_EQ(a->pObj, b->pObj);
    EXPECT_STREQ(a->pObj->className, "method");
    EXPECT_EQ(a->pObj->prototype, ScriptRef_MethodPrototype());

    TV literal = Literal();
    const RValue* c = Call("method", literal, kVector);
    const RValue* d = Call("method", literal, kVector);
    // With a target each call makes a new method, even for the same pair of struct and function.
    EXPECT_NE(c->pObj, d->pObj);
    EXPECT_EQ(Call("method_get_self", ObjectValue(c->pObj))->pObj, literal.v.pObj);
    EXPECT_EQ(Text("method_get_self", ObjectValue(a->pObj)), "undefined");
    EXPECT_EQ(Text("method_get_self", 5), "undefined");

    const RValue* bound = Call("method", Instance(), recorder);
    // A bound instance is handed back as its id, whereas a bound struct comes back as the object
    // itself.
    EXPECT_EQ(Text("method_get_self", ObjectValue(bound->pObj)), "100007");

    Call("method", -4, kVector);
    EXPECT_EQ(Error(), "Unable to find instance for id -4");
    // -16 counts as no target and gives the cached method from above, while -4 is looked up as an
    // instance and raises an error.
    const RValue* unbound = Call("method", -16, kVector);
    EXPECT_EQ(unbound->pObj, a->pObj);
    EXPECT_EQ(Error(), "");

    // A built-in's method keeps its function index; a method given as function is not rebound.
    const RValue* seven = Call("method", Undefined(), 7);
    const RValue* index = Call("method_get_index", ObjectValue(seven->pObj));
    EXPECT_EQ(index->Kind(), VALUE_REF);
    EXPECT_EQ(index->v64, static_cast<int64_t>((uint64_t{kScriptTag} << 32) | 7));
    // The method passed in comes back as the same object, so the literal does not become its self.
    EXPECT_EQ(Call("method", literal, ObjectValue(seven->pObj))->pObj, seven->pObj);
    const RValue* scriptIndex = Call("method_get_index", ObjectValue(c->pObj));
    EXPECT_EQ(scriptIndex->v32, kVector);
    EXPECT_EQ(Text("method_get_index", 3), "undefined");
    // Indices that name no function give undefined, and no method is made.
    EXPECT_EQ(Text("method", Undefined(), -1), "undefined");
    EXPECT_EQ(Text("method", Undefined(), 0x1000000 | 4), "undefined");
}

TEST_F(TypesTest, MethodCallWalksTheArrayRange) {
    struct Case {
        std::vector<double> tail; // offset, count
        const char* call;
    };
    // The tail is offset, then count. A negative offset counts from the end and a negative count
    // walks backwards: {-1, -2} starts at the 3 and gives (3, 2). Both are clipped to the array:
    // {2, -9} stops at its first element and {-9} starts there. An offset past the end still makes
    // the call, with no arguments.
    const Case cases[] = {
        {{}, "(1, 2, 3)"},      {{1}, "(2, 3)"}, {{-1, -2}, "(3, 2)"}, {{0, 9}, "(1, 2, 3)"},
        {{2, -9}, "(3, 2, 1)"}, {{1, 1}, "(2)"}, {{5}, "()"},          {{-9}, "(1, 2, 3)"},
    };
    TV array = Arr(1, 2, 3);
    for (const Case& c : cases) {
        g_calls.clear();
        // The calls differ in length because a missing offset or count has to be really absent for
        // the built-in to use its default.
        if (c.tail.empty())
            Call("method_call", recorder, array);
        else if (c.tail.size() == 1)
            Call("method_call", recorder, array, c.tail[0]);
        else
            Call("method_call", recorder, array, c.tail[0], c.tail[1]);
        EXPECT_EQ(g_calls, (std::vector<std::string>{c.call})) << c.call;
    }
    // The message counts arguments from zero, so argument 1 is the array in second place.
    Call("method_call", recorder, 5);
    EXPECT_EQ(Error(), "method_call : argument 1 must be an array");
    g_calls.clear();
    // With no array at all the function is not called, unlike the empty range above, which calls
    // it with nothing.
    Call("method_call", recorder);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TypesTest, WeakReferencesFollowTheirTarget) {
    TV literal = Literal();
    TV other = Literal();
    TV live, dead;
    RValue_CopyInto(&live.v, Call("weak_ref_create", literal));
    RValue_CopyInto(&dead.v, Call("weak_ref_create", other));
    EXPECT_EQ(Text("weak_ref_alive", dead), "true");
    // Ends the target's life while the weak reference is still held. The reference itself stays
    // usable and from then on answers false.
    other.v.pObj->PreFree();
    EXPECT_EQ(Text("weak_ref_alive", dead), "false");
    EXPECT_EQ(Text("weak_ref_alive", 5), "undefined");

    struct Case {
        TV array;
        std::vector<double> range;
        const char* answer;
    };
    // The scan passes over dead references until it meets a live one. An entry that is no weak
    // reference makes the answer undefined, even with a live one behind it. The range {0, 1} sees
    // only the dead entry. {-1, 2} is false as well, so a negative offset does not count from the
    // end here as it does in method_call. A range that is empty or starts past the end gives
    // undefined.
    const Case cases[] = {
        {Arr(dead, live), {}, "true"},       {Arr(dead, dead), {}, "false"},
        {Arr(dead, 5), {}, "undefined"},     {Arr(5, live), {}, "undefined"},
        {Arr(dead, live), {0, 1}, "false"},  {Arr(dead, live), {-1, 2}, "false"},
        {Arr(dead, live), {2}, "undefined"}, {Arr(dead, live), {1, 0}, "undefined"},
    };
    for (const Case& c : cases) {
        std::string got = c.range.empty() ? Text("weak_ref_any_alive", c.array)
                          : c.range.size() == 1
                              ? Text("weak_ref_any_alive", c.array, c.range[0])
                              : Text("weak_ref_any_alive", c.array, c.range[0], c.range[1]);
        EXPECT_EQ(got, c.answer) << Show(c.array);
    }
    EXPECT_EQ(Error(), "");

    struct ErrorCase {
        const char* name;
        int argc;
        TV value;
        const char* error;
    };
    // The number of arguments is checked before their kinds: with a second argument, the value 5
    // is reported as a wrong count and not as an invalid argument. The same holds for the empty
    // array passed with four.
    const ErrorCase errors[] = {
        {"weak_ref_create", 1, Real(5), "invalid argument passed to weak_ref_create"},
        {"weak_ref_create", 2, Real(5), "incorrect number of arguments to weak_ref_create"},
        {"weak_ref_alive", 2, Real(5), "incorrect number of arguments to weak_ref_alive"},
        {"weak_ref_any_alive", 1, Real(5), "first argument to weak_ref_any_alive is not an array"},
        {"weak_ref_any_alive", 1, EmptyArray(), "array passed to weak_ref_any_alive is invalid"},
        {"weak_ref_any_alive", 4, EmptyArray(),
         "incorrect number of arguments to weak_ref_any_alive"},
    };
    // argc picks the call with that many arguments; the last branch fills up to four with zeros.
    for (const ErrorCase& e : errors) {
        if (e.argc == 1)
            Call(e.name, e.value);
        else if (e.argc == 2)
            Call(e.name, e.value, e.value);
        else
            Call(e.name, e.value, 0, 0, 0);
        EXPECT_EQ(Error(), e.error) << e.name;
    }
}

} // namespace
