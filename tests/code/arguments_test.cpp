// The argument readers: what each reader gives for every value kind, and the exact error texts
// naming the current built-in.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/ref_type.h"
#include "tests/core/object_test_util.h"
#include "tests/core/value_test_util.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Runs each argument reader over one table of sample values and compares both what it returns and
// the error it leaves behind. AllKinds makes the samples, CheckReader pairs them by label with the
// expected rows, and CheckNumberReader builds the rows that the numeric readers have in common.
// The fixture points g_CurrentBuiltin at kCurrent, which is why the errors begin with ds_list_add.
// TakeError hands over the pending error and leaves none, so a test has to take one error before
// it provokes the next.
const BuiltinFunction kCurrent{"ds_list_add", nullptr, -1};
// Type tags that Ref pairs with an index. A list and a map can both carry index 2, so the tag
// alone tells the readers which of them they were given.
constexpr uint32_t kDsList = 0x02000001;
constexpr uint32_t kDsMap = 0x02000002;
constexpr uint32_t kSprite = 0x01000001;

// Set afresh by SetUp. The struct maker reads it when it runs, so AllKinds must not be asked for
// values before the fixture is ready.
VVObjectBase* g_struct = nullptr;

// Errors are shown rather than thrown: no game's names are loaded.
class ArgumentsTest : public NamelessValueTest {
  public:
    using ValueTest::TakeError;

  protected:
    void SetUp() override {
        NamelessValueTest::SetUp();
        g_CurrentBuiltin = &kCurrent;
        // Struct_CreateValue needs a value to fill, but the tests use just the object pointer it
        // returns.
        RValue holder{};
        g_struct = Struct_CreateValue(&holder);
    }
    // g_CurrentBuiltin is global. Left at kCurrent, it would put ds_list_add into errors raised by
    // later tests that expect no built-in to be running.
    void TearDown() override {
        g_CurrentBuiltin = nullptr;
        ValueTest::TearDown();
    }
};

// One argument of a case: made fresh for every reader so no reader sees another's leftovers.
using Maker = std::function<TV()>;

// The label is the key that joins a sample to its row in an expectation table. It is compared as
// text, so the two spellings must match exactly.
struct Kind {
    const char* label;
    Maker make;
};

// The samples sit where readers differ: 2.7 shows truncation, -1 shows unsigned wrapping, 2^32+5
// shows whether the high half of an int64 survives, and "-5" beside "abc" separates numeric text
// from other text. A kind added here needs a row in every table passed to CheckReader, or that
// check stops.
std::vector<Kind> AllKinds() {
    return {
        {"number 2.7", [] { return Real(2.7); }},
        {"number -1", [] { return Real(-1); }},
        {"number NaN", [] { return Real(std::numeric_limits<double>::quiet_NaN()); }},
        {"bool true", [] { return Bool(true); }},
        {"int32 -7", [] { return I32(-7); }},
        {"int64 2^32+5", [] { return I64((int64_t{1} << 32) + 5); }},
        {"ref sprite 3", [] { return Ref(kSprite, 3); }},
        {"ptr", [] { return Ptr(reinterpret_cast<void*>(0x1234)); }},
        {"undefined", [] { return Undefined(); }},
        {"string abc", [] { return Str("abc"); }},
        {"string -5", [] { return Str("-5"); }},
        {"null string", [] { return NullString(); }},
        {"array", [] { return EmptyArray(); }},
        {"struct", [] { return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(g_struct)); }},
        {"null", [] { return TV(VALUE_NULL, 0); }},
        {"unset", [] { return Unset(); }},
        {"vec3", [] { return TV(VALUE_VEC3, 0); }},
        {"iterator", [] { return TV(VALUE_ITERATOR, 0); }},
    };
}

// Expected outcome per kind label: a value (nullopt: not compared) or an error text.
template <class T> struct Expect {
    // With nullopt the returned value is ignored, but the error text is still compared.
    std::optional<T> value;
    // A borrowed pointer: the string behind it must outlive the CheckReader call.
    const char* error; // "" for none
};

