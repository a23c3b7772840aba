// Current drawing depth.
#include "runner/draw/state/draw_depth.h"

#include <algorithm>

namespace {

// Holds one depth shared by all drawing; only the unclamped setter can store values beyond 16000
// either way.
float g_depth = 0.0f;

} // namespace

void Draw_SetDepth(float depth) {
    g_depth = std::clamp(depth, -16000.0f, 16000.0f);
}

void Draw_SetDepthUnclamped(float depth) {
    g_depth = depth;
}

float Draw_GetDepth() {
    return g_depth;
}
