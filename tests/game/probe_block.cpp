// Finding and clearing a block of real tiles for the probe scenarios.
#include "tests/game/probe_block.h"

#include "game/link/game_script.h"

// Works on tile records fetched through the chunk loader's get_tile_at. ProbeBlock_Find has to
// succeed first, since it fills in the corner and the nine records. Clear then edits those
// records, while ProbeBlock_ClearInstances needs just the corner and removes instances without
// touching the tiles.
GAME_VAR(get_tile_at)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_destroy)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(collision_rectangle_list)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjFamily = 98;

} // namespace

void ProbeBlock::Clear() {
    for (auto& column : tiles)
        for (CValue& tile : column) {
            Game_SetOf(tile, v_wall_tile, kNoone);
            Game_SetOf(tile, v_water, false);
        }
}

CValue ProbeBlock_TileAt(VVObjectBase* self, double x, double y) {
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, x, y);
}

bool ProbeBlock_Find(VVObjectBase* self, ProbeBlock* block, int32_t first) {
    // A first of 1 keeps the neighbours at positive positions: column 1 probes x 96, and its left
    // neighbour lies at 32.
    for (int32_t row = first; row < 24; ++row) {
        for (int32_t column = first; column < 40; ++column) {
            const CValue centre = ProbeBlock_TileAt(self, column * kTile + 32, row * kTile + 32);
            if (centre == CValue(kNoone)) continue;
            block->left = Game_GetOf(centre, v_pixel_x).Real();
            block->top = Game_GetOf(centre, v_pixel_y).Real();
            bool loaded = true;
            for (int32_t i = -1; i <= 1 && loaded; ++i)
                for (int32_t j = -1; j <= 1 && loaded; ++j) {
                    // The block is written while it is tested, so after a false return it may hold
                    // part of a rejected candidate.
                    block->At(i, j) = ProbeBlock_TileAt(self, block->left + i * kTile + 32,
                                                        block->top + j * kTile + 32);
                    loaded = block->At(i, j) != CValue(kNoone);
                }
            if (loaded) return true;
        }
    }
    return false;
}

void ProbeBlock_ClearInstances(VVObjectBase* self, const ProbeBlock& block, int32_t margin) {
    const CValue list = Game_Call(self, f_ds_list_create);
    // The margin counts from the centre tile: with left 640, margin 1 spans x 576 to 768, the
    // block's three columns. The true flag leaves out the calling instance.
    Game_Call(self, f_collision_rectangle_list, block.left - margin * kTile,
              block.top - margin * kTile, block.left + (margin + 1) * kTile,
              block.top + (margin + 1) * kTile, kObjFamily, false, true, list, false);
    const int32_t n = Game_Call(self, f_ds_list_size, list).Int();
    for (int32_t i = 0; i < n; ++i)
        Game_Call(self, f_instance_destroy, Game_Call(self, f_ds_list_find_value, list, i));
    // A ds_list is not garbage collected, so it is freed by hand.
    Game_Call(self, f_ds_list_destroy, list);
}
