// The maths built-ins: rounding and signs, roots and logarithms, the inverse trigonometry's
// tolerance, the epsilon, aggregates, and the single-precision geometry rows.
#include "runner/lib/maths/maths.h"
#include "tests/lib/lib_test_util.h"

#include <cmath>
#include <limits>

namespace {

// Calls the maths built-ins by name and compares their results with exact equality, so the
// expected values repeat the order of operations and the precision that the built-ins use. A few
// checks call the C++ functions behind them directly. NaN is unequal to itself and needs isnan.
// Number reads only real results, so checks on the kind of a result go through Text or Call. An
// error stays pending until TakeError collects it, which is why that call follows refused calls as
// well as runs that must raise none.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

class MathsTest : public LibTest {};

struct UnaryCase {
    const char* name;
    double x;
    double expected; // NaN: the result must be NaN
};

TEST_F(MathsTest, RoundingAndSignsTable) {
    // Halves round to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. 1e19 lies
    // beyond the signed 64-bit range of about 9.22e18 and rounds to 0, whereas the infinities come
    // back as they are. sign gives -1 for NaN, and sqrt takes -0.000001 as 0 because it falls
    // within the epsilon.
    const UnaryCase cases[] = {
        {"round", 0.5, 0},      {"round", 1.5, 2},       {"round", 2.5, 2},
        {"round", -0.5, 0},     {"round", -2.5, -2},     {"round", 3.7, 4},
        {"round", kInf, kInf},  {"round", -kInf, -kInf}, {"round", 1e19, 0},
        {"round", -1e19, 0},    {"round", kNaN, kNaN},   {"floor", -1.5, -2},
        {"ceil", -1.5, -1},     {"ceil", 1.2, 2},        {"sign", kNaN, -1},
        {"sign", -0.0, 0},      {"sign", 0.0, 0},        {"sign", 3, 1},
        {"sign", -3, -1},       {"abs", -2.5, 2.5},      {"abs", kNaN, kNaN},
        {"frac", -1.25, -0.25}, {"frac", 1.75, 0.75},    {"frac", kInf, 0},
        {"frac", kNaN, kNaN},   {"sqr", -3, 9},          {"sqrt", -0.000001, 0},
        {"sqrt", 6.25, 2.5},    {"exp", 0, 1},           {"ln", 0, -kInf},
        {"ln", -1, kNaN},       {"log2", 8, 3},          {"log10", 1000, 3},
    };
    for (const UnaryCase& c : cases) {
        double r = Number(c.name, c.x);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r)) << c.name << "(" << c.x << ") = " << r;
        else
            EXPECT_EQ(r, c.expected) << c.name << "(" << c.x << ")";
        EXPECT_EQ(TakeError(), "") << c.name;
    }
    // Never -0 from round or abs; frac keeps the zero's sign for infinities.
    EXPECT_FALSE(std::signbit(Number("round", -0.4)));
    // EXPECT_EQ treats 0 and -0 as equal, so the table can't see a zero's sign.
    EXPECT_FALSE(std::signbit(Number("abs", -0.0)));
    EXPECT_TRUE(std::signbit(Number("frac", -kInf)));
    // Results are reals even for integer-valued rows.
    EXPECT_EQ(Call("floor", 2.5)->Kind(), VALUE_REAL);
}

