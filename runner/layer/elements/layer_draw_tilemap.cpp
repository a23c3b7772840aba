// Drawing tilemaps and single tiles: the cells within the view bounds, as textured quads written
// straight into reserved batch memory.
#include <algorithm>
#include <cmath>

#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/elements/tile_quads.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_draw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// Two triangles for each cell. Reserving, advancing and giving back all use this count, so it must
// match what TileQuad_Write fills.
constexpr uint32_t kQuadVertices = 6;

// A tileset whose page entry is trimmed: every cell drawn as a part of the background.
void DrawParts(CBackground* tileset, const CLayerTilemapElement* map, uint32_t mask, float x,
               float y) {
    const TPE* e = tileset->entry;
    if (!e || e->frameWidth <= 0 || e->frameHeight <= 0) return;
    // The ratio of the entry's size to its frame size. Source coordinates are multiplied by it and
    // the drawing scale divided by it, so they cancel: at 0.5, a 32-wide tile reads 16 pixels and
    // is drawn at scale 2.
    const float sx = float(e->width) / float(e->frameWidth);
    const float sy = float(e->height) / float(e->frameHeight);
    const float tw = float(tileset->tileWidth);
    const float th = float(tileset->tileHeight);
    const float bx = float(tileset->tileHSeparator);
    const float by = float(tileset->tileVSeparator);
    // A column count of zero or less becomes 1, as it divides the tile number below.
    const int32_t columns = tileset->tileColumns > 0 ? tileset->tileColumns : 1;
    const int32_t frame = Tilemap_Frame(map, tileset->framesPerTile);
    const float hw = tw / 2;
    const float hh = th / 2;
    for (int32_t r = 0; r < map->height; ++r) {
        for (int32_t c = 0; c < map->width; ++c) {
            const uint32_t cell = map->cells[int64_t{r} * map->width + c] & mask;
            const uint32_t index = cell & TILE_INDEX_MASK;
            if (index == 0) continue;
            // Each index covers a run of framesPerTile entries: index 5 with 4 frames at frame 2
            // looks up entry 22. The result may also be 0, which is empty like index 0.
            const uint32_t tile =
                TileSource_Tile(tileset, int64_t{index} * tileset->framesPerTile + frame);
            if (tile == 0) continue;
            const float m = (cell & TILE_MIRROR) ? -1.0f : 1.0f;
            const float f = (cell & TILE_FLIP) ? -1.0f : 1.0f;
            const bool rotate = (cell & TILE_ROTATE) != 0;
            // Every tile has a separator on both sides. With 8 columns, width 16 and separator 2,
            // tile 9 is in column 1 and starts at 20 + 2 = 22 before scaling.
            const float left = ((2 * bx + tw) * float(tile % uint32_t(columns)) + bx) * sx;
            const float top = ((2 * by + th) * float(tile / uint32_t(columns)) + by) * sy;
            // Mirroring, flipping and turning swing the tile out of its cell, and these offsets
            // bring it back: a mirrored tile moves right by its width, a turned one that is not
            // flipped by its height.
            const float ox = rotate ? hh + f * hh : hw - m * hw;
            const float oy = rotate ? hw - m * hw : hh - f * hh;
            Background_DrawGeneral(tileset, left, top, tw * sx, th * sy, x + float(c) * tw + ox,
                                   y + float(r) * th + oy, m / sx, f / sy, rotate ? -90.0f : 0.0f,
                                   kWhite, kWhite, kWhite, kWhite, 1.0f);
        }
    }
}

} // namespace

