// The comparison matrix: epsilon, the float32 path, NaN and infinities, strings, undefined,
// arrays and unset values.
#include "runner/core/values/rvalue_compare.h"
#include "value_test_util.h"

#include <limits>

namespace {

using CompareTest = NamelessValueTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// g_MathEpsilon is read on every call, so a test that assigns it changes the comparisons that
// follow. With report left false, a failed string conversion or an array against a number stays
// silent, but an unset value against a number still raises its error.
int32_t Cmp(const TV& l, const TV& r, bool report = false) {
    return RValue_Compare(&l, &r, g_MathEpsilon, report);
}

// The default epsilon is bracketed here: a gap of about 0.000001 (true against 1.000001) is equal,
// a gap of 0.0001 is not.
TEST_F(CompareTest, NumbersWithinEpsilon) {
    EXPECT_EQ(Cmp(Real(3.0000001), Real(3)), 0);
    EXPECT_EQ(Cmp(Real(3.0001), Real(3)), 1);
    EXPECT_EQ(Cmp(Real(2.9999), Real(3)), -1);
    EXPECT_EQ(Cmp(Bool(true), Real(1.000001)), 0);
    // RValue_EqualsInt takes no epsilon argument, yet it accepts 3.005 as 3 once the global is
    // 0.01, so changing the global moves the constant wrappers too.
    g_MathEpsilon = 0.01;
    EXPECT_EQ(Cmp(Real(3.001), Real(3)), 0);
    EXPECT_TRUE(RValue_EqualsInt(&Real(3.005), 3));
    g_MathEpsilon = 0;
    EXPECT_EQ(Cmp(Real(3.0000001), Real(3)), 1);
}

TEST_F(CompareTest, InfinitiesAndNaN) {
    // Infinity minus infinity is NaN, so equal infinities cannot be recognised by a small
    // difference.
    EXPECT_EQ(Cmp(Real(kInf), Real(kInf)), 0);
    EXPECT_EQ(Cmp(Real(-kInf), Real(kInf)), -1);
    // A NaN gives 1 on either side, so 1 does not prove that the left value is greater, and
    // swapping the operands does not flip the sign.
    EXPECT_EQ(Cmp(Real(kNaN), Real(1)), 1);
    EXPECT_EQ(Cmp(Real(1), Real(kNaN)), 1);
    EXPECT_EQ(Cmp(Real(kNaN), Real(kNaN)), 1);
    // Only two infinities make a NaN difference equal; one infinity against NaN does not.
    EXPECT_EQ(Cmp(Real(kInf), Real(kNaN)), 1);
    EXPECT_EQ(Cmp(Real(kNaN), Real(-kInf)), 1);
    // The pair that gave 1 above gives 0 under a zero epsilon: the outcome for NaN depends on the
    // epsilon as well as on the operands.
    g_MathEpsilon = 0;
    EXPECT_EQ(Cmp(Real(kNaN), Real(1)), 0);
}

TEST_F(CompareTest, NumberAgainstInt32GoesThroughFloat32) {
    // Above 2^24 a float32 holds only even integers, so 16777217 rounds to 16777216 and compares
    // equal. 16777218 is representable and stays greater.
    EXPECT_EQ(Cmp(Real(16777217), I32(16777216)), 0);
    EXPECT_EQ(Cmp(I32(16777216), Real(16777217)), 0);
    EXPECT_EQ(Cmp(Real(16777218), I32(16777216)), 1);
    // Only the second number of the ref, 5, takes part against a real; the first has no effect.
    EXPECT_EQ(Cmp(Real(5), Ref(0x01000001, 5)), 0);
    // int64 stays exact as a double.
    EXPECT_EQ(Cmp(Real(16777217), I64(16777216)), 1);
    EXPECT_EQ(Cmp(I64(-4), Real(-3)), -1);
}

TEST_F(CompareTest, IntegersAndBoolsAreExact) {
    EXPECT_EQ(Cmp(Bool(true), I32(1)), 0);
    EXPECT_EQ(Cmp(I32(1), Bool(true)), 0);
    EXPECT_EQ(Cmp(I32(2), Bool(true)), 1);
    EXPECT_EQ(Cmp(I32(-1), I64(-1)), 0);
    EXPECT_EQ(Cmp(I64(5), I32(7)), -1);
    // The order cannot come from the sign of a 64-bit subtraction: INT64_MAX - INT64_MIN wraps to
    // -1, which would report the larger value as smaller.
    EXPECT_EQ(Cmp(I64(INT64_MAX), I64(INT64_MIN)), 1);
    EXPECT_EQ(Cmp(Bool(false), I64(1)), -1);
    // Between two refs the first number counts as well, so equal second numbers are not enough.
    // Against an int64 only the 3 is compared.
    EXPECT_EQ(Cmp(Ref(0x01000001, 3), Ref(0x01000002, 3)), -1);
    EXPECT_EQ(Cmp(Ref(0x01000001, 3), I64(3)), 0);
    // int32 against ref has no rule of its own.
    EXPECT_EQ(Cmp(I32(3), Ref(0x01000001, 3)), 1);
}

TEST_F(CompareTest, StringsAgainstNumbers) {
    // A numeric prefix is enough: "12abc" reads as 12. Text with no number at its start gives 1,
    // with an error only when report is true.
    EXPECT_EQ(Cmp(Str("12abc"), Real(12)), 0);
    EXPECT_EQ(Cmp(Real(12), Str("13")), -1);
    EXPECT_EQ(Cmp(Str("abc"), Real(1)), 1);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Cmp(Str("abc"), Real(1), true), 1);
    EXPECT_EQ(TakeError(), "unable to convert string \"abc\" to float");
    EXPECT_EQ(Cmp(Str("0x10"), I32(16), true), 0);
    // Against an int32 the text's integer is cut to 32 bits first.
    EXPECT_EQ(Cmp(Str("4294967297"), I32(1)), 0);
    EXPECT_EQ(Cmp(Str("0x100000000"), I32(0)), 0);
    // 4294967297 is 2^32 + 1. Its low 32 bits are 1, which made it equal to the int32 above;
    // against an int64 nothing is cut, so it is greater.
    EXPECT_EQ(Cmp(Str("4294967297"), I64(1)), 1);
    EXPECT_EQ(Cmp(Str("x"), I32(16), true), 1);
    // The error names int64 although the other operand is an int32, in line with the text being
    // read as a wide integer before it is cut.
    EXPECT_EQ(TakeError(), "unable to convert string \"x\" to int64");
    EXPECT_EQ(Cmp(Str("0b11"), I64(3)), 0);
    EXPECT_EQ(Cmp(I64(4), Str("3")), 1);
    EXPECT_EQ(Cmp(I32(2), Str("3")), -1);
    EXPECT_EQ(Cmp(Str("TRUE"), Bool(true)), 0);
    EXPECT_EQ(Cmp(Bool(false), Str("true")), -1);
    EXPECT_EQ(Cmp(Str("maybe"), Bool(true), true), 1);
    EXPECT_EQ(TakeError(), "unable to convert string \"maybe\" to bool");
}

