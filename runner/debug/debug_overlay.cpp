// State of the on-screen debug overlay.
#include "runner/debug/debug_overlay.h"

double DebugOverlay_FpsReal = 0.0;

namespace {
uint32_t g_drawnFrames = 0;
}

void DebugOverlay_Init() {}

void DebugOverlay_Draw() {
    ++g_drawnFrames;
}

uint32_t DebugOverlay_FrameNumber() {
    return g_drawnFrames;
}
