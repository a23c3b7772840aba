// The game's value comparisons against the runner's rules: two reals compare without a call, and
// must give what the full rules give, at the epsilon's edges and for NaN and infinities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/link/game_value.h"
#include "runner/core/values/rvalue_compare.h"

namespace {

void ExpectAsRunner(const CValue& a, const CValue& b) {
    const int32_t sign = RValue_CompareKinds(a.Raw(), b.Raw(), g_MathEpsilon, false);
    EXPECT_EQ(a == b, sign == 0) << a.Real() << " == " << b.Real();
    EXPECT_EQ(a < b, sign == -1) << a.Real() << " < " << b.Real();
    EXPECT_EQ(a > b, sign > 0) << a.Real() << " > " << b.Real();
}

TEST(GameValue, ComparisonsAgreeWithTheRunners) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<CValue> values = {
        0.0, -0.0, 1.0, 1.00001, 1.000011, 0.99999, 0.999989, -4.0, 1e300, -1e300,
        inf, -inf, nan, CValue(true), CValue(false), CValue(3), CValue("3"), CValue()};
    for (const CValue& a : values)
        for (const CValue& b : values)
            ExpectAsRunner(a, b);
}

// The tolerance is the script's, read at each comparison.
TEST(GameValue, ComparisonsFollowTheEpsilon) {
    const double saved = g_MathEpsilon;
    g_MathEpsilon = 0.5;
    EXPECT_TRUE(CValue(1.0) == CValue(1.4));
    EXPECT_FALSE(CValue(1.0) < CValue(1.4));
    EXPECT_TRUE(CValue(1.0) < CValue(1.6));
    g_MathEpsilon = saved;
    EXPECT_FALSE(CValue(1.0) == CValue(1.4));
}

TEST(GameValue, ConversionsOfReals) {
    EXPECT_EQ(CValue(2.5).Real(), 2.5);
    EXPECT_TRUE(CValue(0.51).Bool());
    EXPECT_FALSE(CValue(0.5).Bool());
    EXPECT_FALSE(CValue(std::numeric_limits<double>::quiet_NaN()).Bool());
    EXPECT_EQ(CValue(true).Real(), 1.0);
    EXPECT_EQ(CValue("2.5").Real(), 2.5);
}

} // namespace