TEST_F(MathsTest, LogarithmsAndPowersFollowTheirFormulas) {
    // log2 and logn divide natural logarithms rather than calling a base-specific routine.
    EXPECT_EQ(Number("logn", 10, 1000), std::log(1000.0) / std::log(10.0));
    // std::log2 may differ from this quotient in the last bit, and the comparison is exact.
    EXPECT_EQ(Number("log2", 1e10), std::log(1e10) / std::log(2.0));
    EXPECT_EQ(Number("power", 2, 10), 1024);
    // A negative base with a fractional exponent has no real result: it gives NaN and raises no
    // error.
    EXPECT_TRUE(std::isnan(Number("power", -8, 1.0 / 3)));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathsTest, SqrtRefusesNegativesBeyondTheEpsilon) {
    Call("sqrt", -0.1);
    EXPECT_EQ(TakeError(), "Cannot apply sqrt to negative number.");
    Call("sqrt", kNaN);
    EXPECT_EQ(TakeError(), "Cannot apply sqrt to NaN");
    // Widens the tolerance, so the -0.1 refused above now counts as 0.
    Call("math_set_epsilon", 0.5);
    EXPECT_EQ(Number("sqrt", -0.1), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathsTest, InverseTrigonometryWidensItsDomainByTheEpsilon) {
    EXPECT_EQ(Number("arccos", 1.000001), 0);
    EXPECT_EQ(Number("darccos", -1.000001), 180);
    EXPECT_EQ(Number("arcsin", 1.000001), std::asin(1.0));
    EXPECT_EQ(TakeError(), "");
    // The degree forms report the name of the radian form, so darccos shows arccos() in its
    // message.
    const struct {
        const char* name;
        double x;
        const char* error;
    } refused[] = {
        {"arccos", 1.1, "Error in function arccos()."},
        {"darccos", -1.1, "Error in function arccos()."},
        {"arcsin", 1.1, "Error in function arcsin()."},
        {"darcsin", kNaN, "Error in function arcsin()."},
        {"arccos", kNaN, "Error in function arccos()."},
    };
    for (const auto& c : refused) {
        Call(c.name, c.x);
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
    // arcsin alone reads its argument in single precision.
    EXPECT_EQ(Number("arcsin", 0.1), std::asin(static_cast<double>(0.1f)));
    EXPECT_EQ(Number("darcsin", 0.5), std::asin(0.5) * 180.0 / 3.141592653589793);
}

TEST_F(MathsTest, DegreeFormsMultiplyByPiBeforeDividing) {
    const double pi = 3.141592653589793;
    // Evaluated left to right, as 30 * pi and then / 180; multiplying by a ready-made pi / 180 can
    // round differently in the last bit.
    EXPECT_EQ(Number("dsin", 30), std::sin(30 * pi / 180));
    EXPECT_EQ(Number("dcos", 60), std::cos(60 * pi / 180));
    EXPECT_EQ(Number("dtan", 45), std::tan(45 * pi / 180));
    EXPECT_EQ(Number("degtorad", 180), pi);
    EXPECT_EQ(Number("radtodeg", pi), 180);
    EXPECT_EQ(Number("darctan2", 1, -1), std::atan2(1, -1) * 180 / pi);
    EXPECT_EQ(Number("arctan2", -1, 0), std::atan2(-1, 0));
}

TEST_F(MathsTest, EpsilonSetterKeepsItsRange) {
    // Zero isn't kept as such but reads back as 1e-11. The refused values below must leave that in
    // place, and 1.0 is among them, so the upper end is exclusive.
    EXPECT_EQ(Call("math_set_epsilon", 0)->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Number("math_get_epsilon"), 1e-11);
    for (double refused : {1.0, -0.5, kNaN, 2.0}) {
        Call("math_set_epsilon", refused);
        EXPECT_EQ(Number("math_get_epsilon"), 1e-11) << refused;
    }
    Call("math_set_epsilon", 0.25);
    EXPECT_EQ(Number("math_get_epsilon"), 0.25);
    EXPECT_EQ(g_MathEpsilon, 0.25);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathsTest, MinAndMaxReturnTheWinningArgumentAsGiven) {
    // Show has no case for 64-bit integers and prints their kind number, so this proves the
    // integer came back unconverted; a real would print 5.
    EXPECT_EQ(Text("max", I64(5), 3), "kind 10");
    EXPECT_EQ(Text("max", 1, Bool(true)), "1");
    // false counts as 0, and on a tie the earlier argument stays, so the later 0 doesn't replace
    // it.
    EXPECT_EQ(Text("min", 3, Bool(false), 0), "false");
    EXPECT_EQ(Text("min"), "0");
    EXPECT_EQ(Text("max"), "0");
    // A comparison with NaN is false, so a later NaN doesn't replace the winner, while a NaN in
    // first place, as on the next line, isn't displaced.
    EXPECT_EQ(Text("max", 1, kNaN, 2), "2");
    EXPECT_TRUE(std::isnan(Number("max", kNaN, 5)));
    EXPECT_EQ(TakeError(), "");
    Call("max", 1, "abc");
    EXPECT_EQ(TakeError(), "max argument 2 incorrect type (string) expecting a Number (VVGR)");

    TV five = I64(5), three = Real(3);
    RValue* pointers[] = {&three, &five};
    // Starts out holding a string, so the calls have to overwrite a value that is already there.
    TV result = Str("old");
    Math_Max(&result.v, 2, pointers);
    EXPECT_EQ(Show(result), "kind 10");
    Math_Min(&result.v, 2, pointers);
    EXPECT_EQ(Show(result), "3");
}

TEST_F(MathsTest, MeanMedianClampLerp) {
    // An even count takes the upper of the two middle values: sorted 1, 2, 3, 4 gives 3, not 2.5.
    EXPECT_EQ(Number("median", 4, 1, 3, 2), 3);
    EXPECT_EQ(Number("median", 5, 1, 3), 3);
    EXPECT_EQ(Number("median"), 0);
    EXPECT_EQ(Number("mean"), 0);
    EXPECT_EQ(Number("mean", 1, 2, 4), 7.0 / 3);
    // The result fits applying the lower limit first and the upper last: with the limits reversed,
    // 5 rises to 10 and then drops to 0.
    EXPECT_EQ(Number("clamp", 5, 10, 0), 0);
    EXPECT_EQ(Number("clamp", 5, 0, 10), 5);
    EXPECT_EQ(Number("clamp", -5, 0, 10), 0);
    EXPECT_TRUE(std::isnan(Number("clamp", kNaN, 0, 10)));
    EXPECT_EQ(Number("clamp", 5, kNaN, 3), 3);
    EXPECT_EQ(Number("clamp", 5, 0, kNaN), 5);
    // The amount isn't held to 0 to 1: 1.5 runs past the end to 15.
    EXPECT_EQ(Number("lerp", 0, 10, 1.5), 15);
    EXPECT_EQ(Number("lerp", 10, 0, 0.25), 7.5);
    EXPECT_EQ(Math_Clamp(5, 10, 0), 0);
}

TEST_F(MathsTest, GeometryWorkedValues) {
    // Angles run counterclockwise with y pointing down, so the direction to (1, 1) is 315.
    // angle_difference stays in [-180, 180): 10 - 350 = -340 becomes 20, while 0 - 180 stays -180.
    // lengthdir_x turns 3.00005 into 3 but keeps 2.99995, so a value just above 3 snaps to it and
    // one just below doesn't.
    const struct {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    } cases[] = {
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance_3d", {1, 1, 1, 3, 4, 7}, 7},
        {"point_direction", {0, 0, 1, 1}, 315},
        {"point_direction", {0, 0, 0, 1}, 270},
        {"point_direction", {0, 0, 0, -1}, 90},
        {"point_direction", {0, 0, -1, 0}, 180},
        {"point_direction", {0, 0, 1, 0}, 0},
        {"point_direction", {5, 5, 5, 5}, 0},
        {"lengthdir_x", {10, 90}, 0},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_x", {10, 180}, -10},
        {"lengthdir_y", {10, 270}, 10},
        {"lengthdir_x", {3.00005, 0}, 3},
        {"lengthdir_x", {2.99995, 0}, static_cast<double>(2.99995f)},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {0, 180}, -180},
        {"angle_difference", {720, 0}, 0},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised", {1, 0, 0, 1}, 0},
        {"dot_product_normalized", {2, 0, -3, 0}, -1},
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, 5}, 1},
    };
    for (const auto& c : cases) {
        RValue values[10];
        RValue* pointers[10];
        int32_t n = 0;
        // The argument count varies from case to case at run time, which the Call template can't
        // take, so the block is filled by hand. Reals own nothing and need no freeing.
        for (double d : c.args) {
            values[n].val = d;
            values[n].flags = 0;
            values[n].kind = VALUE_REAL;
            pointers[n] = &values[n];
            ++n;
        }
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index));
        TV result;
        Builtin_Call(nullptr, nullptr, &result.v, n, index, pointers);
        EXPECT_EQ(result.v.val, c.expected) << c.name;
    }
    // A zero vector has no direction: dividing by its length of 0 gives NaN and raises no error.
    EXPECT_TRUE(std::isnan(Number("dot_product_normalised", 0, 0, 1, 1)));
    EXPECT_EQ(TakeError(), "");
}