// T is named by the caller and Read is deduced, so a plain function and a lambda both fit. The
// sample goes at index 1 of two, which proves that the reader honours the index and makes the
// errors say "argument 2".
template <class T, class Read>
void CheckReader(const char* reader, Read read,
                 const std::vector<std::pair<const char*, Expect<T>>>& table) {
    for (const Kind& kind : AllKinds()) {
        const Expect<T>* expect = nullptr;
        // There is no early exit, so if a label were listed twice the later row would win.
        for (const auto& [label, e] : table)
            if (std::string(label) == kind.label) expect = &e;
        // ASSERT_NE returns from this helper alone: the remaining kinds are skipped, while the
        // calling test carries on.
        ASSERT_NE(expect, nullptr) << reader << " has no row for " << kind.label;
        TV argument = kind.make();
        RValue args[2];
        // Copying raw bytes moves no reference count. args[1] merely borrows the string or array,
        // so argument has to stay alive until the result has been read.
        std::memcpy(static_cast<void*>(&args[1]), &argument.v, sizeof(RValue));
        T got = read(args, 1);
        // Taken on each pass, even when no error is expected, so that one kind's error can't be
        // blamed on the next.
        std::string error = ArgumentsTest::TakeError();
        EXPECT_EQ(error, expect->error) << reader << " of " << kind.label;
        if (expect->value) {
            // NaN never equals itself, so an expected NaN needs isnan instead of EXPECT_EQ. The
            // choice is made at compile time because T may be std::string, for which isnan would
            // not compile.
            if constexpr (std::is_floating_point_v<T>) {
                if (std::isnan(*expect->value))
                    EXPECT_TRUE(std::isnan(got)) << reader << " of " << kind.label;
                else
                    EXPECT_EQ(got, *expect->value) << reader << " of " << kind.label;
            } else {
                EXPECT_EQ(got, *expect->value) << reader << " of " << kind.label;
            }
        }
    }
}

// The position is fixed at 2 because CheckReader reads index 1 and these messages count from one.
std::string TypeError(const char* kind, const char* expecting) {
    return std::string("ds_list_add argument 2 incorrect type (") + kind + ") expecting a " +
           expecting;
}

TEST_F(ArgumentsTest, BoolReader) {
    auto err = [](const char* kind) { return TypeError(kind, "Boolean (VVGB)"); };
    // Owns the texts that the table below points into, so it must not be resized or destroyed
    // before CheckReader returns. The table picks them by position: 0 is string, 1 array, 2 null,
    // 3 unknown, 4 vec3 and 5 iterator.
    std::vector<std::string> texts{err("string"),  err("array"), err("null"),
                                   err("unknown"), err("vec3"),  err("iterator")};
    // Positive numbers read as true, negative ones and NaN as false. Undefined is false without an
    // error, whereas a string is refused even when its text is numeric, so a false result alone
    // doesn't show that the read succeeded.
    CheckReader<bool>("Arg_GetBool", Arg_GetBool,
                      {
                          {"number 2.7", {true, ""}},
                          {"number -1", {false, ""}},
                          {"number NaN", {false, ""}},
                          {"bool true", {true, ""}},
                          {"int32 -7", {false, ""}},
                          {"int64 2^32+5", {true, ""}},
                          {"ref sprite 3", {true, ""}},
                          {"ptr", {true, ""}},
                          {"undefined", {false, ""}},
                          {"string abc", {false, texts[0].c_str()}},
                          {"string -5", {false, texts[0].c_str()}},
                          {"null string", {false, texts[0].c_str()}},
                          {"array", {false, texts[1].c_str()}},
                          {"struct", {true, ""}},
                          {"null", {false, texts[2].c_str()}},
                          {"unset", {false, texts[3].c_str()}},
                          {"vec3", {false, texts[4].c_str()}},
                          {"iterator", {false, texts[5].c_str()}},
                      });
    // A bool holding NaN counts as true.
    TV nanBool(VALUE_BOOL, std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN()));
    // The same bits held as a plain number read as false in the table above, so the kind has to be
    // looked at before the value.
    EXPECT_TRUE(Arg_GetBool(&nanBool, 0));
}

