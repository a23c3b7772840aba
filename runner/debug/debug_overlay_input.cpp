// The overlay's input queries. Its windows are not built, so it is never open: it takes
// neither keyboard nor mouse, and typed characters are not kept.
#include "runner/debug/debug_overlay_input.h"

bool DebugOverlay_WantsKeyboard() {
    return false;
}

bool DebugOverlay_WantsMouse() {
    return false;
}

void DebugOverlay_AddInputChar(uint32_t) {}
