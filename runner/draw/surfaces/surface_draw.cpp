// Drawing surfaces: their colour textures through the texture drawers, origin at the top-left
// corner, angles in degrees.
#include "runner/core/errors/error.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/textures/texture_draw.h"

namespace {

// Pi divided by 180: an angle of 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

// A missing surface draws nothing and raises no error here; the built-ins report it before they
// call.
void GR_Surface_DrawSimple(int32_t id, float x, float y) {
    if (const SurfaceRecord* s = GR_Surface_Get(id)) GR_Texture_DrawSimple(s->colourTexture, x, y);
}

// The two zeros put the origin at the top-left corner, so scaling and rotation happen around x, y.
void GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha) {
    if (const SurfaceRecord* s = GR_Surface_Get(id))
        GR_Texture_Draw(s->colourTexture, 0, 0, x, y, xscale, yscale, angle * kDegreesToRadians,
                        colour, alpha);
}

void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height,
                              uint32_t colour, float alpha) {
    const SurfaceRecord* s = GR_Surface_Get(id);
    // A target size of zero or less draws nothing, so stretching can't mirror a surface. The
    // record's size is tested because it is the divisor below, and a resize leaves it at 0 for a
    // while.
    if (!s || width <= 0 || height <= 0 || s->width <= 0 || s->height <= 0) return;
    // Turns the wanted size into a scale: 200 wide from a surface of 50 gives 4.
    GR_Texture_Draw(s->colourTexture, 0, 0, x, y, width / float(s->width),
                    height / float(s->height), 0, colour, alpha);
}

// Unlike its neighbours it reports a missing surface itself, since its built-ins pass the id
// unchecked.
bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, uint32_t colour, float alpha) {
    const SurfaceRecord* s = GR_Surface_Get(id);
    if (!s) {
        Error_Report("Trying to use non-existing surface.");
        return false;
    }
    return GR_Texture_DrawPart(s->colourTexture, left, top, width, height, x, y, xscale, yscale, 0,
                               colour, alpha);
}

void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x,
                            float y, float xscale, float yscale, float angle, uint32_t c1,
                            uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    if (const SurfaceRecord* s = GR_Surface_Get(id))
        GR_Texture_DrawGeneral(s->colourTexture, left, top, width, height, x, y, xscale, yscale,
                               angle * kDegreesToRadians, c1, c2, c3, c4, alpha);
}

// The flags choose repetition per axis, and left, top, width and height bound the filled area.
void GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled,
                          bool vtiled, float left, float top, float width, float height,
                          uint32_t colour, float alpha) {
    if (const SurfaceRecord* s = GR_Surface_Get(id))
        GR_Texture_DrawTiled(s->colourTexture, 0, 0, x, y, xscale, yscale, htiled, vtiled, left,
                             top, width, height, colour, alpha);
}
