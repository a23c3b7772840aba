// The setter conversions of built-in variables: numbers, integers rounded ties-to-even, the
// five bool tests and handles.
#include "runner/run/builtin_variables/builtin_setter_value.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

namespace {

using BuiltinSetterValueTest = ValueTest;

// Checks how script values become the arguments of built-in variable setters. Each test builds a
// value with the shared fixture's helpers, passes its address to a conversion and compares the
// result, and a value of the wrong type is expected to end in a script error.
TEST_F(BuiltinSetterValueTest, NumbersAndIntegers) {
    EXPECT_EQ(BuiltinSet_Real(&Real(2.25)), 2.25);
    EXPECT_EQ(BuiltinSet_Real(&I32(-4)), -4);
    EXPECT_EQ(BuiltinSet_Real(&Str("1.5")), 1.5);
    // 1.5 gives 2 rounded but 1 truncated, and -2.7 gives -3 against -2. 2.5 gives 2 both ways,
    // because the tie goes to the even neighbour.
    const struct {
        double value;
        int32_t rounded, truncated;
    } cases[] = {{0.5, 0, 0},    {1.5, 2, 1},    {2.5, 2, 2},   {-0.5, 0, 0},
                 {-1.5, -2, -1}, {2.4999, 2, 2}, {-2.7, -3, -2}};
    for (const auto& c : cases) {
        EXPECT_EQ(BuiltinSet_Int(&Real(c.value)), c.rounded) << c.value;
        EXPECT_EQ(BuiltinSet_IntTruncated(&Real(c.value)), c.truncated) << c.value;
    }
}

TEST_F(BuiltinSetterValueTest, TheBoolTests) {
    // Only -1 and 0.5 tell these tests apart: B1 alone accepts -1, B3 alone accepts 0.5, and B2
    // and B4 agree on all six rows.
    const struct {
        double value;
        bool b1, b2, b3, b4;
    } cases[] = {
        {-1, true, false, false, false},  {0, false, false, false, false},
        {0.5, false, false, true, false}, {0.6, true, true, true, true},
        {1, true, true, true, true},      {1.5, true, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuiltinSet_Bool(BOOL_TEST_B1, &Real(c.value)), c.b1) << c.value;
        EXPECT_EQ(BuiltinSet_Bool(BOOL_TEST_B2, &Real(c.value)), c.b2) << c.value;
        EXPECT_EQ(BuiltinSet_Bool(BOOL_TEST_B3, &Real(c.value)), c.b3) << c.value;
        EXPECT_EQ(BuiltinSet_Bool(BOOL_TEST_B4, &Real(c.value)), c.b4) << c.value;
    }
    EXPECT_TRUE(BuiltinSet_Bool(BOOL_TEST_B5, &Real(0.6)));
    EXPECT_EQ(ScriptError_Of([] { BuiltinSet_Bool(BOOL_TEST_B5, &Str("yes")); }),
              "Unknown Function argument 1 incorrect type (string) expecting a Boolean (VVGB)");
}

TEST_F(BuiltinSetterValueTest, HandlesSkipTheRangeTest) {
    constexpr uint32_t kSpriteTag = 0x01000001;
    EXPECT_EQ(BuiltinSet_Handle(&Ref(kSpriteTag, 700), kSpriteTag), 700);
    // A plain number carries no tag to compare, so -5 comes back unchanged, while the reference
    // below has another tag and raises an error.
    EXPECT_EQ(BuiltinSet_Handle(&Real(-5), kSpriteTag), -5);
    EXPECT_NE(ScriptError_Of([] { BuiltinSet_Handle(&Ref(0x01000002, 1), kSpriteTag); }), "");
}

} // namespace
