// State of the on-screen debug overlay that the runner reads.
#pragma once

#include <cstdint>

// The real frame rate the overlay measures (the fps_real variable); 0 until it measures one.
extern double DebugOverlay_FpsReal;

// Creates the overlay (the last step of the device's start-up); the overlay's windows are not
// built, so nothing is made.
void DebugOverlay_Init();
// Draws the overlay into the frame before its last flush (nothing to draw yet) and advances the
// drawn-frame number.
void DebugOverlay_Draw();
// The number of frames drawn so far; the glyph caches stamp their slots with it.
uint32_t DebugOverlay_FrameNumber();
