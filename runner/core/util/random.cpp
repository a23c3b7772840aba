// WELL512a: seeding, the 32-bit step, and the integer and real draws built on it.
#include "runner/core/util/random.h"

namespace {

// Zero until the first seed.
RandomState g_random;

} // namespace

uint32_t Random_SetSeed(uint32_t seed) {
    g_random.seed = seed;
    uint32_t v = seed;
    for (uint32_t& word : g_random.state) {
        v = (v * 214013u + 2531011u) >> 16;
        word = v;
    }
    g_random.index = 0;
    return seed;
}

uint32_t Random_Next32() {
    uint32_t* s = g_random.state;
    uint32_t i = g_random.index;
    uint32_t a = s[i];
    uint32_t b = s[(i + 13) & 15];
    uint32_t c = s[(i + 9) & 15];
    uint32_t z1 = a ^ (a << 16) ^ b ^ (b << 15);
    uint32_t z2 = c ^ (c >> 11);
    uint32_t v = z1 ^ z2;
    s[i] = v;
    i = (i + 15) & 15;
    g_random.index = i;
    uint32_t d = s[i];
    s[i] = d ^ (d << 2) ^ z1 ^ (z1 << 18) ^ (z2 << 28) ^ v ^ ((v << 5) & 0xDA442D24u);
    return s[i];
}

int32_t Random_Int(int32_t n) {
    // Magnitude taken in unsigned arithmetic so that INT32_MIN stays defined.
    uint32_t range = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    if (range == 0) return 0;
    return static_cast<int32_t>(Random_Next32() % range);
}

double Random_Real(double x) {
    double r = Random_Next32() * (1.0 / 4294967296.0);
    return x == 1.0 ? r : r * x;
}

void Random_SaveState(RandomState* record) {
    *record = g_random;
}

void Random_RestoreState(const RandomState* record) {
    g_random = *record;
}
