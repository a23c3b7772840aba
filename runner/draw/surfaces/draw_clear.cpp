// Clears of the render targets.
#include "runner/draw/surfaces/draw_clear.h"

#include "runner/draw/state/colour_arith.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Clears the bound targets through one helper, with a flag bit each for colour, depth and stencil.
// The batch is flushed first, because vertices queued before the clear would otherwise be drawn
// over it. Values passed for parts without a flag are only fillers.
constexpr uint32_t kColour = 1, kDepth = 2, kStencil = 4;

void Clear(uint32_t word, float depth, uint32_t stencil, uint32_t flags) {
    VertexBuilder_Flush();
    GR_D3D_Clear(word, depth, stencil, flags);
}

} // namespace

void GR_Draw_Clear(uint32_t word) {
    Clear(word, 1.0f, 0, kColour | kDepth | kStencil);
}

void GR_Draw_ClearAlpha(uint32_t colour, float alpha) {
    // Alpha 0.25 gives 63.75, cut to 63, so the top byte is 0x3F.
    Clear(colour | (Colour_FloatToByte(alpha) << 24), 1.0f, 0, kColour | kDepth | kStencil);
}

void GR_Draw_ClearDepth(float depth) {
    Clear(0, depth, 0, kDepth);
}

void GR_Draw_ClearStencil(uint32_t value) {
    Clear(0, 0.0f, value, kStencil);
}

void GR_Draw_ClearExt(bool hasColour, uint32_t word, bool hasDepth, float depth, bool hasStencil,
                      uint32_t stencil) {
    const uint32_t flags =
        (hasColour ? kColour : 0) | (hasDepth ? kDepth : 0) | (hasStencil ? kStencil : 0);
    // With no part chosen the flags are 0, but the batch is still flushed.
    Clear(word, depth, stencil, flags);
}
