// The tile look-ups of one chunk and of the loader's grid, shared by their get_tile_at methods
// and by callers that probe many tiles without a method call for each.
#pragma once

#include "game/link/game_value.h"

// The tile record of the chunk (an instance id or object) under the world pixel, or noone when
// the point lies outside the chunk.
CValue Chunk_TileAt(const CValue& chunk, double x, double y);

// The tile record under the world pixel in the loader's grid (the loader instance or its
// object), or noone outside the grid or its loaded chunks.
CValue ChunkLoader_TileAt(const CValue& loader, double x, double y);
