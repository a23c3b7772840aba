// Maths built-ins of the random generator: draws, integer draws, seeding and the seed lock.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/threads/game_clock.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/random.h"
#include "runner/lib/maths/maths.h"
#include "runner/lib/maths/maths_rows.h"

namespace {

// True, after the error, while the rollback session holds the seed.
bool SeedLocked() {
    if (!RandomSeedReadOnly) return false;
    Error_Report("The random number seed is set to be read-only");
    return true;
}

uint32_t CurrentSeed() {
    RandomState state;
    Random_SaveState(&state);
    return state.seed;
}

void F_random(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, Math_Random(Arg_GetReal(args, 0)));
}

void F_random_range(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double a = Arg_GetReal(args, 0);
    double b = Arg_GetReal(args, 1);
    Result_SetReal(result, Math_RandomRange(a, b));
}

// [0, n] for n >= 0, [n, 0] below.
void F_irandom(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int64_t n = Arg_GetInt64(args, 0);
    uint64_t bound = n >= 0 ? uint64_t(n) + 1 : uint64_t(n) - 1;
    Result_SetReal(result, static_cast<double>(Random_Int64(static_cast<int64_t>(bound))));
}

// Both ends included, whichever order they come in.
void F_irandom_range(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int64_t a = Arg_GetInt64(args, 0);
    int64_t b = Arg_GetInt64(args, 1);
    uint64_t span = b >= a ? uint64_t(b) - uint64_t(a) : uint64_t(a) - uint64_t(b);
    int64_t low = a < b ? a : b;
    int64_t drawn = Random_Int64(static_cast<int64_t>(span + 1));
    Result_SetReal(result,
                   static_cast<double>(static_cast<int64_t>(uint64_t(drawn) + uint64_t(low))));
}

void F_random_set_seed(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    uint32_t seed = Arg_GetUInt32(args, 0);
    if (SeedLocked()) return;
    Random_SetSeed(seed);
    Result_SetReal(result, 0);
}

void F_random_get_seed(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, CurrentSeed());
}

// The seed mixes the microsecond clock with the counter reading taken at start-up; under input
// playback it is the game's clock alone, so a played-back run draws the same numbers.
void F_randomize(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    if (SeedLocked()) return;
    uint64_t t = GameClock_FollowsFrames()
                     ? uint64_t(GameClock_Now())
                     : uint64_t(Timing_Time()) + uint64_t(Timing_StartCounter());
    uint32_t low = static_cast<uint32_t>(t);
    uint32_t high = static_cast<uint32_t>(t >> 32);
    uint32_t seed = (high + low) ^ static_cast<uint32_t>((t >> 16) & 0xFFFF) ^ (low << 16);
    Random_SetSeed(seed);
    Result_SetReal(result, seed);
}

const BuiltinFunction kRows[] = {
    {"random", Builtin_Fixed<1, F_random>, 1},
    {"random_range", Builtin_Fixed<2, F_random_range>, 2},
    {"irandom", Builtin_Fixed<1, F_irandom>, 1},
    {"irandom_range", Builtin_Fixed<2, F_irandom_range>, 2},
    {"random_set_seed", Builtin_Fixed<1, F_random_set_seed>, 1},
    {"random_get_seed", F_random_get_seed, 0},
    {"randomize", F_randomize, 0},
    {"randomise", F_randomize, 0},
};

} // namespace

int64_t Random_Int64(int64_t n) {
    uint64_t low = Random_Next32();
    uint64_t high = Random_Next32();
    uint64_t x = ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
    // |n| in unsigned arithmetic, so the smallest int64 stays defined.
    uint64_t magnitude = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    if (magnitude == 0) return 0;
    uint64_t r = x % magnitude;
    return n < 0 ? static_cast<int64_t>(0 - r) : static_cast<int64_t>(r);
}

double Math_Random(double n) {
    return n * Random_Real(1.0);
}

double Math_RandomRange(double a, double b) {
    double lo = a, hi = b;
    if (!(b > a)) {
        lo = b;
        hi = a;
    }
    return lo + Random_Real(1.0) * (hi - lo);
}

void MathRandom_AddRows() {
    Function_AddRows(kRows);
}
