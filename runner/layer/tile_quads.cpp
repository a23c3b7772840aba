// Tile texture rectangles and tile quads: mirror swaps the left and right texture coordinates,
// flip the top and bottom ones, and rotate then turns the image a quarter turn clockwise.
#include "runner/layer/tile_quads.h"

#include <utility>

#include "runner/gfx/background.h"
#include "runner/gfx/texture_table.h"
#include "runner/layer/tilemap.h"

// Tile drawing takes two steps: TileSource_Get turns a tileset's pixel layout into texture
// fractions, and TileQuad_Write uses them to write one cell as two triangles. When TileSource_Get
// returns false it has not touched the source, which must then not be passed on. It also keeps
// columns at 1 or more, which TileQuad_Write needs for its division.
bool TileSource_Get(const CBackground* tileset, TileSource& source) {
    const TextureRecord* texture = GR_Texture_GetEntry(tileset->texture);
    if (!texture || texture->width <= 0 || texture->height <= 0) return false;
    const float w = static_cast<float>(texture->width);
    const float h = static_cast<float>(texture->height);
    source.texture = texture->gpu;
    source.u0 = static_cast<float>(tileset->borderX) / w;
    // Each tile has a border on both sides, so the step is wider than the tile. With border 2,
    // tile width 16 and texture width 256, tile 0 starts at 2/256, tile 1 at 22/256, and each
    // spans 16/256.
    source.du = static_cast<float>(2 * tileset->borderX + tileset->tileWidth) / w;
    source.tu = static_cast<float>(tileset->tileWidth) / w;
    source.v0 = static_cast<float>(tileset->borderY) / h;
    source.dv = static_cast<float>(2 * tileset->borderY + tileset->tileHeight) / h;
    source.tv = static_cast<float>(tileset->tileHeight) / h;
    source.columns = tileset->columns > 0 ? tileset->columns : 1;
    return true;
}

void TileQuad_Write(TileVertex* out, const TileSource& source, uint32_t imageTile, uint32_t cell,
                    float x0, float y0, float width, float height, float z, uint32_t colour) {
    // Image tiles count along the rows from 0: with 8 columns, tile 19 is column 3, row 2.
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
    // The top-left corner now shows the image's bottom-left and the top-right its top-left. The
    // swaps must come first, as the turn works on the mirrored and flipped edges. Positions don't
    // change, so width and height are the size on screen even for a turned tile.
    if (cell & TILE_ROTATE) {
        uv[0][0] = uL, uv[0][1] = vB;
        uv[1][0] = uL, uv[1][1] = vT;
        uv[2][0] = uR, uv[2][1] = vB;
        uv[3][0] = uR, uv[3][1] = vT;
    }
    const float x1 = x0 + width;
    const float y1 = y0 + height;
    const TileVertex corners[4] = {{uv[0][0], uv[0][1], colour, x0, y0, z},
                                   {uv[1][0], uv[1][1], colour, x1, y0, z},
                                   {uv[2][0], uv[2][1], colour, x0, y1, z},
                                   {uv[3][0], uv[3][1], colour, x1, y1, z}};
    // The caller provides room for six vertices. Both triangles share the diagonal from top-right
    // to bottom-left and wind the same way.
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    out[3] = corners[2];
    out[4] = corners[1];
    out[5] = corners[3];
}
