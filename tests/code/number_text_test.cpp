// NumberText_Format against Python's repr() and '%.{n-1}e' digits laid out by the number text
// rules, plus the special values and the buffer limits.
#include "runner/core/text/number_text.h"

#include "tests/support/python_run.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace {

// The text, or "<null>" when the call refused the buffer; checks the returned end.
std::string Format(double value, int digits, size_t size) {
    std::string buffer(size, '#');
    char* end = NumberText_Format(buffer.data(), value, digits, size);
    if (!end) return "<null>";
    EXPECT_EQ(static_cast<size_t>(end - buffer.data()), std::strlen(buffer.c_str()));
    return std::string(buffer.c_str());
}

} // namespace

TEST(NumberText, MatchesPythonReference) {
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/number_text_reference.py", {}, &output, &error))
        << error;
    std::istringstream lines(output);
    std::string bitsHex, expected;
    int digits;
    int cases = 0, failures = 0;
    while (lines >> bitsHex >> digits >> expected) {
        double value = std::bit_cast<double>(std::stoull(bitsHex, nullptr, 16));
        std::string text = Format(value, digits, 1100);
        if (text != expected && ++failures <= 20)
            ADD_FAILURE() << "bits " << bitsHex << " digits " << digits << ": got " << text
                          << ", expected " << expected;
        ++cases;
    }
    EXPECT_EQ(failures, 0) << "of " << cases << " cases";
    EXPECT_GT(cases, 100000);
}

TEST(NumberText, SpecialValuesAndLayout) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.1, 0, "0.1"},
        {1.0 / 3.0, 0, "0.3333333333333333"},
        {9007199254740992.0, 0, "9007199254740992"},
        {1e21, 0, "1e+21"},
        {1e20, 0, "100000000000000000000"},
        {123456789012345680000.0, 0, "123456789012345680000"},
        {0.000001, 0, "0.000001"},
        {1e-7, 0, "1e-7"},
        {1.5e-10, 0, "1.5e-10"},
        {-1.5, 0, "-1.5"},
        {-0.0, 0, "-0"},
        {0.0, 0, "0"},
        {0.0, 5, "0"},
        {inf, 0, "Infinity"},
        {-inf, 0, "-Infinity"},
        {nan, 0, "NaN"},
        {-nan, 0, "NaN"},
        // n digits: trailing zeros dropped, exact ties to even, carries into a new digit.
        {1.0, 5, "1"},
        {2.5, 1, "2"},
        {3.5, 1, "4"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {9.96, 2, "10"},
        {1e21, 3, "1e+21"},
        {123456.0, 2, "120000"},
        // A negative digit count counts as 0.
        {0.1, -4, "0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, c.digits, 256), c.text) << c.value << " digits " << c.digits;
}

TEST(NumberText, BufferLimits) {
    struct Case {
        double value;
        int digits;
        size_t size;
        const char* text;
    } cases[] = {
        {1.0 / 3.0, 0, 10, "<null>"},
        {1.0 / 3.0, 0, 22, "0.3333333333333333"},
        {1.0 / 3.0, 0, 21, "<null>"}, // 16 digits need 22 bytes
        {0.0, 0, 9, "<null>"},        // below digits + 10
        {0.0, 0, 10, "0"},
        {-std::numeric_limits<double>::infinity(), 0, 10, "-Infinity"},
        {1.0, 5, 14, "<null>"},
        {1.0, 5, 15, "1"},
        {1.2345, 0, 10, "<null>"}, // five digits need 11 bytes even though the text is shorter
        {1.2345, 0, 11, "1.2345"},
        {1e20, 0, 22, "100000000000000000000"},
        {1e20, 0, 21, "<null>"}, // the zeros would pass the end
        {-1e-7, 0, 10, "-1e-7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, c.digits, c.size), c.text)
            << c.value << " digits " << c.digits << " size " << c.size;
}