// The number readers share their accepted kinds; only the tag, the result type and the
// truncation differ.
template <class T, class Read>
void CheckNumberReader(const char* reader, Read read, const char* expecting, T minusOne,
                       T twoPointSeven, T minusSeven, T int64Value, std::optional<T> nan,
                       std::optional<T> minusFive, const char* minusFiveError) {
    // These locals own the error texts that the rows point to, and they live until CheckReader has
    // finished.
    std::string s = TypeError("string", expecting), a = TypeError("array", expecting),
                p = TypeError("ptr", expecting), u = TypeError("undefined", expecting),
                n = TypeError("null", expecting), un = TypeError("unknown", expecting),
                v = TypeError("vec3", expecting), it = TypeError("iterator", expecting);
    // A reference reads as its index, so sprite 3 gives 3. A struct raises no error, but its value
    // is not compared. minusFiveError works as a flag: any non-empty text means that the string
    // "-5" must raise the ordinary string error, and an empty one means that it must be accepted.
    CheckReader<T>(reader, read,
                   {
                       {"number 2.7", {twoPointSeven, ""}},
                       {"number -1", {minusOne, ""}},
                       {"number NaN", {nan, ""}},
                       {"bool true", {T(1), ""}},
                       {"int32 -7", {minusSeven, ""}},
                       {"int64 2^32+5", {int64Value, ""}},
                       {"ref sprite 3", {T(3), ""}},
                       {"ptr", {T(0), p.c_str()}},
                       {"undefined", {T(0), u.c_str()}},
                       {"string abc", {T(0), s.c_str()}},
                       {"string -5", {minusFive, minusFiveError[0] ? s.c_str() : ""}},
                       {"null string", {T(0), s.c_str()}},
                       {"array", {T(0), a.c_str()}},
                       {"struct", {std::nullopt, ""}},
                       {"null", {T(0), n.c_str()}},
                       {"unset", {T(0), un.c_str()}},
                       {"vec3", {T(0), v.c_str()}},
                       {"iterator", {T(0), it.c_str()}},
                   });
}

TEST_F(ArgumentsTest, NumberReaders) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 4294967301 is exact in a double but not in a float, where neighbouring values are 512 apart
    // at this size and it becomes 4294967296.
    const double big = static_cast<double>((int64_t{1} << 32) + 5);
    CheckNumberReader<double>("Arg_GetReal", Arg_GetReal, "Number (VVGR)", -1, 2.7, -7, big, nan,
                              0.0, "error");
    // Unlike the other number readers here, the float reader takes the string "-5" without an
    // error.
    CheckNumberReader<float>("Arg_GetFloat", Arg_GetFloat, "Number (VVGF)", -1, 2.7f, -7,
                             static_cast<float>(big), std::nullopt, std::nullopt, "");
    // Narrowing 2^32+5 keeps the low 32 bits, which gives 5, and NaN becomes INT32_MIN.
    CheckNumberReader<int32_t>("Arg_GetInt32", Arg_GetInt32, "Number (VVGI32)", -1, 2, -7, 5,
                               INT32_MIN, 0, "error");
    // -1 wraps to 2^32-1 and -7 to 2^32-7. NaN gives 0 here, not the bit pattern of INT32_MIN.
    CheckNumberReader<uint32_t>("Arg_GetUInt32", Arg_GetUInt32, "Number (VVGU32)", 4294967295u, 2,
                                4294967289u, 5, 0, 0, "error");
    // The expected type in this reader's error is a bare "Number", with no tag in brackets. The
    // full 2^32+5 survives.
    CheckNumberReader<int64_t>("Arg_GetInt64", Arg_GetInt64, "Number", -1, 2, -7,
                               (int64_t{1} << 32) + 5, INT64_MIN, 0, "error");
}

