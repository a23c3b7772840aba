// A tilemap's cell array: decoding it out of the data file and resizing it; the frame it shows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/double_saturate.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/loader/loader_state.h"

// A tilemap's cells are one row-major array that starts as run-length encoded bytes inside the
// data file and becomes an allocated block of plain values once decoded. Which form it has is told
// by where the pointer lies, not by a flag. Resizing decodes first and then works on plain cells,
// while copying out accepts either form and leaves the tilemap unchanged. The frame lookup stands
// apart and does not touch the cells.
uint32_t g_TileGlobalMask = TILEMAP_MASK_DEFAULT;

void Tilemap_DecodeCells(CLayerTilemapElement* tilemap) {
    // Cells outside the data file are already plain, so a second call does nothing.
    if (!tilemap->cells || !Wad_Contains(tilemap->cells)) return;
    const int64_t count = int64_t{tilemap->width} * tilemap->height;
    auto* cells = static_cast<uint32_t*>(MM_ALLOC(size_t(count) * 4, true));
    TilemapData_DecodeRLE(reinterpret_cast<const uint8_t*>(tilemap->cells), cells, int32_t(count));
    tilemap->cells = cells;
}

void Tilemap_CopyCells(const CLayerTilemapElement* tilemap, uint32_t* destination, int64_t count) {
    if (!tilemap->cells || count <= 0) return;
    if (Wad_Contains(tilemap->cells))
        TilemapData_DecodeRLE(reinterpret_cast<const uint8_t*>(tilemap->cells), destination,
                              int32_t(count));
    else
        std::memcpy(destination, tilemap->cells, size_t(count) * 4);
}

void Tilemap_Resize(CLayerTilemapElement* tilemap, int32_t width, int32_t height) {
    if (width == tilemap->width && height == tilemap->height) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Needed before the copy: rows can be indexed only in plain cells, and MM_FREE below must get
    // an allocated block, not a pointer into the data file.
    Tilemap_DecodeCells(tilemap);
    auto* cells = static_cast<uint32_t*>(MM_ALLOC(size_t(int64_t{width} * height) * 4, true));
    if (tilemap->cells) {
        const int32_t rows = std::min(height, tilemap->height);
        const int32_t columns = std::min(width, tilemap->width);
        // The width is the row stride, so rows are copied singly: growing from 3 to 5 columns
        // moves row 1 from index 3 to index 5.
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(cells + int64_t{r} * width, tilemap->cells + int64_t{r} * tilemap->width,
                        size_t(std::max(columns, 0)) * 4);
        MM_FREE(tilemap->cells);
    }
    tilemap->cells = cells;
    tilemap->width = width;
    tilemap->height = height;
}

int32_t Tilemap_Frame(const CLayerTilemapElement* tilemap, int32_t framesPerTile) {
    if (framesPerTile <= 0) return 0;
    // The remainder keeps the dividend's sign: with 4 frames, 9.7 gives 1, while -1.5 truncates to
    // -1 and wraps to 3.
    const int64_t frame = Double_SaturateInt64(std::trunc(tilemap->frame)) % framesPerTile;
    return int32_t(frame < 0 ? frame + framesPerTile : frame);
}
