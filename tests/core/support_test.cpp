// The small support routines: positive remainder, powers of two, directory of a path and the
// environment.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/path.h"
#include "runner/core/system/platform_support.h"
#include "runner/core/util/next_power_of_two.h"
#include "runner/core/values/positive_mod.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

TEST(FloatPositiveMod, Table) {
    struct Case {
        float x, m, expected;
    };
    // A modulus of zero or less returns x unchanged, as -7 with modulus 0 does. Otherwise
    // negatives are lifted into range: -0.5 with 360 gives 359.5, while -3 with 3 gives 0 and not
    // 3.
    const Case cases[] = {
        {2.0f, 3.0f, 2.0f},     {5.0f, 3.0f, 2.0f},   {-1.0f, 3.0f, 2.0f},
        {-3.0f, 3.0f, 0.0f},    {3.0f, 3.0f, 0.0f},   {-0.5f, 360.0f, 359.5f},
        {725.0f, 360.0f, 5.0f}, {-7.0f, 0.0f, -7.0f}, {-7.0f, -2.0f, -7.0f},
        {9.0f, -2.0f, 9.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Float_PositiveMod(c.x, c.m), c.expected) << c.x << " " << c.m;
}

TEST(FloatPositiveMod, ResultIsAlwaysInRange) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(-1e6f, 1e6f), m(1e-3f, 1e3f);
    for (int i = 0; i < 20000; ++i) {
        float a = x(rng), b = m(rng);
        float r = Float_PositiveMod(a, b);
        ASSERT_GE(r, 0.0f) << a << " " << b;
        ASSERT_LT(r, b) << a << " " << b;
    }
    // Adding the modulus to -1e-10 rounds to exactly 1.0f, since floats just below 1 are about
    // 6e-8 apart. That would equal the modulus and leave the half-open range, so 0 is expected.
    EXPECT_EQ(Float_PositiveMod(-1e-10f, 1.0f), 0.0f);
}

TEST(NextPowerOfTwo, Table) {
    // Powers of two map to themselves. Above 0x80000000 the next power would be 2^32, which does
    // not fit in 32 bits, so the result is 0, the same as for input 0.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0},           {1, 1},           {2, 2},       {3, 4},
        {5, 8},           {1000, 1024},     {1024, 1024}, {0x80000000u, 0x80000000u},
        {0x80000001u, 0}, {0xFFFFFFFFu, 0},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(NextPowerOfTwo(in), out) << in;
}

TEST(PathGetDirectory, Table) {
    struct Case {
        const char* path;
        bool keep;
        const char* expected;
    };
    // The path is cut at the last separator of either kind, and keep leaves that separator on. A
    // separator at the very start gives an empty text even with keep, as "/file" shows.
    const Case cases[] = {
        {"file.txt", false, ""},
        {"file.txt", true, ""},
        {"dir/file.txt", false, "dir"},
        {"dir/file.txt", true, "dir/"},
        {"a\\b/c.txt", false, "a\\b"},
        {"a/b\\c.txt", true, "a/b\\"},
        {"/file", false, ""},
        {"/file", true, ""},
        {"dir/", false, "dir"},
        {"", false, ""},
        {"/usr/games/runner", false, "/usr/games"},
    };
    for (const Case& c : cases) {
        char* directory = Path_GetDirectory(c.path, c.keep);
        // EXPECT_STREQ tells null from "", so a path without a directory must give an allocated
        // empty string, which the caller frees like the others.
        EXPECT_STREQ(directory, c.expected) << c.path << " " << c.keep;
        MM_FREE(directory);
    }
}

TEST(PlatformGetEnv, CopiesTheValueOrGivesNull) {
    ::setenv("RUNNER_SUPPORT_TEST", "caf\xC3\xA9 au lait", 1);
    char* value = Platform_GetEnv("RUNNER_SUPPORT_TEST");
    EXPECT_STREQ(value, "caf\xC3\xA9 au lait");
    // The value is a copy owned by the caller, so each non-null result is freed before the
    // variable changes again.
    MM_FREE(value);
    ::setenv("RUNNER_SUPPORT_TEST", "", 1);
    value = Platform_GetEnv("RUNNER_SUPPORT_TEST");
    EXPECT_STREQ(value, "");
    MM_FREE(value);
    ::unsetenv("RUNNER_SUPPORT_TEST");
    // Null means the variable is not set; one set to an empty text gave "" above, so callers can
    // tell the two apart.
    EXPECT_EQ(Platform_GetEnv("RUNNER_SUPPORT_TEST"), nullptr);
    EXPECT_FALSE(Platform_ReturnFalse());
}

} // namespace
