// The debug flag words.
#include "runner/code/settings/debug_flags.h"

namespace {
DebugOverlayState g_state;
}

DebugOverlayState& DebugOverlay_State() {
    return g_state;
}

void DebugOverlay_Show(uint32_t windowBits) {
    // Bits are only added, so windows already shown stay shown and collapsed ones stay collapsed.
    g_state.flags |= DEBUG_FLAG_SHOWN | windowBits;
}
