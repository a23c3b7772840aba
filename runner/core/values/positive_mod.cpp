// Single-precision positive remainder.
#include "runner/core/values/positive_mod.h"

#include <cmath>

// Folds x into 0 up to m: x = -1, m = 4 gives -1 + 4 = 3.
float Float_PositiveMod(float x, float m) {
    if (m <= 0.0f || (x >= 0.0f && x < m)) return x;
    return std::fmod(std::fmod(x, m) + m, m);
}
