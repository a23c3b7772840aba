// Tiled drawing: a whole row repeated over a region in whole pixels, and a page entry
// repeated over the view bounds.
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/cameras/camera_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// Fills an area with copies of a texture, in two ways. Both treat each axis on its own: a tiled
// axis gets a first tile and a step, and an axis that is not tiled gets a single column or row.
// GR_TPE_DrawTiled covers the view bounds with one page entry, counting its tiles first and
// reserving their quads in runs. GR_Texture_DrawTiled walks a region given by its caller and
// reserves a fan for each tile. Both write at the current drawing depth, and true can also mean
// that there was nothing to draw.
constexpr float kMinScale = 0.0001f;

// The first tile's start and the span covered along one axis of the view bounds.
void Span(bool tiled, float position, float low, float high, float size, float* start,
          float* span) {
    // A span of one size makes the caller's division give exactly one column or row.
    if (!tiled) {
        *start = position;
        *span = size;
        return;
    }
    *span = ((high - low + size - 1) / size + 2) * size;
    *start = std::fmod(position - low, size) + low - size;
}

// The first column (or row) at or before the region's edge, in whole pixels.
int32_t FirstTile(bool tiled, float position, int32_t size, float edge) {
    const int32_t nearest = int32_t(std::nearbyint(position));
    if (!tiled) return nearest;
    // size must be above 0, which the caller checks. For position 40, size 32 and edge 100, the
    // remainder 8 becomes -24, and the loop then steps through 8 and 40 to 72, the tile that spans
    // the edge.
    int32_t m = nearest % size;
    if (m > 0) m -= size;
    while (float(m + size) < edge)
        m += size;
    return m;
}

} // namespace

bool GR_TPE_DrawTiled(TPE* entry, float xorig, float yorig, float x, float y, float xscale,
                      float yscale, bool htiled, bool vtiled, float, float, float, float,
                      uint32_t colour, float alpha) {
    if (!entry || std::fabs(xscale) < kMinScale || std::fabs(yscale) < kMinScale) return false;
    const TextureRecord* row = GR_Texture_Get(entry->texture, false, false, false, true);
    if (!row || !row->gpu) return false;
    const CCamera* camera = CameraManager::GetActive();
    // Tiling fills the flat view rectangle, so under a camera that is not 2D the entry is drawn
    // once, as it is when neither axis is tiled.
    if ((camera && !camera->is2D) || (!htiled && !vtiled))
        return GR_TPE_Draw(entry, xorig, yorig, x, y, xscale, yscale, 0, colour, alpha);
    // Tiles are spaced by the frame size, while the quad is only the target size moved by the
    // offset. With a frame width of 64, an offset of 5 and a target width of 50, each tile draws 5
    // to 55 and leaves the rest of its 64 empty.
    const float tileWidth = float(entry->frameWidth) * std::fabs(xscale);
    const float tileHeight = float(entry->frameHeight) * std::fabs(yscale);
    if (tileWidth <= 0 || tileHeight <= 0) return true;
    const ViewBounds& view = g_ViewBounds;
    float columnStart, rowStart, columnSpan, rowSpan;
    Span(htiled, x, view.left, view.right, tileWidth, &columnStart, &columnSpan);
    Span(vtiled, y, view.top, view.bottom, tileHeight, &rowStart, &rowSpan);
    const int64_t columns = int64_t(columnSpan / tileWidth);
    const int64_t rows = int64_t(rowSpan / tileHeight);
    if (columns <= 0 || rows <= 0) return true;

    uint32_t colours[4];
    GR_Draw_GetCornerColours(colour, alpha, colours);
    const float u0 = float(entry->x) * row->invWidth;
    const float v0 = float(entry->y) * row->invHeight;
    const float u1 = float(entry->x + entry->width) * row->invWidth;
    const float v1 = float(entry->y + entry->height) * row->invHeight;
    // The sign of the scale is kept here, unlike in the spacing, so a negative scale mirrors the
    // quad.
    const float width = float(entry->targetWidth) * xscale;
    const float height = float(entry->targetHeight) * yscale;
    const float z = Draw_GetDepth();
    // A single reservation is kept within the builder's vertex limit. If 10 quads fit, 24 tiles go
    // out as runs of 10, 10 and 4. At least one must fit, or tile would never advance.
    const int64_t perRun = int64_t(VertexBuilder_GetMaxVerts() / 4);
    int64_t tile = 0;
    const int64_t total = columns * rows;
    while (tile < total) {
        const int64_t run = std::min(perRun, total - tile);
        auto* v = static_cast<TexturedVertex*>(
            VertexBuilder_ReserveQuads(row->gpu, VERTEX_FORMAT_TEXTURED, uint32_t(run)));
        for (int64_t k = 0; k < run; ++k, ++tile) {
            // Tiles are numbered down each column in turn: with 3 rows, tile 7 is column 2, row 1.
            const float left = columnStart + float(tile / rows) * tileWidth +
                               float(entry->xOffset) * std::fabs(xscale);
            const float top = rowStart + float(tile % rows) * tileHeight +
                              float(entry->yOffset) * std::fabs(yscale);
            TexturedVertex* out = v + 4 * k;
            out[0] = {u0, v0, colours[0], left, top, z};
            out[1] = {u1, v0, colours[1], left + width, top, z};
            out[2] = {u1, v1, colours[2], left + width, top + height, z};
            out[3] = {u0, v1, colours[3], left, top + height, z};
        }
    }
    return true;
}

