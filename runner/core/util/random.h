// The runner's pseudo-random generator (WELL512a) behind every random built-in.
#pragma once

#include <cstdint>

// The whole generator state; also the layout of a saved state.
struct RandomState {
    uint32_t state[16];
    uint32_t index; // 0 to 15
    uint32_t seed;  // the last seed given
};
static_assert(sizeof(RandomState) == 72);

// Stores the seed, fills the state from it and returns the seed.
uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_Next32();
// An integer in [0, |n|); 0 when n is 0.
int32_t Random_Int(int32_t n);
// A double in [0, x).
double Random_Real(double x);
void Random_SaveState(RandomState* record);
void Random_RestoreState(const RandomState* record);
