// The tile look-ups of one chunk and of the loader's grid, shared by their get_tile_at methods
// and by callers that probe many tiles without a method call for each.
#pragma once

#include "game/link/game_script.h"
#include "game/link/game_value.h"

// The tile record of the chunk (an instance id or object) under the world pixel, or noone when
// the point lies outside the chunk.
CValue Chunk_TileAt(const CValue& chunk, double x, double y);

// A chunk out of view about to be handed to a script holds its tile records again.
void Chunk_HandOver(const CValue& chunk);

// The tile dx, dy tiles from the tile of the chunk, or noone: a neighbour in another chunk is
// the loader's get_tile_at, handed over when `handed`, else only looked at.
CValue Chunk_NeighbourTile(VVObjectBase* self, const CValue& tile, double dx, double dy,
                           bool handed);

// The tile record under the world pixel in the loader's grid (the loader instance or its
// object), or noone outside the grid or its loaded chunks.
CValue ChunkLoader_TileAt(const CValue& loader, double x, double y);

// Tile look-ups of several points in one loader's grid while no game code runs between them:
// the grid's sizes are read once, and the last chunk's position and tiles are kept for the
// next point in the same cell.
class CTileProbe {
  public:
    explicit CTileProbe(const CValue& loader);
    // The chunk instance of the cell under the pixel, or noone outside the grid and in a cell no
    // chunk has reached.
    CValue ChunkAt(double x, double y);
    // The tile record under the pixel, or noone.
    CValue TileAt(double x, double y);

  private:
    // Selects the cell under the pixel; false outside the grid.
    bool Select(double x, double y);

    CGameTarget m_loader;
    double m_chunkPixelWidth;
    double m_countX;
    double m_countY;
    double m_tileWidth;
    double m_tileCount;
    double m_cellX = -1;
    double m_cellY = -1;
    CValue m_chunk;
    bool m_hasChunk = false;
    bool m_tilesRead = false;
    CValue m_tiles;
    double m_chunkX = 0;
    double m_chunkY = 0;
};
