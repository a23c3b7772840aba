// Conversions of values to bool, integers, reals and pointers, with their error texts.
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "value_test_util.h"

#include <cmath>
#include <limits>

namespace {

using ConvertTest = NamelessValueTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A real is true only above 0.5, so exactly 0.5 is false, and NaN fails that test as well. Integer
// conversions cut toward zero: -2.9 gives -2, not -3.
TEST_F(ConvertTest, NumbersConvertByTruncationAndThreshold) {
    EXPECT_TRUE(RValue_ToBool(&Real(0.51)));
    EXPECT_FALSE(RValue_ToBool(&Real(0.5)));
    EXPECT_FALSE(RValue_ToBool(&Real(kNaN)));
    EXPECT_TRUE(RValue_ToBool(&Bool(true)));
    EXPECT_EQ(RValue_ToInt32(&Real(-2.9)), -2);
    // 3e9 exceeds the int32 maximum of 2147483647 and gives INT32_MIN; it is not clamped to the
    // nearest limit. The int64 conversion below does send each infinity to the limit on its own
    // side.
    EXPECT_EQ(RValue_ToInt32(&Real(3e9)), INT32_MIN);
    EXPECT_EQ(RValue_ToInt64(&Real(kInf)), INT64_MAX);
    EXPECT_EQ(RValue_ToInt64(&Real(-kInf)), INT64_MIN);
    EXPECT_EQ(RValue_ToInt64(&Real(kNaN)), 0);
    EXPECT_EQ(RValue_ToInt64(&Real(-7.9)), -7);
    EXPECT_EQ(RValue_ToReal(&Bool(true)), 1.0);
    EXPECT_EQ(RValue_ToPointer(&Real(4096.7)), reinterpret_cast<void*>(4096));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ConvertTest, IntegerKindsConvertByValue) {
    EXPECT_TRUE(RValue_ToBool(&I32(1)));
    // Nonzero is not enough for true: a negative integer is false.
    EXPECT_FALSE(RValue_ToBool(&I32(-1)));
    EXPECT_FALSE(RValue_ToBool(&I64(0)));
    // Narrowing keeps the low 32 bits: 0x100000005 loses its upper part and leaves 5, without an
    // error.
    EXPECT_EQ(RValue_ToInt32(&I64(0x100000005LL)), 5);
    EXPECT_EQ(RValue_ToInt64(&I32(-3)), -3);
    // A ref converts by its second number alone; the first is dropped.
    EXPECT_EQ(RValue_ToInt64(&Ref(0x01000001, -2)), -2);
    EXPECT_EQ(RValue_ToReal(&I64(1LL << 40)), 1099511627776.0);
    EXPECT_EQ(RValue_ToReal(&Ref(0x01000003, 7)), 7.0);
    // The int32 is sign-extended to pointer width, so -1 sets every bit. Zero extension would give
    // 0xFFFFFFFF on a 64-bit target.
    EXPECT_EQ(RValue_ToPointer(&I32(-1)), reinterpret_cast<void*>(intptr_t{-1}));
    int x = 0;
    EXPECT_TRUE(RValue_ToBool(&Ptr(&x)));
    EXPECT_EQ(RValue_ToInt64(&Ptr(&x)), reinterpret_cast<int64_t>(&x));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ConvertTest, StringsReadWithBasePrefixesAndNumericPrefix) {
    // Each row gives one text and what the three conversions make of it. For "1e3" the integer
    // readers stop at the 'e' and give 1, while the real reader takes the exponent and gives 1000.
    // Text too large for an int32 is clamped to the limit of its sign, unlike the real 3e9 above.
    struct Case {
        const char* text;
        int32_t i32;
        int64_t i64;
        double real;
    };
    const Case cases[] = {
        {"0x1F", 31, 31, 31.0},  {"0b101", 5, 5, 5.0},
        {"12abc", 12, 12, 12.0}, {"  -4.75", -4, -4, -4.75},
        {"1e3", 1, 1, 1000.0},   {"99999999999", INT32_MAX, 99999999999LL, 99999999999.0},
        {"-99999999999", INT32_MIN, -99999999999LL, -99999999999.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RValue_ToInt32(&Str(c.text)), c.i32);
        EXPECT_EQ(RValue_ToInt64(&Str(c.text)), c.i64);
        EXPECT_EQ(RValue_ToReal(&Str(c.text)), c.real);
    }
    // The real conversion also accepts the text form of a ref and yields its number.
    EXPECT_EQ(RValue_ToReal(&Str("ref 3")), 3.0);
    // Pointer text is read as hexadecimal even without a prefix: "ff" gives 255.
    EXPECT_EQ(RValue_ToPointer(&Str("ff")), reinterpret_cast<void*>(0xff));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ConvertTest, StringsToBool) {
    // The words true and false match in any case. Other text is read as a number and held to the
    // same threshold as a real, so "0.75" is true and "0.5" is false.
    EXPECT_TRUE(RValue_ToBool(&Str("TRUE")));
    EXPECT_FALSE(RValue_ToBool(&Str("False")));
    EXPECT_TRUE(RValue_ToBool(&Str("0.75")));
    EXPECT_FALSE(RValue_ToBool(&Str("0.5")));
    // A null string converts to false or zero without an error, whereas text such as "abc" is
    // reported as a failure.
    EXPECT_FALSE(RValue_ToBool(&NullString()));
    EXPECT_EQ(RValue_ToInt32(&NullString()), 0);
    EXPECT_EQ(RValue_ToReal(&NullString()), 0.0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ConvertTest, FailuresReportTheirTextsAndGiveZero) {
    TV array{1.0};
    // The members are plain function pointers, which captureless lambdas convert to. A make
    // function builds a fresh value for each row, so no row sees a value that another has used.
    struct Case {
        const char* name;
        double (*convert)(const RValue*);
        TV (*make)();
        const char* error;
    };
    // The wrappers bring all results to double so that one table can hold conversions with
    // different return types.
    auto b = [](const RValue* v) { return double(RValue_ToBool(v)); };
    auto i32 = [](const RValue* v) { return double(RValue_ToInt32(v)); };
    auto i64 = [](const RValue* v) { return double(RValue_ToInt64(v)); };
    auto real = [](const RValue* v) { return RValue_ToReal(v); };
    // A pointer has no conversion to double, so it passes through uintptr_t first; null then
    // becomes 0.0 like the other failures.
    auto ptr = [](const RValue* v) {
        return double(reinterpret_cast<uintptr_t>(RValue_ToPointer(v)));
    };
    auto abc = [] { return Str("abc"); };
    auto unset = [] { return Unset(); };
    auto undefined = [] { return Undefined(); };
    auto null = [] { return TV(VALUE_NULL, 0); };
    auto vec3 = [] { return TV(VALUE_VEC3, 0); };
    auto pointer = [] { return Ptr(nullptr); };
    // The texts are matched exactly and differ between conversions: for an unsupported kind, REAL
    // prints the kind's name, such as vec3, while the others print its number, such as 4.
    const Case cases[] = {
        {"bool abc", b, abc, "unable to convert string \"abc\" to bool"},
        {"i32 abc", i32, abc, "unable to convert string \"abc\" to integer"},
        {"i64 abc", i64, abc, "unable to convert string \"abc\" to int64"},
        {"real abc", real, abc, "unable to convert string \"abc\" to number"},
        {"bool unset", b, unset, "bool argument is unset"},
        {"i32 unset", i32, unset, "I32 argument is unset"},
        {"i64 unset", i64, unset, "I64 argument is unset"},
        {"real unset", real, unset, "REAL argument is unset"},
        {"ptr unset", ptr, unset, "PTR argument is unset"},
        {"i32 undefined", i32, undefined, "I32 argument is undefined"},
        {"i64 undefined", i64, undefined, "I64 argument is undefined"},
        {"real undefined", real, undefined, "REAL argument incorrect type undefined"},
        {"ptr undefined", ptr, undefined, "PTR argument is undefined"},
        {"real ptr", real, pointer, "REAL argument incorrect type ptr"},
        {"bool null", b, null, "bool argument incorrect type 12"},
        {"i32 vec3", i32, vec3, "I32 argument incorrect type 4"},
        {"i64 vec3", i64, vec3, "I64 argument incorrect type 4"},
        {"real vec3", real, vec3, "REAL argument incorrect type vec3"},
        {"ptr vec3", ptr, vec3, "PTR argument incorrect type 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV v = c.make();
        EXPECT_EQ(c.convert(&v), 0.0);
        EXPECT_EQ(TakeError(), c.error);
    }
    // The array is a local variable, and a lambda capturing it could not become the function
    // pointer Case needs, so it is checked outside the table.
    EXPECT_FALSE(RValue_ToBool(&array));
    EXPECT_EQ(TakeError(), "bool argument is array");
    EXPECT_EQ(RValue_ToInt32(&array), 0);
    EXPECT_EQ(TakeError(), "I32 argument is array");
    EXPECT_EQ(RValue_ToInt64(&array), 0);
    // This text says INT64 where the other failures of the same conversion say I64, so a shared
    // prefix would not match both.
    EXPECT_EQ(TakeError(), "INT64 argument is array");
    EXPECT_EQ(RValue_ToReal(&array), 0.0);
    EXPECT_EQ(TakeError(), "REAL argument incorrect type array");
    // For an array the pointer conversion succeeds: it returns the address of the shared array
    // itself.
    EXPECT_EQ(RValue_ToPointer(&array), array.v.pRefArray);
}

TEST_F(ConvertTest, SwallowedErrorsOnlyMarkTheErrorSeen) {
    // Swallowing changes only the reporting: the conversion still returns 0 and g_ErrorSeen is
    // set, but no error counts as occurred and the console stays empty.
    g_ErrorSwallow = true;
    EXPECT_EQ(RValue_ToInt32(&Str("nope")), 0);
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_FALSE(Error_GetOccurred());
    EXPECT_EQ(console.text, "");
}

TEST_F(ConvertTest, KindNames) {
    EXPECT_STREQ(RValue_KindName(&Real(1)), "number");
    EXPECT_STREQ(RValue_KindName(&Str("x")), "string");
    EXPECT_STREQ(RValue_KindName(&Ref(0, 0)), "ref");
    // An unset value and a kind number outside the known set, such as 99, share the same name, so
    // the name cannot tell them apart.
    EXPECT_STREQ(RValue_KindName(&Unset()), "unknown");
    EXPECT_STREQ(RValue_KindName(&TV(99, 0)), "unknown");
    EXPECT_STREQ(RValue_KindName(&TV(VALUE_OBJECT, 0)), "struct");
}

} // namespace
