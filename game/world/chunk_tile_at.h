// The tile look-up of one chunk, shared by the chunk's own get_tile_at and the loader's, which
// reaches it without a method call for every tile.
#pragma once

#include "game/link/game_value.h"

// The tile record of the chunk (an instance id or object) under the world pixel, or noone when
// the point lies outside the chunk.
CValue Chunk_TileAt(const CValue& chunk, double x, double y);