// Float rows narrow their arguments and compute in single precision; the double rows do not.
TEST_F(MathsTest, SinglePrecisionRowsDifferFromDoubleRows) {
    EXPECT_EQ(Number("point_distance", 0, 0, 0.1, 0), static_cast<double>(0.1f));
    // The product is taken in double; narrowing 0.1 to single precision first would give a
    // different number.
    EXPECT_EQ(Number("dot_product", 0.1, 0, 0.1, 0), 0.1 * 0.1);
    EXPECT_EQ(Number("point_distance", 0.1, 0.2, 0.4, 0.6),
              static_cast<double>(
                  std::sqrt((0.6f - 0.2f) * (0.6f - 0.2f) + (0.4f - 0.1f) * (0.4f - 0.1f))));
    EXPECT_EQ(Number("lengthdir_x", 1, 60), static_cast<double>(Math_LengthDirX(1, 60)));
    EXPECT_NE(Number("lengthdir_x", 1, 60), 0.5);
    EXPECT_EQ(Math_PointDirection(0, 0, 1, 1), 315.0f);
    EXPECT_EQ(Number("point_direction", 0, 0, 3, -4),
              static_cast<double>(Math_PointDirection(0, 0, 3, -4)));
}

TEST_F(MathsTest, ArgumentErrorsNameTheBuiltinAndPosition) {
    Call("abs", "abc");
    EXPECT_EQ(TakeError(), "abs argument 1 incorrect type (string) expecting a Number (VVGR)");
    // The second argument is left out; it reads as undefined and is reported by its position, 2.
    Call("lengthdir_x", 1);
    EXPECT_EQ(TakeError(),
              "lengthdir_x argument 2 incorrect type (undefined) expecting a Number (VVGF)");
    // Numeric strings, bools and integers are read.
    EXPECT_EQ(Number("abs", "-3"), 0);
    TakeError();
    EXPECT_EQ(Number("sqr", Bool(true)), 1);
    EXPECT_EQ(Number("sqr", I64(3)), 9);
}

} // namespace