bool GR_Texture_DrawTiled(int32_t id, float xorig, float yorig, float x, float y, float xscale,
                          float yscale, bool htiled, bool vtiled, float left, float top,
                          float width, float height, uint32_t colour, float alpha) {
    // The record is read only after loading has succeeded.
    if (!GR_Texture_EnsureLoaded(id, false, false, false, true)) return false;
    const TextureRecord* row = GR_Texture_GetEntry(id);
    const int32_t w = int32_t(float(row->width) * xscale);
    const int32_t h = int32_t(float(row->height) * yscale);
    // A scaled side that truncates to 0, such as 3 * 0.25, would divide by zero in FirstTile and
    // never advance the loops below.
    if (w <= 0 || h <= 0) return true;
    const uint32_t given[4] = {colour, colour, colour, colour};
    uint32_t colours[4];
    GR_Draw_MakeCornerColours(given, alpha, colours);
    const int32_t firstColumn = FirstTile(htiled, x, w, left);
    const float right = left + width;
    if (right <= float(firstColumn)) return true;
    const int32_t firstRow = FirstTile(vtiled, y, h, top);
    const float bottom = top + height;
    // The quad keeps the fractional size although the step is truncated: a width of 25 at scale
    // 1.5 steps by 37 and draws 37.5, so neighbours overlap slightly instead of leaving a gap.
    const float tileWidth = float(row->width) * xscale;
    const float tileHeight = float(row->height) * yscale;
    const float u1 = float(row->width) * row->invWidth;
    const float v1 = float(row->height) * row->invHeight;
    const float z = Draw_GetDepth();
    // An axis that is not tiled skips the edge test and leaves through the break after one pass.
    // Tiles are drawn whole, so the last one may reach past the region.
    for (int32_t column = firstColumn; !htiled || float(column) < right; column += w) {
        for (int32_t line = firstRow; !vtiled || float(line) < bottom; line += h) {
            const float x0 = float(column) - xorig * xscale;
            const float y0 = float(line) - yorig * yscale;
            auto* v = static_cast<TexturedVertex*>(
                VertexBuilder_Reserve(PRIMITIVE_TRIANGLEFAN, row->gpu, VERTEX_FORMAT_TEXTURED, 4));
            v[0] = {0, 0, colours[0], x0, y0, z};
            v[1] = {u1, 0, colours[1], x0 + tileWidth, y0, z};
            v[2] = {u1, v1, colours[2], x0 + tileWidth, y0 + tileHeight, z};
            v[3] = {0, v1, colours[3], x0, y0 + tileHeight, z};
            if (!vtiled) break;
        }
        if (!htiled) break;
    }
    return true;
}
