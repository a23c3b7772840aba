// scr_save_world: the file of the world the current room shows, with the seed, the day clock and
// one record per cell of the chunk loader's grid.
#include <vector>

#include "game/foundation/save_files.h"
#include "game/link/game_script.h"

GAME_VAR(SAVE_SLOT)
GAME_VAR(loading)
GAME_VAR(time)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)
GAME_VAR(chunk_tile_count)
GAME_VAR(tile_data_save_exclusions)
GAME_VAR(WORLD_NUM)
GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(activated)
GAME_VAR(culled_entities)
GAME_VAR(tile_data)
GAME_VAR(save_tile_object_data)
GAME_VAR(save_entites)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(string)
GAME_FUNCTION(random_get_seed)
GAME_FUNCTION(variable_clone)
GAME_FUNCTION(struct_remove)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjChunkLoader = 14;

CValue Array(VVObjectBase* self, std::vector<CValue>& items) {
    return Game_CallArgs(self, f_new_array, int32_t(items.size()), items.data());
}

// Copies of the chunk's tiles without the keys a restore sets from its defaults.
CValue SavedTiles(VVObjectBase* self, const CValue& tileData, int32_t count,
                  const CValue& exclusions) {
    std::vector<CValue> columns;
    for (int32_t a = 0; a < count; ++a) {
        std::vector<CValue> column;
        for (int32_t b = 0; b < count; ++b) {
            const CValue copy = Game_Call(self, f_variable_clone, tileData[a][b]);
            for (int32_t k = 0; k < exclusions.Length(); ++k)
                Game_Call(self, f_struct_remove, copy, exclusions[k]);
            column.push_back(copy);
        }
        columns.push_back(Array(self, column));
    }
    return Array(self, columns);
}

CValue ChunkRecord(VVObjectBase* self, const CValue& slot, int32_t i, int32_t j, int32_t tiles,
                   const CValue& exclusions) {
    if (slot.IsUndefined()) return Game_Call(self, f_new_struct, "defined", false);
    const CValue chunk = Game_GetOf(slot, v_chunk);
    // An inactive chunk already holds what its deactivation recorded.
    if (Game_GetOf(slot, v_activated).Bool()) {
        Game_CallMethodOf(self, chunk, v_save_tile_object_data);
        Game_CallMethodOf(self, chunk, v_save_entites, false);
    }
    return Game_Call(self, f_new_struct, "defined", true, "chunk_x", i, "chunk_y", j,
                     "culled_entities", Game_GetOf(chunk, v_culled_entities), "tile_data",
                     SavedTiles(self, Game_GetOf(chunk, v_tile_data), tiles, exclusions));
}

} // namespace

GAME_SCRIPT(scr_save_world) {
    VVObjectBase* self = call.self;
    // Only a world room has a grid. While a stored world is still being restored the grid holds
    // part of it, and the file holds all of it.
    if (!Game_Call(self, f_instance_exists, kObjChunkLoader).Bool() ||
        Game_GetGlobal(v_loading).Bool())
        return CValue();
    const CValue loader = kObjChunkLoader;
    const std::string name =
        "world" + Game_Call(self, f_string, Game_GetOf(loader, v_WORLD_NUM)).Text() + "_" +
        Game_Call(self, f_string, Game_GetGlobal(v_SAVE_SLOT)).Text() + ".json";
    const int32_t countX = Game_GetGlobal(v_chunk_count_x).Int();
    const int32_t countY = Game_GetGlobal(v_chunk_count_y).Int();
    const int32_t tiles = Game_GetGlobal(v_chunk_tile_count).Int();
    const CValue exclusions = Game_GetGlobal(v_tile_data_save_exclusions);
    const CValue grid = Game_GetOf(loader, v_chunks);
    std::vector<CValue> columns;
    for (int32_t i = 0; i < countX; ++i) {
        std::vector<CValue> column;
        for (int32_t j = 0; j < countY; ++j)
            column.push_back(ChunkRecord(self, grid[i][j], i, j, tiles, exclusions));
        columns.push_back(Array(self, column));
    }
    const CValue world =
        Game_Call(self, f_new_struct, "chunks", Array(self, columns), "seed",
                  Game_Call(self, f_random_get_seed), "time", Game_GetGlobal(v_time));
    SaveFile_Write(self, name, Game_Call(self, f_json_stringify, world));
    return CValue();
}
