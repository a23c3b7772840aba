// scr_save_world: the file of the world the current room shows, with the seed, the day clock and
// one record per cell of the chunk loader's grid. The boss, which no chunk ever takes in, is
// recorded with the creatures of the chunk it stands in, so that it comes back with its arena;
// the items lying in the world go with the chunk they lie in.
#include <map>
#include <utility>
#include <vector>

#include "game/foundation/save_files.h"
#include "game/link/game_script.h"
#include "game/player/dropped_item.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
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
GAME_VAR(save_data)
GAME_VAR(get_chunk_coords)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(random_get_seed)
GAME_FUNCTION(variable_clone)
GAME_FUNCTION(struct_remove)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjStoneGolem = 113;

using Cell = std::pair<int32_t, int32_t>;
using CellRecords = std::map<Cell, std::vector<CValue>>;

CValue Array(VVObjectBase* self, std::vector<CValue>& items) {
    return Game_CallArgs(self, f_new_array, int32_t(items.size()), items.data());
}

// The grid cell of a position, or (-1, -1) outside the grid or in a cell without a chunk.
Cell CellAt(VVObjectBase* self, const CValue& grid, const CValue& x, const CValue& y) {
    const CValue coords = Game_CallMethodOf(self, kObjChunkLoader, v_get_chunk_coords, x, y);
    const int32_t i = coords[0].Int(), j = coords[1].Int();
    if (i < 0 || j < 0 || i >= grid.Length() || j >= grid[i].Length() || grid[i][j].IsUndefined())
        return {-1, -1};
    return {i, j};
}

// The record of each instance of the object by the cell it stands in; one off the made chunks
// goes with the player's.
template <class F>
CellRecords ByCell(VVObjectBase* self, const CValue& grid, int32_t object, F record) {
    CellRecords records;
    const int32_t count = Game_Call(self, f_instance_number, object).Int();
    for (int32_t k = 0; k < count; ++k) {
        const CValue instance = Game_Call(self, f_instance_find, object, k);
        Cell cell = CellAt(self, grid, Game_GetOf(instance, v_x), Game_GetOf(instance, v_y));
        if (cell.first < 0)
            cell = CellAt(self, grid, Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y));
        if (cell.first >= 0) records[cell].push_back(record(instance));
    }
    return records;
}

const std::vector<CValue>* Found(const CellRecords& records, int32_t i, int32_t j) {
    const auto found = records.find({i, j});
    return found == records.end() ? nullptr : &found->second;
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

// The chunk's creature records, with the bosses of its cell added to a copy.
CValue Creatures(VVObjectBase* self, const CValue& chunk, const std::vector<CValue>* bosses) {
    const CValue culled = Game_GetOf(chunk, v_culled_entities);
    if (!bosses) return culled;
    std::vector<CValue> all;
    for (int32_t k = 0; k < culled.Length(); ++k)
        all.push_back(culled[k]);
    all.insert(all.end(), bosses->begin(), bosses->end());
    return Array(self, all);
}

CValue Items(VVObjectBase* self, const std::vector<CValue>* items) {
    std::vector<CValue> records;
    if (items) records = *items;
    return Array(self, records);
}

CValue ChunkRecord(VVObjectBase* self, const CValue& slot, int32_t i, int32_t j, int32_t tiles,
                   const CValue& exclusions, const std::vector<CValue>* bosses,
                   const std::vector<CValue>* items) {
    if (slot.IsUndefined()) return Game_Call(self, f_new_struct, "defined", false);
    const CValue chunk = Game_GetOf(slot, v_chunk);
    // An inactive chunk already holds what its deactivation recorded.
    if (Game_GetOf(slot, v_activated).Bool()) {
        Game_CallMethodOf(self, chunk, v_save_tile_object_data);
        Game_CallMethodOf(self, chunk, v_save_entites, false);
    }
    return Game_Call(self, f_new_struct, "defined", true, "chunk_x", i, "chunk_y", j,
                     "culled_entities", Creatures(self, chunk, bosses), "tile_data",
                     SavedTiles(self, Game_GetOf(chunk, v_tile_data), tiles, exclusions),
                     "dropped_items", Items(self, items));
}

} // namespace

bool SaveFile_WriteWorld(VVObjectBase* self, const std::string& suffix) {
    // Only a world room has a grid. While a stored world is still being restored the grid holds
    // part of it, and the file holds all of it.
    if (!Game_Call(self, f_instance_exists, kObjChunkLoader).Bool() ||
        Game_GetGlobal(v_loading).Bool())
        return true;
    const CValue loader = kObjChunkLoader;
    const int32_t countX = Game_GetGlobal(v_chunk_count_x).Int();
    const int32_t countY = Game_GetGlobal(v_chunk_count_y).Int();
    const int32_t tiles = Game_GetGlobal(v_chunk_tile_count).Int();
    const CValue exclusions = Game_GetGlobal(v_tile_data_save_exclusions);
    const CValue grid = Game_GetOf(loader, v_chunks);
    const CellRecords bosses = ByCell(self, grid, kObjStoneGolem, [&](const CValue& boss) {
        return Game_CallMethodOf(self, boss, v_save_data);
    });
    const CellRecords items = ByCell(
        self, grid, kObjItem, [&](const CValue& item) { return DroppedItem_Record(self, item); });
    std::vector<CValue> columns;
    for (int32_t i = 0; i < countX; ++i) {
        std::vector<CValue> column;
        for (int32_t j = 0; j < countY; ++j)
            column.push_back(ChunkRecord(self, grid[i][j], i, j, tiles, exclusions,
                                         Found(bosses, i, j), Found(items, i, j)));
        columns.push_back(Array(self, column));
    }
    const CValue world =
        Game_Call(self, f_new_struct, "chunks", Array(self, columns), "seed",
                  Game_Call(self, f_random_get_seed), "time", Game_GetGlobal(v_time));
    const std::string name = SaveFile_WorldName(self, Game_GetOf(loader, v_WORLD_NUM).Int());
    // A struct checked before this write would no longer be what the file holds.
    SaveFile_DropWorldOf(name);
    return SaveFile_Write(self, name + suffix, Game_Call(self, f_json_stringify, world));
}

GAME_SCRIPT(scr_save_world) {
    SaveFile_WriteWorld(call.self, "");
    return CValue();
}
