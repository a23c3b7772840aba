// Room in the batch for shapes: on the device's white texture.
#include "runner/draw/primitives/primitive_vertex.h"

#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Reserves batch room for shapes in either vertex layout, always with the white texture, which is
// looked up on each call and passed as null when it has no record. The format given must match the
// pointer type returned.
GPUTexture* WhiteTexture() {
    const TextureRecord* white = GR_Texture_GetEntry(g_DisplayDevice.whiteTexture);
    return white ? white->gpu : nullptr;
}

} // namespace

ColourVertex* Prim_ReserveColour(int32_t type, uint32_t n) {
    return static_cast<ColourVertex*>(
        VertexBuilder_Reserve(type, WhiteTexture(), VERTEX_FORMAT_COLOUR, n));
}

TexturedVertex* Prim_ReserveTextured(int32_t type, uint32_t n) {
    return static_cast<TexturedVertex*>(
        VertexBuilder_Reserve(type, WhiteTexture(), VERTEX_FORMAT_TEXTURED, n));
}