// Unsigned 32-bit reads of numbers: the integer part modulo 2^32 from 0 up, the two's
// complement of the integer part below 0, saturating at -2^31 (the seed of random_set_seed).
TEST_F(ArgumentsTest, UnsignedReadsOfNumbersOutsideTheIntegerRange) {
    // -3e9 lies below -2^31 and stops at 0x80000000, while -2147483647.9 truncates to -2147483647,
    // which is 0x80000001. 3 * 2^40 + 9 leaves 9, because 2^40 is a multiple of 2^32. 1e300 as a
    // double is itself such a multiple, so it leaves 0. 4294967295.9 must drop its fraction:
    // rounding up would give 2^32 and so 0.
    const std::pair<double, uint32_t> cases[] = {
        {-3e9, 0x80000000u},         {-2147483648.0, 0x80000000u}, {-2147483647.9, 0x80000001u},
        {-0.5, 0},                   {4294967296.0 + 9, 9},        {3.0 * 1099511627776.0 + 9, 9},
        {1e300, 0},                  {4294967295.9, 4294967295u},
    };
    for (const auto& [number, expected] : cases) {
        RValue arg{};
        arg.val = number;
        arg.kind = VALUE_REAL;
        EXPECT_EQ(Arg_GetUInt32(&arg, 0), expected) << number;
    }
}

TEST_F(ArgumentsTest, StringReader) {
    // Here u is the text for an unset value, whose kind is named "unknown". In CheckNumberReader
    // the same letter stands for undefined.
    std::string n = TypeError("null", "String (VVGS)"), u = TypeError("unknown", "String (VVGS)"),
                v = TypeError("vec3", "String (VVGS)"), it = TypeError("iterator", "String (VVGS)");
    // The lambda copies the text into a std::string because EXPECT_EQ on two char pointers would
    // compare addresses. A fractional number prints with two decimals and a whole one with none.
    // Undefined gives its own name, and a null string gives empty text without an error. The
    // refused kinds also give empty text, so just the error sets them apart.
    CheckReader<std::string>(
        "Arg_GetString",
        [](RValue* args, int32_t i) { return std::string(Arg_GetString(args, i)); },
        {
            {"number 2.7", {"2.70", ""}},
            {"number -1", {"-1", ""}},
            {"number NaN", {std::nullopt, ""}},
            {"bool true", {"1", ""}},
            {"int32 -7", {"-7", ""}},
            {"int64 2^32+5", {"4294967301", ""}},
            {"ref sprite 3", {"ref sprite 3", ""}},
            {"ptr", {std::nullopt, ""}},
            {"undefined", {"undefined", ""}},
            {"string abc", {"abc", ""}},
            {"string -5", {"-5", ""}},
            {"null string", {"", ""}},
            {"array", {"[  ]", ""}},
            {"struct", {std::nullopt, ""}},
            {"null", {"", n.c_str()}},
            {"unset", {"", u.c_str()}},
            {"vec3", {"", v.c_str()}},
            {"iterator", {"", it.c_str()}},
        });
    // Taking the address of a TV yields an RValue pointer, so a single TV can serve as an argument
    // list of one, read at index 0.
    TV number = Real(2.5);
    EXPECT_STREQ(Arg_GetString(&number, 0), "2.50");
}

