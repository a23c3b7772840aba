// Tile texture rectangles and tile quads: mirror swaps the left and right texture coordinates,
// flip the top and bottom ones, and rotate then turns the image a quarter turn clockwise.
#include "runner/layer/elements/tile_quads.h"

#include <cstring>
#include <utility>

#include "runner/gfx/pages/background.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/layer/elements/tilemap.h"

namespace {

// The row of a texture id, its page asked for.
const TextureRecord* Row(int32_t id) {
    // Refuses a row with no GPU texture or a side that is not positive. TileSource_Get divides by
    // both sides and relies on this.
    const TextureRecord* row = GR_Texture_Get(id, false, false, false, true);
    return row && row->gpu && row->width > 0 && row->height > 0 ? row : nullptr;
}

} // namespace

// Trimmed means that the stored part does not fill the frame: an offset, or a target of 120 in a
// frame of 128, is enough. A tileset without a page entry is not trimmed.
bool TileSource_IsTrimmed(const CBackground* tileset) {
    const TPE* e = tileset->entry;
    return e && (e->xOffset != 0 || e->yOffset != 0 || e->targetWidth != e->frameWidth ||
                 e->targetHeight != e->frameHeight);
}

bool TileSource_Get(const CBackground* tileset, TileSource& source) {
    const float tw = float(tileset->tileWidth);
    const float th = float(tileset->tileHeight);
    const float bx = float(tileset->tileHSeparator);
    const float by = float(tileset->tileVSeparator);
    // At least one column, since TileQuad_Write divides by this number. It is set even when the
    // function then returns false.
    source.columns = tileset->tileColumns > 0 ? tileset->tileColumns : 1;
    // A tileset without a page entry uses its own texture. If that has no usable row, the null
    // entry test further down returns false.
    if (const TextureRecord* row = !tileset->entry ? Row(tileset->textureId) : nullptr) {
        const float w = float(row->width);
        const float h = float(row->height);
        source.texture = row->gpu;
        source.u0 = bx / w;
        // Each tile has a separator on both sides, so the step is the tile plus two of them. With
        // 32-pixel tiles and a separator of 2, tiles start at 2, 38 and 74; on a 256-pixel texture
        // du is 36/256 = 0.140625.
        source.du = (2 * bx + tw) / w;
        source.tu = tw / w;
        source.v0 = by / h;
        source.dv = (2 * by + th) / h;
        source.tv = th / h;
        return true;
    }
    const TPE* e = tileset->entry;
    if (!e || TileSource_IsTrimmed(tileset) || e->frameWidth <= 0 || e->frameHeight <= 0)
        return false;
    const TextureRecord* page = Row(e->texture);
    if (!page) return false;
    const float pw = float(page->width);
    const float ph = float(page->height);
    // The image may lie on the page at another scale. A frame of 512 stored 256 wide gives 0.5, so
    // the 36-pixel step above becomes 18 page pixels.
    const float sx = float(e->width) / float(e->frameWidth);
    const float sy = float(e->height) / float(e->frameHeight);
    source.texture = page->gpu;
    source.u0 = (float(e->x) + bx * sx) / pw;
    source.du = (tw + 2 * bx) * sx / pw;
    source.tu = tw * sx / pw;
    source.v0 = (float(e->y) + by * sy) / ph;
    source.dv = (th + 2 * by) * sy / ph;
    source.tv = th * sy / ph;
    return true;
}

uint32_t TileSource_Tile(const CBackground* tileset, int64_t entry) {
    // The limit is computed in 64 bits so that the product cannot overflow. With 4 frames per
    // tile, frame 2 of tile 5 is entry 22.
    if (!tileset->tiles || entry < 0 ||
        entry >= int64_t{tileset->tileCount} * tileset->framesPerTile)
        return 0;
    return tileset->tiles[entry];
}

void TileQuad_Write(TileVertex* out, const TileSource& source, uint32_t imageTile, uint32_t cell,
                    float x0, float y0, float width, float height, float z, uint32_t colour) {
    // Tiles are numbered row by row: with 8 columns, image tile 13 lies in column 5 of row 1.
    const float column = static_cast<float>(imageTile % uint32_t(source.columns));
    const float row = static_cast<float>(imageTile / uint32_t(source.columns));
    float uL = source.u0 + column * source.du;
    float uR = uL + source.tu;
    float vT = source.v0 + row * source.dv;
    float vB = vT + source.tv;
    if (cell & TILE_MIRROR) std::swap(uL, uR);
    if (cell & TILE_FLIP) std::swap(vT, vB);
    // Corners top-left, top-right, bottom-left, bottom-right.
    float uv[4][2] = {{uL, vT}, {uR, vT}, {uL, vB}, {uR, vB}};
    // Works on the already mirrored and flipped edges, so the turn comes last. The top-left corner
    // takes the image's bottom-left, which is a clockwise quarter turn; the rectangle on screen
    // keeps its width and height.
    if (cell & TILE_ROTATE) {
        const float turned[4][2] = {{uL, vB}, {uL, vT}, {uR, vB}, {uR, vT}};
        std::memcpy(uv, turned, sizeof uv);
    }
    const float x1 = x0 + width;
    const float y1 = y0 + height;
    const TileVertex corners[4] = {{uv[0][0], uv[0][1], colour, x0, y0, z},
                                   {uv[1][0], uv[1][1], colour, x1, y0, z},
                                   {uv[2][0], uv[2][1], colour, x0, y1, z},
                                   {uv[3][0], uv[3][1], colour, x1, y1, z}};
    // Two triangles, 0-1-2 and 2-1-3, sharing the diagonal from top-right to bottom-left. The
    // caller provides room for six vertices.
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    out[3] = corners[2];
    out[4] = corners[1];
    out[5] = corners[3];
}
