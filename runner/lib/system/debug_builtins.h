// The debug, overlay and collector built-ins, and the overlay's switches they set.
#pragma once

#include <cstdint>

// The debug overlay's switches: the flag word (0x40000000 open, 0x2 main window, 0x4 log
// window), the windows' visibility word, its scale and its window alpha.
struct DebugOverlayState {
    uint32_t flags = 0;
    uint32_t windows = 0;
    double scale = 1.0;
    double alpha = 0.8;
};
DebugOverlayState& DebugOverlay_State();

// show_debug_message and the overlay and debug_event rows (the miscellaneous group).
void DebugBuiltins_AddRows();
// The gc_ rows (the miscellaneous group).
void CollectorBuiltins_AddRows();
