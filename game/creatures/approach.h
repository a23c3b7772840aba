// The approach of a timer or a speed toward its target, as scr_approach computes it, for the
// per-step arithmetic of the drawn entities and creatures (no script call in the hot path).
#pragma once

#include <algorithm>

#include "game/link/game_value.h"

// The value moved toward the target by step without passing it; "below" is the runtime's
// comparison.
inline double Creature_Approach(double value, double target, double step) {
    if (CValue(value) < CValue(target)) return std::min(value + step, target);
    return std::max(value - step, target);
}
