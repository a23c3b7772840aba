// The texture rectangles of a tileset's tiles and the quads that show them, shared by the
// tilemap and single-tile drawers.
#pragma once

#include <cstdint>

class CBackground;
struct GPUTexture;

// Where a tileset's tiles lie in the texture it is drawn from.
struct TileSource {
    GPUTexture* texture = nullptr;
    float u0 = 0, du = 0, tu = 0; // first column, column step, tile width (texture units)
    float v0 = 0, dv = 0, tv = 0;
    int32_t columns = 1;
};

// The source of a tileset whose image is a texture or an untrimmed page entry; false when its
// image draws nothing this way.
bool TileSource_Get(const CBackground* tileset, TileSource& source);

struct TileVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// Whether the tileset's image is a trimmed page entry (drawn part by part).
bool TileSource_IsTrimmed(const CBackground* tileset);
// The image tile shown for a tileset's entry (tile x frames per tile + frame); 0 outside.
uint32_t TileSource_Tile(const CBackground* tileset, int64_t entry);

// Writes the six vertices of one tile quad (two triangles) for an image tile and the cell's
// mirror, flip and rotate bits.
void TileQuad_Write(TileVertex* out, const TileSource& source, uint32_t imageTile, uint32_t cell,
                    float x0, float y0, float width, float height, float z, uint32_t colour);
