// Window-size and full-screen changes applied to the swap chain: the countdown that the frame
// steps, the per-frame window resize while it runs, and the display reset at its end.
#pragma once

// Applies the pending size and full-screen change to the window, the swap chain, the
// ScreenTexture and the drawing size.
void GR_D3D_ApplyWindowResize();
// Frees the surfaces, applies the resize, clears and re-applies the render states.
bool GR_D3D_ResetDisplay();
// Sizes the window's client area to the pending size, keeping its top-left corner.
void GR_D3D_ResizeStep();
// The frame's step before its body: a resize step while the countdown is above 1, the
// display reset when it is 1.
void GR_D3D_StepResizeCountdown();
