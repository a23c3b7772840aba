// Drawing whole texture rows: nothing is drawn until the row's own texture is usable.
#include "runner/gfx/textures/texture_draw.h"

#include "runner/draw/state/draw_corner_colours.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"

namespace {

// The row when it can be drawn now; the page is asked for otherwise.
TextureRecord* Usable(int32_t id) {
    // Asking for the load comes before the lookup, so a row whose page is still on its way gives
    // null and the caller draws nothing this time.
    if (!GR_Texture_EnsureLoaded(id, false, false, false, true)) return nullptr;
    return GR_Texture_GetEntry(id);
}

} // namespace

bool GR_Texture_Draw(int32_t id, float xorig, float yorig, float x, float y, float xscale,
                     float yscale, float angle, uint32_t colour, float alpha) {
    TextureRecord* row = Usable(id);
    if (!row) return false;
    // A row without a size is given 8 x 8 with inverses of 1/8, so the quad is visible and its
    // texture coordinates run from 0 to 1. The change stays in the row for later draws.
    if (row->width == 0 || row->height == 0) {
        row->width = row->height = row->imageWidth = row->imageHeight = 8;
        row->invWidth = row->invHeight = 0.125f;
    }
    // The offsets put the origin at (x, y), which is also the point of rotation. With xorig 16,
    // xscale 2 and width 64, the quad runs from -32 to 96 around x.
    const float left = -xorig * xscale;
    const float top = -yorig * yscale;
    const Quad quad = Quad_Place(x, y, left, top, left + float(row->width) * xscale,
                                 top + float(row->height) * yscale, angle, QUAD_MIN_ANGLE);
    uint32_t colours[4];
    GR_Draw_GetCornerColours(colour, alpha, colours);
    // The inverse comes from the texture's width, so a row 100 wide over a texture 128 wide ends
    // at u = 0.78125 and leaves out the unused columns.
    Quad_Write(row->gpu, quad, 0, 0, float(row->width) * row->invWidth,
               float(row->height) * row->invHeight, colours);
    return true;
}

// There is no origin here: the part's top-left corner lands on (x, y). The scale changes the quad
// but not the texture coordinates, and the part is not clipped to the row.
bool GR_Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, float angle, uint32_t colour,
                         float alpha) {
    TextureRecord* row = Usable(id);
    if (!row) return false;
    const Quad quad =
        Quad_Place(x, y, 0, 0, width * xscale, height * yscale, angle, QUAD_MIN_ANGLE);
    uint32_t colours[4];
    GR_Draw_GetCornerColours(colour, alpha, colours);
    // With invWidth 1/64, a part at left 16 and 32 wide spans u from 0.25 to 0.75.
    Quad_Write(row->gpu, quad, left * row->invWidth, top * row->invHeight,
               (left + width) * row->invWidth, (top + height) * row->invHeight, colours);
    return true;
}

bool GR_Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x,
                            float y, float xscale, float yscale, float angle, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha) {
    TextureRecord* row = Usable(id);
    if (!row) return false;
    // Uses its own angle threshold, separate from the one the single-colour drawers pass.
    const Quad quad =
        Quad_Place(x, y, 0, 0, width * xscale, height * yscale, angle, QUAD_MIN_ANGLE_FOUR_COLOURS);
    // The order has to follow the quad's corners: top-left, top-right, bottom-right, bottom-left.
    const uint32_t given[4] = {colour1, colour2, colour3, colour4};
    uint32_t colours[4];
    GR_Draw_MakeCornerColours(given, alpha, colours);
    Quad_Write(row->gpu, quad, left * row->invWidth, top * row->invHeight,
               (left + width) * row->invWidth, (top + height) * row->invHeight, colours);
    return true;
}

// Takes position only; angle 0 and scale 1 are fixed, and the alpha is read from the draw state at
// the time of the call.
bool GR_Texture_DrawSimple(int32_t id, float x, float y) {
    TextureRecord* row = Usable(id);
    if (!row) return false;
    const Quad quad =
        Quad_Place(x, y, 0, 0, float(row->width), float(row->height), 0, QUAD_MIN_ANGLE);
    uint32_t colours[4];
    GR_Draw_GetCornerColours(0xFFFFFF, GR_Draw_GetAlpha(), colours);
    Quad_Write(row->gpu, quad, 0, 0, float(row->width) * row->invWidth,
               float(row->height) * row->invHeight, colours);
    return true;
}
