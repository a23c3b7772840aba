// The circle precision and its tables.
#include "runner/draw/primitives/circle_precision.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

int32_t g_precision = 24;
// The highest precision, 64, fills 65 entries.
float g_cos[68];
float g_sin[68];

void FillTables() {
    // The inclusive end repeats the starting angle after a full turn, so a closed outline needs no
    // index wrap.
    for (int32_t i = 0; i <= g_precision; ++i) {
        const float a = static_cast<float>(2 * i) * kPi / static_cast<float>(g_precision);
        g_cos[i] = std::cos(a);
        g_sin[i] = std::sin(a);
    }
}

// The tables hold precision 24 before the runner's initialisation runs.
const bool g_filled = (FillTables(), true);

} // namespace

void GR_Draw_Init() {
    g_precision = 24;
    FillTables();
}

void GR_Draw_SetCirclePrecision(int32_t n) {
    // Clearing the low two bits turns 27 into 24.
    g_precision = n < 4 ? 4 : n > 64 ? 64 : n & ~3;
    FillTables();
}

int32_t GR_Draw_GetCirclePrecision() {
    return g_precision;
}

// The table is refilled in place, so a held pointer sees later precision changes.
const float* GR_Draw_CosTable() {
    return g_cos;
}

const float* GR_Draw_SinTable() {
    return g_sin;
}
