// Placing and writing textured quads.
#include "runner/gfx/textures/texture_quad.h"

#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <cmath>

// Places a textured quad and writes it to the vertex batch. Quad_Place gives the four corners,
// Quad_Write passes them on one by one, and GR_Texture_DrawQuad reserves the quad and fills it at
// the current depth. Corners, texture coordinates and colours all share one order, clockwise from
// the top left, and must stay in step.
Quad Quad_Place(float x, float y, float left, float top, float right, float bottom, float angle,
                float minAngle) {
    const float px[4] = {left, right, right, left};
    const float py[4] = {top, top, bottom, bottom};
    Quad quad;
    const bool rotate = std::fabs(angle) >= minAngle;
    const float s = rotate ? std::sin(angle) : 0.0f;
    const float c = rotate ? std::cos(angle) : 1.0f;
    for (int i = 0; i < 4; ++i) {
        // With y growing downwards, a positive angle turns counter-clockwise: at a quarter turn s
        // is 1 and c is 0, so the corner (10, 0) lands 10 above the anchor.
        quad.x[i] = rotate ? x + c * px[i] + s * py[i] : x + px[i];
        quad.y[i] = rotate ? y - s * px[i] + c * py[i] : y + py[i];
    }
    return quad;
}

void Quad_Write(GPUTexture* texture, const Quad& quad, float u0, float v0, float u1, float v1,
                const uint32_t colours[4]) {
    GR_Texture_DrawQuad(texture, quad.x[0], quad.y[0], quad.x[1], quad.y[1], quad.x[2], quad.y[2],
                        quad.x[3], quad.y[3], u0, v0, u1, v1, colours[0], colours[1], colours[2],
                        colours[3]);
}

void GR_Texture_DrawQuad(GPUTexture* texture, float x1, float y1, float x2, float y2, float x3,
                         float y3, float x4, float y4, float u0, float v0, float u1, float v1,
                         uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4) {
    const float z = Draw_GetDepth();
    auto* v = static_cast<TexturedVertex*>(
        VertexBuilder_ReserveQuads(texture, VERTEX_FORMAT_TEXTURED, 1));
    v[0] = {u0, v0, colour1, x1, y1, z};
    v[1] = {u1, v0, colour2, x2, y2, z};
    v[2] = {u1, v1, colour3, x3, y3, z};
    v[3] = {u0, v1, colour4, x4, y4, z};
}
