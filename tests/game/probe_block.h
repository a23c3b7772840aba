// A 3 x 3 block of loaded tiles in a world room, for probe scenarios that need real tiles: found
// by scanning tile centres, cleared of walls and water, and of the collision family's instances.
#pragma once

#include <cstdint>

#include "game/link/game_value.h"

class VVObjectBase;

struct ProbeBlock {
    // The corner of the centre tile; tiles[1][1] is the centre.
    double left = 0;
    double top = 0;
    CValue tiles[3][3];

    CValue& At(int32_t column, int32_t row) { return tiles[column + 1][row + 1]; }
    // Every tile of the block becomes dry land without a wall.
    void Clear();
};

// The loader's tile record at a room position, or noone.
CValue ProbeBlock_TileAt(VVObjectBase* self, double x, double y);
// The first block whose nine tiles are loaded, scanning tile centres from tile (first, first)
// row by row; false when there is none yet.
bool ProbeBlock_Find(VVObjectBase* self, ProbeBlock* block, int32_t first);
// Destroys the collision family's instances within margin tiles around the block.
void ProbeBlock_ClearInstances(VVObjectBase* self, const ProbeBlock& block, int32_t margin);
