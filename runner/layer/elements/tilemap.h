// Tilemaps: the cell format, the global tile mask and the operations on a tilemap's cells.
#pragma once

#include <cstdint>

struct CLayerTilemapElement;

constexpr uint32_t TILE_INDEX_MASK = 0x0007FFFF;
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;

// ANDed with every cell and element mask where tiles are drawn or collide.
extern uint32_t g_TileGlobalMask;

// Replaces cells that still lie encoded in the data file by an owned, decoded array.
void Tilemap_DecodeCells(CLayerTilemapElement* tilemap);
// Copies count cells into the destination, decoded when they still lie encoded in the data file;
// nothing for a tilemap without cells.
void Tilemap_CopyCells(const CLayerTilemapElement* tilemap, uint32_t* destination, int64_t count);
// New dimensions (each at least 1); the top-left overlap keeps its cells, new cells are empty.
void Tilemap_Resize(CLayerTilemapElement* tilemap, int32_t width, int32_t height);
// The tileset frame a tilemap shows: the whole part of its animation time, wrapped into the
// tileset's frames (a restored or far time included); 0 without frames.
int32_t Tilemap_Frame(const CLayerTilemapElement* tilemap, int32_t framesPerTile);
