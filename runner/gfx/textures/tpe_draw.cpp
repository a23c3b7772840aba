// Drawing texture-page entries: the entry's rectangle of its page, placed by its offsets inside
// the image's full frame. While the page loads, its row borrows a placeholder.
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"

#include <algorithm>
#include <cmath>

namespace {

// The row to draw the entry with (its page's, or a borrowed placeholder); null for none.
TextureRecord* RowOf(TPE* entry) {
    if (!entry) return nullptr;
    TextureRecord* row = GR_Texture_Get(entry->texture, false, false, false, true);
    // A row without a texture counts as no row, and the drawing functions then return false.
    return row && row->gpu ? row : nullptr;
}

// A target size of 0 is drawn as 1, and kept as 1.
void FixTarget(TPE* entry) {
    // The size is written back into the entry itself. Without this GR_TPE_DrawPart would divide by
    // zero when it works out its scale.
    if (entry->targetWidth == 0) entry->targetWidth = 1;
    if (entry->targetHeight == 0) entry->targetHeight = 1;
}

// A part given in the full frame, with the trimmed margins taken off: the part's left and top
// inside the entry, and the anchor moved by what the margins cut away.
struct ClippedPart {
    // Left and top are relative to the trimmed image, while x and y are where its corner lands on
    // the target.
    float left, top, width, height, x, y;
};

// Width and height can come out zero or negative when the part lies wholly in a margin, so callers
// must test them. The angle is in radians.
ClippedPart ClipToEntry(const TPE& entry, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    ClippedPart part{left, top, width, height, x, y};
    if (left < entry.xOffset) {
        const float d = float(entry.xOffset) - left;
        // With xOffset 10, left 4, width 20 and xscale 2, d is 6: the width becomes 14 and, at
        // angle 0, x moves right by 12. When rotated, the same distance is split between x and y
        // along the turned axis.
        part.width -= d;
        part.x += d * xscale * c;
        part.y -= d * yscale * s;
        part.left = 0;
    } else {
        // Past the margin nothing is cut: with xOffset 10, a left of 15 becomes 5 inside the
        // entry.
        part.left -= float(entry.xOffset);
    }
    if (top < entry.yOffset) {
        const float d = float(entry.yOffset) - top;
        part.height -= d;
        // The vertical cut moves the anchor along the image's turned vertical axis, hence sine for
        // x and cosine for y.
        part.x += d * xscale * s;
        part.y += d * yscale * c;
        part.top = 0;
    } else {
        part.top -= float(entry.yOffset);
    }
    return part;
}

} // namespace

bool GR_TPE_Draw(TPE* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha) {
    TextureRecord* row = RowOf(entry);
    if (!row) return false;
    FixTarget(entry);
    // The quad's corner relative to the anchor, before rotation: xOffset 10, origin 16 and scale 2
    // give -12, and a target width of 20 then puts the right edge at 28.
    const float left = (float(entry->xOffset) - xorig) * xscale;
    const float top = (float(entry->yOffset) - yorig) * yscale;
    const Quad quad = Quad_Place(x, y, left, top, left + float(entry->targetWidth) * xscale,
                                 top + float(entry->targetHeight) * yscale, angle, QUAD_MIN_ANGLE);
    uint32_t colours[4];
    GR_Draw_GetCornerColours(colour, alpha, colours);
    // The quad is sized by the target size but the coordinates by the size stored on the page, so
    // an entry stored smaller is stretched. An x of 256 on an image 1024 wide gives 0.25.
    Quad_Write(row->gpu, quad, float(entry->x) * row->invWidth, float(entry->y) * row->invHeight,
               float(entry->x + entry->width) * row->invWidth,
               float(entry->y + entry->height) * row->invHeight, colours);
    return true;
}

