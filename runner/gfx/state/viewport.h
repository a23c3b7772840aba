// The viewport and scissor rectangle of the device, as last set.
#pragma once

#include <cstdint>

struct ViewportRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

extern ViewportRect g_Viewport;
extern ViewportRect g_Scissor;

// Remembers the rectangle and makes it the viewport (depth 0 to 1) and the scissor rectangle.
void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// The rasterizer's scissor rectangle (x, y)-(x + width, y + height).
void GR_SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height);