TEST_F(ArgumentsTest, PointerStructAndArrayReaders) {
    TV pointer = Ptr(reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(Arg_GetPointer(&pointer, 0), reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(Arg_GetPointerOrInt(&pointer, 0), 0x1234);
    EXPECT_EQ(TakeError(), "");

    // -2.9 shows the direction of rounding: truncation towards zero gives -2, where rounding down
    // would give -3.
    TV number = Real(-2.9), i32 = I32(-3), text = Str("x");
    EXPECT_EQ(Arg_GetPointer(&number, 0), nullptr);
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 incorrect type (number) expecting a Pointer");
    EXPECT_EQ(Arg_GetPointerOrInt(&number, 0), -2);
    EXPECT_EQ(Arg_GetPointerOrInt(&i32, 0), -3);
    EXPECT_EQ(TakeError(), "");
    // -1 is the failure value, yet a number can also read as -1, so the error is what tells the
    // two apart.
    EXPECT_EQ(Arg_GetPointerOrInt(&text, 0), -1);
    EXPECT_EQ(TakeError(),
              "ds_list_add argument 1 incorrect type (string) expecting a Number or Pointer");

    TV structValue(VALUE_OBJECT, reinterpret_cast<uint64_t>(g_struct));
    EXPECT_EQ(Arg_GetStruct(&structValue, 0), g_struct);
    EXPECT_EQ(TakeError(), "");
    // An object value with a null pointer has the right kind but nothing behind it, and it must be
    // refused without being followed.
    TV nullObject(VALUE_OBJECT, 0);
    EXPECT_EQ(Arg_GetStruct(&nullObject, 0), nullptr);
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 incorrect type (struct) needs to be a struct");
    // An instance is also held as VALUE_OBJECT, so the reader has to check the kind stored in the
    // object itself. The error still says "struct", since it names the kind of the value.
    VVObjectBase* instance = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
    TV instanceValue(VALUE_OBJECT, reinterpret_cast<uint64_t>(instance));
    EXPECT_EQ(Arg_GetStruct(&instanceValue, 0), nullptr);
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 incorrect type (struct) needs to be a struct");
    // The opposite test to Arg_GetStruct: the struct is refused and the instance accepted. The
    // message names no argument because the context is being checked.
    EXPECT_FALSE(Builtin_RequireInstance(g_struct));
    EXPECT_EQ(TakeError(), "ds_list_add() must be called in an instance context");
    EXPECT_TRUE(Builtin_RequireInstance(instance));
    EXPECT_EQ(TakeError(), "");
    // Allocated by this test and so destroyed by it, after the last check that goes through
    // instanceValue.
    DestroyObject(instance);

    // The array reader counts positions from 0, the others from 1.
    TV args[2] = {Real(1), EmptyArray()};
    EXPECT_EQ(Arg_GetArray(args[1].operator&(), 0, true), args[1].v.pRefArray);
    EXPECT_EQ(TakeError(), "");
    // The readers step through RValues while args is an array of TV, so the bytes are copied to
    // get two adjacent RValues. args must outlive side.
    RValue side[2];
    std::memcpy(static_cast<void*>(&side[0]), &args[0].v, sizeof(RValue));
    std::memcpy(static_cast<void*>(&side[1]), &args[1].v, sizeof(RValue));
    EXPECT_EQ(Arg_GetArray(side, 0, false), nullptr);
    EXPECT_EQ(TakeError(), "ds_list_add :: argument 0 is not an array");
    EXPECT_EQ(Arg_GetReal(side, 1), 0.0);
    EXPECT_EQ(TakeError(),
              "ds_list_add argument 2 incorrect type (array) expecting a Number (VVGR)");
    // The last parameter asks for an array that may be written: with false an immutable array
    // passes, with true it is refused. The flag sits on the array itself, so args[1] sees it too
    // until it is cleared below.
    side[1].pRefArray->flags |= ARRAY_FLAG_IMMUTABLE;
    EXPECT_EQ(Arg_GetArray(side, 1, false), side[1].pRefArray);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Arg_GetArray(side, 1, true), nullptr);
    EXPECT_EQ(TakeError(), "ds_list_add :: argument 1 cannot be an immutable array");
    side[1].pRefArray->flags &= ~ARRAY_FLAG_IMMUTABLE;
}

TEST_F(ArgumentsTest, RefIndexAndHandles) {
    TV list = Ref(kDsList, 2), map = Ref(kDsMap, 2), number = Real(1.9), undefined = Undefined(),
       structValue(VALUE_OBJECT, reinterpret_cast<uint64_t>(g_struct)), text = Str("x");
    EXPECT_EQ(Arg_GetRefIndex(&list, 0, kDsList, false), 2);
    // A plain number carries no tag to check and is taken as an index, with 1.9 truncated to 1.
    EXPECT_EQ(Arg_GetRefIndex(&number, 0, kDsList, false), 1);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Arg_GetRefIndex(&map, 0, kDsList, false), -1);
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 incorrect type (ds_map) expecting a ds_list");
    EXPECT_EQ(Arg_GetRefIndex(&undefined, 0, kDsList, false), -1);
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 incorrect type (undefined) expecting a ds_list");
    // No type has this tag, so the error falls back to "unknown" for the expected name.
    EXPECT_EQ(Arg_GetRefIndex(&structValue, 0, 0x7F000000, false), -1);
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 incorrect type (struct) expecting a unknown");
    // The last parameter is quiet: the wrong tag still gives -1, but no error is raised.
    EXPECT_EQ(Arg_GetRefIndex(&map, 0, kDsList, true), -1);
    EXPECT_EQ(TakeError(), "");
    // Any other kind goes through the int32 reader and its error.
    EXPECT_EQ(Arg_GetRefIndex(&text, 0, kDsList, true), 0);
    // Quiet does not silence this error, and the result is 0, not the -1 of a wrong tag.
    EXPECT_EQ(TakeError(),
              "ds_list_add argument 1 incorrect type (string) expecting a Number (VVGI32)");

    // A ds_map where a ds_list is expected: the type error, and -1.
    EXPECT_EQ(Arg_GetHandle(&map, 0, kDsList, 10, nullptr, false, false), -1);
    // The -1 would fail the range check as well, so seeing this text shows that the type error is
    // the one reported.
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 incorrect type (ds_map) expecting a ds_list");
    // Any non-null pointer marks a slot as used, and the array's own address serves for that. Slot
    // 1 is the empty one.
    void* slots[4] = {&slots, nullptr, &slots, &slots};
    EXPECT_EQ(Arg_GetHandle(&list, 0, kDsList, 4, slots, false, false), 2);
    EXPECT_EQ(TakeError(), "");
    struct Case {
        int32_t index;
        int32_t limit;
        bool skip;
        const char* error;
    };
    // Index 1 is in range but its slot is empty. Index 4 equals the limit and is the first one
    // past the end. Index 9 is out of range too, yet raises nothing because skip turns the check
    // off.
    const Case cases[] = {
        {1, 4, false,
         "ds_list_add argument 1 invalid reference to (ds_list) - requested 1 max is 4"},
        {4, 4, false,
         "ds_list_add argument 1 invalid reference to (ds_list) - requested 4 max is 4"},
        {-3, 4, false,
         "ds_list_add argument 1 invalid reference to (ds_list) - requested -3 max is 4"},
        {9, 4, true, ""},
    };
    for (const Case& c : cases) {
        TV handle = Ref(kDsList, c.index);
        // The index comes back even when it is rejected, so a caller can't detect a bad handle
        // from the result alone.
        EXPECT_EQ(Arg_GetHandle(&handle, 0, kDsList, c.limit, slots, c.skip, false), c.index);
        EXPECT_EQ(TakeError(), c.error) << c.index;
    }
    // Quiet silences the type error only; the -1 then fails the check.
    EXPECT_EQ(Arg_GetHandle(&map, 0, kDsList, 4, nullptr, false, true), -1);
    EXPECT_EQ(TakeError(),
              "ds_list_add argument 1 invalid reference to (ds_list) - requested -1 max is 4");

    // The predicate takes the place of the limit and the slots, which is why its error has no "max
    // is" part. The sign is tested first because -2 % 2 is also 0.
    auto even = [](int32_t index) { return index >= 0 && index % 2 == 0; };
    EXPECT_EQ(Arg_GetHandleValidated(&list, 0, kDsList, even, false, false), 2);
    EXPECT_EQ(TakeError(), "");
    TV odd = Ref(kDsList, 3);
    EXPECT_EQ(Arg_GetHandleValidated(&odd, 0, kDsList, even, false, false), 3);
    EXPECT_EQ(TakeError(), "ds_list_add argument 1 invalid reference to (ds_list) - requested 3");
}

} // namespace
