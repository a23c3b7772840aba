// State of the on-screen debug overlay.
#include "runner/debug/debug_overlay.h"

double DebugOverlay_FpsReal = 0.0;

void DebugOverlay_Init() {}

void DebugOverlay_Draw() {}
