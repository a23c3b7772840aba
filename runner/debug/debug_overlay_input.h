// What the input passes ask of the debug overlay: whether it takes the keyboard or the mouse,
// and the characters typed while it is open.
#pragma once

#include <cstdint>

// True while the overlay is open and its interface takes the keyboard.
bool DebugOverlay_WantsKeyboard();
// True while the overlay is open and the mouse is over it.
bool DebugOverlay_WantsMouse();
// Passes a typed character to the overlay when it is open.
void DebugOverlay_AddInputChar(uint32_t codePoint);
