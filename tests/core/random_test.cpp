// WELL512a: seeding, fixed sequences, replay through a saved state, and the ranges of the draws.
#include "runner/core/util/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Each call advances the one generator that the tests share, so the result depends on the seed or
// state set just before it.
std::vector<uint32_t> Draw(int count) {
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Random_Next32());
    return values;
}

} // namespace

// Seeding hands back the seed it was given, stores it in the state and puts the index at 0,
// whatever was drawn earlier.
TEST(Random, SeedFillsStateFromTheLinearCongruence) {
    EXPECT_EQ(Random_SetSeed(0), 0u);
    RandomState s;
    Random_SaveState(&s);
    EXPECT_EQ(s.seed, 0u);
    EXPECT_EQ(s.index, 0u);
    // v = (v * 214013 + 2531011) >> 16 from v = 0.
    EXPECT_EQ(s.state[0], 38u);
    // Each word feeds the next after its shift, not before: 38 * 214013 + 2531011 = 10663505, and
    // shifted right by 16 that gives 162.
    EXPECT_EQ(s.state[1], (38u * 214013u + 2531011u) >> 16);
    EXPECT_EQ(Random_SetSeed(0xFFFFFFFFu), 0xFFFFFFFFu);
    Random_SaveState(&s);
    EXPECT_EQ(s.seed, 0xFFFFFFFFu);
    // The product wraps at 32 bits: 0xFFFFFFFF acts as -1, so the sum is 2531011 - 214013 =
    // 2316998 and the word is 35.
    EXPECT_EQ(s.state[0], (0xFFFFFFFFu * 214013u + 2531011u) >> 16);
}

TEST(Random, FixedSequenceForASeed) {
    // Reference values from an independent transcription of WELL512a in Python.
    Random_SetSeed(12345);
    EXPECT_EQ(Draw(6), (std::vector<uint32_t>{0x9F2E1BC8u, 0xEA6D9B00u, 0x3610B680u, 0x57740F7Fu,
                                              0x855F164Bu, 0x7C933449u}));
}

TEST(Random, SameSeedSameSequenceAndRestoreReplays) {
    Random_SetSeed(42);
    std::vector<uint32_t> first = Draw(100);
    Random_SetSeed(42);
    EXPECT_EQ(Draw(100), first);
    Random_SetSeed(43);
    EXPECT_NE(Draw(100), first);

    Random_SetSeed(7);
    Draw(37); // leaves the index somewhere in the middle
    RandomState saved;
    Random_SaveState(&saved);
    std::vector<uint32_t> after = Draw(50);
    // Another seed and a few draws move both the words and the index, so the replay below matches
    // only if the restore brings back both.
    Random_SetSeed(99);
    Draw(5);
    Random_RestoreState(&saved);
    EXPECT_EQ(Draw(50), after);
    RandomState again;
    Random_RestoreState(&saved);
    Random_SaveState(&again);
    EXPECT_EQ(again.seed, 7u);
}

TEST(Random, IntAndRealRanges) {
    Random_SetSeed(2024);
    bool seen[10] = {};
    for (int i = 0; i < 2000; ++i) {
        int32_t v = Random_Int(-10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen[v] = true;
        // INT32_MIN has no positive counterpart in 32 bits, so only the sign of the result is
        // checked.
        int32_t w = Random_Int(INT32_MIN);
        ASSERT_GE(w, 0);
        double r = Random_Real(10.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 10.0);
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_EQ(Random_Int(0), 0);
    EXPECT_EQ(Random_Int(1), 0);

    RandomState saved;
    Random_SaveState(&saved);
    // The raw word is drawn first and the state put back before each derived draw, so that every
    // one is computed from this same word.
    uint32_t next = Random_Next32();
    Random_RestoreState(&saved);
    EXPECT_EQ(Random_Int(7), static_cast<int32_t>(next % 7));
    Random_RestoreState(&saved);
    EXPECT_EQ(Random_Real(1.0), next / 4294967296.0);
    Random_RestoreState(&saved);
    EXPECT_EQ(Random_Real(3.0), next / 4294967296.0 * 3.0);
}
