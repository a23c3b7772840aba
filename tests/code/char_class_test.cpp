// White space over the whole code-point range, radix digits, and the infinity/NaN test.
#include "runner/core/text/char_class.h"
#include "runner/core/text/double_class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

// Checks character and number tests at the edges of their ranges. White space is compared with a
// reference set over the full code-point range, so a wrong extra space fails as surely as a
// missing one. Radix digits and the infinity/NaN test use picked cases on both sides of a limit.
TEST(CharClass, UnicodeSpaceOverAllCodePoints) {
    // ASCII and Latin-1 white space plus the Unicode space, line and paragraph separators.
    std::set<uint32_t> spaces = {9,      10,     11,     12,     13,     32,    160,
                                 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    // Adds eleven code points to the thirteen listed; U+200B, just past them, and U+0085 are
    // expected to be no space.
    for (uint32_t c = 0x2000; c <= 0x200A; ++c)
        spaces.insert(c);
    for (uint32_t c = 0; c <= 0x10FFFF; ++c)
        ASSERT_EQ(Unicode_IsSpace(c), spaces.count(c) == 1) << "code point " << c;
    // Values past the last code point must answer false too.
    EXPECT_FALSE(Unicode_IsSpace(0x110000));
    EXPECT_FALSE(Unicode_IsSpace(0xFFFFFFFFu));
}

// Letters count on from ten, so 'a' needs a radix of 11 and 'z' one of 36. The punctuation cases
// are the neighbours of the digit and letter ranges.
TEST(CharClass, RadixDigits) {
    struct Case {
        uint32_t c;
        int radix;
        bool digit;
    } cases[] = {
        {'0', 2, true},   {'1', 2, true},     {'2', 2, false},     {'9', 10, true},
        {'a', 10, false}, {'a', 11, true},    {'A', 11, true},     {'f', 16, true},
        {'F', 16, true},  {'g', 16, false},   {'G', 16, false},    {'z', 36, true},
        {'Z', 36, true},  {'z', 35, false},   {'0', 0, false},     {'/', 36, false},
        {':', 36, false}, {'@', 36, false},   {'[', 36, false},    {'`', 36, false},
        {'{', 36, false}, {0x661, 10, false}, {0xFF21, 36, false}, {0x130, 36, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Char_IsRadixDigit(c.c, c.radix), c.digit) << c.c << " radix " << c.radix;
}

// Either sign of infinity counts; the largest finite and the smallest denormal value do not.
TEST(CharClass, DoubleInfOrNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(Double_IsInfOrNaN(inf));
    EXPECT_TRUE(Double_IsInfOrNaN(-inf));
    EXPECT_TRUE(Double_IsInfOrNaN(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(Double_IsInfOrNaN(std::numeric_limits<double>::signaling_NaN()));
    EXPECT_FALSE(Double_IsInfOrNaN(std::numeric_limits<double>::max()));
    EXPECT_FALSE(Double_IsInfOrNaN(std::numeric_limits<double>::denorm_min()));
    EXPECT_FALSE(Double_IsInfOrNaN(-0.0));
}