TEST_F(CompareTest, StringsAgainstStrings) {
    EXPECT_EQ(Cmp(Str("abc"), Str("abd")), -1);
    EXPECT_EQ(Cmp(Str("b"), Str("abc")), 1);
    // Bytes order as unsigned: 0xC3 is 195, above 'z' at 122. As a signed char it would be
    // negative and sort first.
    EXPECT_EQ(Cmp(Str("\xC3\xA9"), Str("z")), 1);
    EXPECT_EQ(Cmp(NullString(), NullString()), 0);
    EXPECT_EQ(Cmp(NullString(), Str("")), 0);
    // A null string equals an empty one, but against other text it gives 1 from both sides, so
    // that result says unequal and carries no order.
    EXPECT_EQ(Cmp(NullString(), Str("a")), 1);
    EXPECT_EQ(Cmp(Str("a"), NullString()), 1);
}

TEST_F(CompareTest, UndefinedArraysPointers) {
    TV a{1.0};
    TV b{1.0};
    TV sameAsA;
    RValue_Copy(&sameAsA, &a);
    EXPECT_EQ(Cmp(Undefined(), Undefined()), 0);
    EXPECT_EQ(Cmp(Undefined(), Real(0)), COMPARE_UNORDERED);
    EXPECT_EQ(Cmp(I64(0), Undefined()), COMPARE_UNORDERED);
    EXPECT_TRUE(RValue_Equals(&Undefined(), &Undefined()));
    // Undefined is neither equal to 0 nor less than or equal to it, so a false answer from a
    // wrapper does not imply the opposite relation.
    EXPECT_FALSE(RValue_EqualsInt(&Undefined(), 0));
    EXPECT_FALSE(RValue_LessEqualInt(&Undefined(), 0));
    // Arrays compare by identity: a and b both hold a single 1.0 but are separate arrays, while
    // the copy shares the array of a.
    EXPECT_EQ(Cmp(a, sameAsA), 0);
    EXPECT_EQ(Cmp(a, b), 1);
    EXPECT_EQ(Cmp(a, Undefined()), 1);
    EXPECT_EQ(Cmp(Undefined(), TV(VALUE_ARRAY, 0)), 0);
    // Two null arrays are not the same array.
    EXPECT_EQ(Cmp(TV(VALUE_ARRAY, 0), TV(VALUE_ARRAY, 0)), 1);
    EXPECT_EQ(Cmp(a, Real(1)), 1);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Cmp(Real(1), a, true), 1);
    EXPECT_EQ(TakeError(), "Illegal array use");
    int cells[2];
    EXPECT_EQ(Cmp(Ptr(&cells[0]), Ptr(&cells[0])), 0);
    // The sign is the reverse of the one for numbers: the lower address on the left gives 1, the
    // higher one gives -1.
    EXPECT_EQ(Cmp(Ptr(&cells[0]), Ptr(&cells[1])), 1);
    EXPECT_EQ(Cmp(Ptr(&cells[1]), Ptr(&cells[0])), -1);
    // Objects order as pointers do; an object is never equal to a number, and orders after it
    // from either side.
    const TV object(VALUE_OBJECT, reinterpret_cast<uint64_t>(&cells[0]));
    const TV same(VALUE_OBJECT, reinterpret_cast<uint64_t>(&cells[0]));
    const TV next(VALUE_OBJECT, reinterpret_cast<uint64_t>(&cells[1]));
    EXPECT_EQ(Cmp(object, same), 0);
    EXPECT_EQ(Cmp(object, next), 1);
    EXPECT_EQ(Cmp(next, object), -1);
    EXPECT_EQ(Cmp(object, Real(-4)), 1);
    EXPECT_EQ(Cmp(Real(-4), object), -1);
    EXPECT_EQ(Cmp(object, I32(-4)), 1);
    EXPECT_EQ(Cmp(I64(0), object), 1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(CompareTest, UnsetAlwaysReports) {
    // The result is 0, the same as for equal values, so only the error tells the cases apart. It
    // is raised even though Cmp passes report as false here.
    EXPECT_EQ(Cmp(Unset(), Real(1)), 0);
    EXPECT_EQ(TakeError(), "Cannot compare unset variables");
    EXPECT_EQ(Cmp(I32(1), Unset()), 0);
    EXPECT_EQ(TakeError(), "Cannot compare unset variables");
    EXPECT_EQ(Cmp(Unset(), Unset()), 0);
    EXPECT_EQ(TakeError(), "Cannot compare unset variables");
    // Pairs outside the table: 1, or -1 for a number on the left.
    EXPECT_EQ(Cmp(Unset(), Str("a")), 1);
    EXPECT_EQ(Cmp(Str("a"), Undefined()), 1);
    EXPECT_EQ(Cmp(Real(1), TV(VALUE_NULL, 0)), -1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(CompareTest, ConstantWrappers) {
    EXPECT_TRUE(RValue_GreaterThanInt(&Real(2.5), 2));
    // The wrappers apply the epsilon too: 2.000001 counts as 2 and so is not greater, and 1.999999
    // below passes as at least 2.0.
    EXPECT_FALSE(RValue_GreaterThanInt(&Real(2.000001), 2));
    EXPECT_TRUE(RValue_LessEqualInt(&I32(2), 2));
    EXPECT_TRUE(RValue_GreaterEqualReal(&Real(1.999999), 2.0));
    EXPECT_TRUE(Int_GreaterThanValue(3, &Real(2)));
    EXPECT_FALSE(Int_GreaterThanValue(2, &Real(2)));
}

} // namespace
