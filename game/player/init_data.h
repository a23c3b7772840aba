// The tables that scr_init_data fills, in the parts it fills them: the world's biome and wall
// tables, the item database with its registrars, and the tile-key and autotile tables.
#pragma once

class VVObjectBase;

// The five per-biome arrays and wall_tile_data.
void InitData_BiomeTables(VVObjectBase* self);

// Binds the item registrars on self and registers every item through them.
void InitData_Items(VVObjectBase* self);

// The tile keys that world files leave out, with their load defaults, and the autotile tables.
void InitData_TileTables(VVObjectBase* self);
