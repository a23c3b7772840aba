// The viewport and scissor rectangle.
#include "runner/gfx/state/viewport.h"

#include "runner/gfx/device/display_device.h"

// Keeps the last viewport and scissor rectangles in two globals, and passes them on when the
// device has a context. Setting the viewport also resets the scissor to the same rectangle, so a
// narrower scissor has to be set after it.
ViewportRect g_Viewport;
ViewportRect g_Scissor;

void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    g_Viewport = g_Scissor = {x, y, width, height};
    CGpuContext* context = g_DisplayDevice.context;
    if (!context) return;
    GpuViewport viewport;
    viewport.x = float(x);
    viewport.y = float(y);
    viewport.width = float(width);
    viewport.height = float(height);
    context->RSSetViewports(1, &viewport);
    // The scissor takes edges, not sizes: x 10 with width 100 gives a right edge of 110.
    const GpuRect scissor = {x, y, x + width, y + height};
    context->RSSetScissorRects(1, &scissor);
}

void GR_SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    g_Scissor = {x, y, width, height};
    CGpuContext* context = g_DisplayDevice.context;
    if (!context) return;
    const GpuRect scissor = {x, y, x + width, y + height};
    context->RSSetScissorRects(1, &scissor);
}
