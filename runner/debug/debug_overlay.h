// The on-screen debug overlay as the runner sees it: made with the graphics device, its
// interface frame begun with the frame's timing and drawn at the end of the scene.
#pragma once

#include <cstdint>

// The real frame rate the overlay measures (the fps_real variable); 0 until it measures one.
extern double DebugOverlay_FpsReal;

// Makes the interface library's context once, then the overlay's windows anew (graphics
// start-up, every time the device is made).
void DebugOverlay_Init();
// Begins the interface's frame with this frame's input when the overlay is ready and no frame
// is pending (the frame's timing start calls it).
void DebugOverlay_BeginFrame();
// Closes the frame's timing, draws the overlay when it is shown and the screen texts of the
// flag word, and advances the drawn-frame number.
void DebugOverlay_Draw();
// Graphics shut-down: nothing to do; the context and windows live for the process.
void DebugOverlay_Shutdown();
// The number of frames drawn so far; the glyph caches stamp their slots with it.
uint32_t DebugOverlay_FrameNumber();
