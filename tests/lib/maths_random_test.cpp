// The random built-ins: how many generator draws each call consumes, the values they make from
// those draws, the seed and its lock, and reseeding from the clock.
#include "runner/core/threads/game_clock.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/random.h"
#include "runner/lib/maths/maths.h"
#include "tests/core/manual_clock.h"
#include "tests/lib/lib_test_util.h"

#include <set>
#include <vector>

namespace {

// Pins the random built-ins to the shared generator draw by draw. Tests seed the generator, take
// its raw outputs as a reference, seed again and make the call, so that a value can be recomputed
// from the draws, or the number of draws read off from where the generator stands. The generator
// is one global state, so the order of seeding, calling and drawing is part of each check. The
// clock tests install a manual clock and remove it before they end.
constexpr uint32_t kSeed = 20261213;

// The first n outputs of the generator after seeding with kSeed.
std::vector<uint32_t> Outputs(int n) {
    Random_SetSeed(kSeed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Random_Next32());
    return out;
}

// The 63-bit value of two draws reduced by |n| with the sign of n, as written for irandom.
int64_t Int64Of(uint32_t low, uint32_t high, int64_t n) {
    uint64_t x = ((uint64_t(high) << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
    int64_t s = n < 0 ? -1 : 1;
    // The remainder is taken on |n| and then given the sign: n = -4 yields 0 to 3, turned into 0
    // to -3, which is the range of irandom(-3). n must not be 0, as that would divide by zero.
    return static_cast<int64_t>(x % uint64_t(s * n)) * s;
}

class RandomTest : public LibTest {
  protected:
    // Draws consumed by the call: the generator's next output tells how far it moved.
    template <typename... T> int DrawsOf(const char* name, const T&... args) {
        std::vector<uint32_t> reference = Outputs(200);
        Random_SetSeed(kSeed);
        Call(name, args...);
        uint32_t next = Random_Next32();
        // A call that took k draws leaves reference[k] as the next output, so 0 means it took
        // none. Up to 199 draws can be recognised; beyond that the result is -1.
        for (int i = 0; i < 200; ++i)
            if (reference[size_t(i)] == next) return i;
        return -1;
    }
};

TEST_F(RandomTest, DrawCountsOfEachRandomBuiltin) {
    TV three = Arr(1, 2, 3);
    EXPECT_EQ(DrawsOf("random", 10), 1);
    EXPECT_EQ(DrawsOf("random_range", 1, 2), 1);
    EXPECT_EQ(DrawsOf("irandom", 5), 2);
    // The range holds a single value, yet both draws are still taken.
    EXPECT_EQ(DrawsOf("irandom", 0), 2);
    EXPECT_EQ(DrawsOf("irandom_range", 2, 5), 2);
    EXPECT_EQ(DrawsOf("choose", 1, 2, 3), 1);
    EXPECT_EQ(DrawsOf("choose"), 0);
    // The counts come to sixteen draws per shuffled element: three elements take 48, a range of
    // one takes 16, and a start at the array's end takes none.
    EXPECT_EQ(DrawsOf("array_shuffle", three), 48);
    EXPECT_EQ(DrawsOf("array_shuffle_ext", three), 48);
    EXPECT_EQ(DrawsOf("array_shuffle", three, 1, 1), 16);
    EXPECT_EQ(DrawsOf("array_shuffle", three, 3), 0);
    EXPECT_EQ(DrawsOf("random_get_seed"), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(RandomTest, ValuesComeFromTheDrawsByTheirFormulas) {
    std::vector<uint32_t> d = Outputs(2);
    // Maps a 32-bit draw to [0, 1) by dividing by 2^32.
    const double r = d[0] * (1.0 / 4294967296.0);
    // The integer cases pass Int64Of the number of values, not the limit: irandom(5) reduces by 6,
    // and irandom_range(5, 2) puts its limits in order and reduces by 5 - 2 + 1 = 4 before adding
    // 2.
    const struct {
        const char* name;
        double a, b;
        int args;
        double expected;
    } cases[] = {
        {"random", 10, 0, 1, 10 * r},
        {"random", -4, 0, 1, -4 * r},
        {"random_range", 2, 5, 2, 2 + r * 3},
        {"random_range", 5, 2, 2, 2 + r * 3},
        {"irandom", 5, 0, 1, double(Int64Of(d[0], d[1], 6))},
        {"irandom", -3, 0, 1, double(Int64Of(d[0], d[1], -4))},
        {"irandom", 0, 0, 1, 0},
        {"irandom_range", 5, 2, 2, double(2 + Int64Of(d[0], d[1], 4))},
        {"irandom_range", -7, -7, 2, -7},
    };
    for (const auto& c : cases) {
        Random_SetSeed(kSeed);
        double got = c.args == 1 ? Number(c.name, c.a) : Number(c.name, c.a, c.b);
        EXPECT_EQ(got, c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
    }
    Random_SetSeed(kSeed);
    EXPECT_EQ(Math_Random(10), 10 * r);
    Random_SetSeed(kSeed);
    EXPECT_EQ(Math_RandomRange(5, 2), 2 + r * 3);
    Random_SetSeed(kSeed);
    EXPECT_EQ(Text("choose", "a", "b", "c"), std::string("'") + "abc"[d[0] % 3] + "'");
}

TEST_F(RandomTest, IntegerRangesIncludeBothEnds) {
    std::set<double> negative, range;
    Random_SetSeed(7);
    for (int i = 0; i < 400; ++i) {
        negative.insert(Number("irandom", -3));
        range.insert(Number("irandom_range", 5, 2));
        EXPECT_EQ(Number("irandom", 0), 0);
    }
    // Exact equality demands that both ends turned up and nothing outside them did.
    EXPECT_EQ(negative, (std::set<double>{-3, -2, -1, 0}));
    EXPECT_EQ(range, (std::set<double>{2, 3, 4, 5}));
    // A fractional argument is truncated toward zero first.
    Random_SetSeed(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_LE(Number("irandom", 1.9), 1);
}

TEST_F(RandomTest, SeedGivesTheSameSequenceAndReadsBack) {
    EXPECT_EQ(Number("random_set_seed", 99), 0);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Number("random", 100));
    TV array = Arr(1, 2, 3, 4, 5, 6);
    // Shuffled after five draws, so the repeat below has to make five draws first. It passes the
    // same array, which must still be in its old order for the texts to match.
    std::string shuffled = Text("array_shuffle", array);
    Call("random_set_seed", 99);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Number("random", 100), first[size_t(i)]);
    EXPECT_EQ(Text("array_shuffle", array), shuffled);
    EXPECT_EQ(Number("random_get_seed"), 99);
    // The seed reads back as an unsigned 32-bit number, so -1 wraps to 2^32 - 1.
    Call("random_set_seed", -1);
    EXPECT_EQ(Number("random_get_seed"), 4294967295.0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(RandomTest, SeedLockRefusesReseeding) {
    Call("random_set_seed", 5);
    RandomSeedReadOnly = true;
    for (const char* name : {"randomize", "randomise"}) {
        EXPECT_EQ(Call(name)->Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(TakeError(), "The random number seed is set to be read-only") << name;
    }
    Call("random_set_seed", 6);
    EXPECT_EQ(TakeError(), "The random number seed is set to be read-only");
    EXPECT_EQ(Number("random_get_seed"), 5);
    // Draws go on while the seed is locked.
    EXPECT_GE(Number("random", 1), 0);
    EXPECT_EQ(TakeError(), "");
}

// Under playback the seed comes from the game's clock alone, which follows the frames: a replayed
// run that randomizes on the same frame draws the same numbers.
TEST_F(RandomTest, UnderPlaybackRandomizeSeedsFromTheFramesTimeAlone) {
    Timing_Init();
    ManualClock clock(0x123456789ALL);
    Clock_Set(&clock);
    GameClock_FollowFrames(true);
    GameClock_StepFrame(0x1234567LL);
    const uint64_t t = 0x1234567ULL;
    const uint32_t low = uint32_t(t), high = uint32_t(t >> 32);
    // Worked through: low is 0x01234567 and high is 0; xor with 0x0123 gives 0x01234444, and xor
    // with 0x45670000 gives 0x44444444.
    const uint32_t expected = (high + low) ^ uint32_t((t >> 16) & 0xFFFF) ^ (low << 16);
    EXPECT_EQ(Number("randomize"), expected);
    // Moves the clock behind the frames. The second seed must still come out the same, so it can't
    // depend on this reading.
    clock.Advance(987654321);
    GameClock_FollowFrames(true);
    GameClock_StepFrame(0x1234567LL);
    EXPECT_EQ(Number("randomise"), expected);
    GameClock_FollowFrames(false);
    // The clock is a local object, so the global pointer has to let go of it before the test
    // returns.
    Clock_Set(nullptr);
}

TEST_F(RandomTest, RandomizeMixesTheClockWithTheStartCounter) {
    Timing_Init();
    ManualClock clock(0x123456789ALL);
    Clock_Set(&clock);
    // Outside playback the seed is mixed from the clock's reading plus the start counter.
    uint64_t t = uint64_t(0x123456789ALL) + uint64_t(Timing_StartCounter());
    uint32_t low = uint32_t(t), high = uint32_t(t >> 32);
    uint32_t expected = (high + low) ^ uint32_t((t >> 16) & 0xFFFF) ^ (low << 16);
    double seed = Number("randomize");
    Clock_Set(nullptr);
    EXPECT_EQ(seed, expected);
    EXPECT_EQ(Number("random_get_seed"), expected);
    // Shows that randomise reseeds the generator and doesn't just report a number: the first
    // output after it equals the one that follows seeding with expected.
    Random_SetSeed(expected);
    uint32_t next = Random_Next32();
    Clock_Set(&clock);
    Number("randomise");
    Clock_Set(nullptr);
    EXPECT_EQ(Random_Next32(), next);
}

} // namespace