bool GR_TPE_DrawPart(TPE* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    TextureRecord* row = RowOf(entry);
    if (!row) return false;
    FixTarget(entry);
    ClippedPart part = ClipToEntry(*entry, left, top, width, height, x, y, xscale, yscale, angle);
    // Cuts what runs past the right edge: a left of 5 and a width of 14 against a target width of
    // 16 leave 11.
    if (part.left + part.width > entry->targetWidth)
        part.width = float(entry->targetWidth) - part.left;
    if (part.top + part.height > entry->targetHeight)
        part.height = float(entry->targetHeight) - part.top;
    // Nothing is visible, but the texture was there, so this is a success; false is kept for an
    // entry without a usable row.
    if (part.width <= 0 || part.height <= 0) return true;
    // Turns target pixels into page pixels: an entry stored 50 wide for a target of 100 gives 0.5,
    // so a part 20 wide reads 10 page pixels.
    const float kx = float(entry->width) / float(entry->targetWidth);
    const float ky = float(entry->height) / float(entry->targetHeight);
    const float u0 = (float(entry->x) + part.left * kx) * row->invWidth;
    const float v0 = (float(entry->y) + part.top * ky) * row->invHeight;
    // The rectangle starts at 0, 0 because ClipToEntry has already moved the anchor to the part's
    // corner.
    const Quad quad = Quad_Place(part.x, part.y, 0, 0, part.width * xscale, part.height * yscale,
                                 angle, QUAD_MIN_ANGLE);
    uint32_t colours[4];
    GR_Draw_GetCornerColours(colour, alpha, colours);
    Quad_Write(row->gpu, quad, u0, v0, u0 + part.width * kx * row->invWidth,
               v0 + part.height * ky * row->invHeight, colours);
    return true;
}

// Clips the margins as GR_TPE_DrawPart does, but takes a colour for each corner and uses its own
// angle threshold when placing the quad.
bool GR_TPE_DrawGeneral(TPE* entry, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t colour1,
                        uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha) {
    TextureRecord* row = RowOf(entry);
    if (!row) return false;
    FixTarget(entry);
    ClippedPart part = ClipToEntry(*entry, left, top, width, height, x, y, xscale, yscale, angle);
    part.width = std::min(float(entry->targetWidth), part.width);
    part.height = std::min(float(entry->targetHeight), part.height);
    // As in GR_TPE_DrawPart, an empty part is a success that draws nothing.
    if (part.width <= 0 || part.height <= 0) return true;
    const Quad quad = Quad_Place(part.x, part.y, 0, 0, part.width * xscale, part.height * yscale,
                                 angle, QUAD_MIN_ANGLE_FOUR_COLOURS);
    const uint32_t given[4] = {colour1, colour2, colour3, colour4};
    uint32_t colours[4];
    GR_Draw_MakeCornerColours(given, alpha, colours);
    Quad_Write(row->gpu, quad, (float(entry->x) + part.left) * row->invWidth,
               (float(entry->y) + part.top) * row->invHeight,
               (float(entry->x) + part.left + part.width) * row->invWidth,
               (float(entry->y) + part.top + part.height) * row->invHeight, colours);
    return true;
}

// The caller gives the four corners, so the entry's offsets and target size play no part and its
// whole page rectangle is stretched over them. That is why the target size is not fixed up here.
bool GR_TPE_DrawPos(TPE* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha) {
    TextureRecord* row = RowOf(entry);
    if (!row) return false;
    uint32_t colours[4];
    GR_Draw_GetCornerColours(colour, alpha, colours);
    GR_Texture_DrawQuad(row->gpu, x1, y1, x2, y2, x3, y3, x4, y4, float(entry->x) * row->invWidth,
                        float(entry->y) * row->invHeight,
                        float(entry->x + entry->width) * row->invWidth,
                        float(entry->y + entry->height) * row->invHeight, colours[0], colours[1],
                        colours[2], colours[3]);
    return true;
}

bool GR_TPE_DrawSimple(TPE* entry, float x, float y) {
    TextureRecord* row = RowOf(entry);
    if (!row) return false;
    FixTarget(entry);
    const float left = x + float(entry->xOffset);
    const float top = y + float(entry->yOffset);
    // Without rotation or scale the position can go straight into the rectangle, leaving the
    // anchor at 0, 0.
    const Quad quad = Quad_Place(0, 0, left, top, left + float(entry->targetWidth),
                                 top + float(entry->targetHeight), 0, QUAD_MIN_ANGLE);
    uint32_t colours[4];
    // White leaves the texture's colours unchanged, while the current drawing alpha still applies.
    GR_Draw_GetCornerColours(0xFFFFFF, GR_Draw_GetAlpha(), colours);
    Quad_Write(row->gpu, quad, float(entry->x) * row->invWidth, float(entry->y) * row->invHeight,
               float(entry->x + entry->width) * row->invWidth,
               float(entry->y + entry->height) * row->invHeight, colours);
    return true;
}