void Layer_DrawTilemap(const CLayer* layer, CLayerTilemapElement* map, float x, float y, float z) {
    CBackground* tileset = Background_Get(map->tileset);
    if (!tileset || tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return;
    // The cells are decoded before the first read, and can still be null afterwards.
    Tilemap_DecodeCells(map);
    if (!map->cells) return;
    // With a layer, the passed position and depth are replaced; they count only when the map is
    // drawn without one.
    if (layer) {
        x = map->x + layer->x;
        y = map->y + layer->y;
        z = Draw_GetDepth();
    }
    const uint32_t mask = map->mask & g_TileGlobalMask;
    TileSource source;
    if (!TileSource_Get(tileset, source)) {
        if (TileSource_IsTrimmed(tileset)) DrawParts(tileset, map, mask, x, y);
        return;
    }
    const float tw = float(tileset->tileWidth);
    const float th = float(tileset->tileHeight);
    int32_t c0 = 0, c1 = map->width, r0 = 0, r1 = map->height;
    if (!g_SpriteCullingOff) {
        const float ox = std::trunc(x);
        const float oy = std::trunc(y);
        // The ranges are half open, and the added tile size takes in a partly visible last cell.
        // With x 0, width 32 and a view from 100 to 420, c0 is 3 and c1 is 14, so columns 3 to 13
        // are drawn.
        c0 = std::max(0, Double_SaturateInt32((g_ViewBounds.left - ox) / tw));
        c1 = std::min(c1, Double_SaturateInt32((g_ViewBounds.right - ox + tw) / tw));
        r0 = std::max(0, Double_SaturateInt32((g_ViewBounds.top - oy) / th));
        r1 = std::min(r1, Double_SaturateInt32((g_ViewBounds.bottom - oy + th) / th));
    }
    if (c0 >= c1 || r0 >= r1) return;
    const int32_t frame = Tilemap_Frame(map, tileset->framesPerTile);
    const uint32_t chunk = VertexBuilder_GetMaxVerts() / kQuadVertices;
    // Counts the cells from the current one to the end, an upper limit on the quads still needed.
    // It drops in the loop header so that skipped cells count as well.
    int64_t remaining = int64_t{c1 - c0} * (r1 - r0);
    TileVertex* out = nullptr;
    uint32_t left = 0;
    for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = c0; c < c1; ++c, --remaining) {
            const uint32_t cell = map->cells[int64_t{r} * map->width + c] & mask;
            const uint32_t index = cell & TILE_INDEX_MASK;
            if (index == 0) continue;
            const uint32_t tile =
                TileSource_Tile(tileset, int64_t{index} * tileset->framesPerTile + frame);
            if (tile == 0) continue;
            // Memory is reserved when the first non-empty cell needs it, so an empty range
            // reserves nothing, and a large one is split into chunks the builder can hold.
            if (left == 0) {
                left = uint32_t(std::min<int64_t>(remaining, chunk));
                out = static_cast<TileVertex*>(
                    VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, source.texture,
                                          VERTEX_FORMAT_TEXTURED, left * kQuadVertices));
            }
            TileQuad_Write(out, source, tile, cell, x + float(c) * tw, y + float(r) * th, tw, th, z,
                           kWhite);
            out += kQuadVertices;
            --left;
        }
    }
    // Reservations assume every cell is filled, so the unused tail is given back: 100 cells with
    // 40 written return 60 quads, or 360 vertices.
    if (left > 0) VertexBuilder_Unreserve(left * kQuadVertices);
}

void Tile_DrawSingle(const CBackground* tileset, uint32_t cell, int32_t frame, float x, float y,
                     float depth) {
    TileSource source;
    if (!TileSource_Get(tileset, source)) return;
    const uint32_t index = cell & g_TileGlobalMask & TILE_INDEX_MASK;
    if (index == 0 || tileset->framesPerTile <= 0) return;
    // The wrap works for negative frames too: -1 with 4 frames gives -1 + 4 = 3. The test above
    // rules out a zero divisor.
    const int32_t f =
        ((frame % tileset->framesPerTile) + tileset->framesPerTile) % tileset->framesPerTile;
    const uint32_t tile = TileSource_Tile(tileset, int64_t{index} * tileset->framesPerTile + f);
    if (tile == 0) return;
    auto* out = static_cast<TileVertex*>(VertexBuilder_Reserve(
        PRIMITIVE_TRIANGLELIST, source.texture, VERTEX_FORMAT_TEXTURED, kQuadVertices));
    // The mask covers the orientation bits as well as the index. Unlike a tilemap's cells, this
    // tile takes the current draw colour.
    TileQuad_Write(out, source, tile, cell & g_TileGlobalMask, x, y, float(tileset->tileWidth),
                   float(tileset->tileHeight), depth, GR_Draw_GetColour());
}
