// scr_save_world: the file of the world the current room shows, with the seed, the day clock and
// one record per cell of the chunk loader's grid. The boss, which no chunk ever takes in, is
// recorded with the creatures of the chunk it stands in, so that it comes back with its arena;
// the items lying in the world go with the chunk they lie in.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "game/world/chunk_texts.h"
#include "runner/data/json/json_text.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(time)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)
GAME_VAR(WORLD_NUM)
GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(activated)
GAME_VAR(save_tile_object_data)
GAME_VAR(save_entites)
GAME_VAR(save_data)
GAME_VAR(get_chunk_coords)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(random_get_seed)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(show_debug_message)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")

namespace {

constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjStoneGolem = 113;

using Cell = std::pair<int32_t, int32_t>;
using CellRecords = std::map<Cell, std::vector<CValue>>;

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

// Appends the text of a list of records.
void AppendList(VVObjectBase*, std::string& out, const std::vector<CValue>* records) {
    out += '[';
    if (records)
        for (size_t k = 0; k < records->size(); ++k) {
            if (k > 0) out += ',';
            JsonText_Append(out, (*records)[k].Raw());
        }
    out += ']';
}

// Appends the chunk's creature records with the bosses of its cell added.
void AppendCreatures(VVObjectBase* self, std::string& out, const std::string& creatures,
                     const std::vector<CValue>* bosses) {
    if (!bosses) {
        out += creatures;
        return;
    }
    if (creatures.size() <= 2) {
        AppendList(self, out, bosses);
        return;
    }
    out.append(creatures, 0, creatures.size() - 1);
    out += ',';
    for (size_t k = 0; k < bosses->size(); ++k) {
        if (k > 0) out += ',';
        JsonText_Append(out, (*bosses)[k].Raw());
    }
    out += ']';
}

// Adds the record of the cell; a chunk in view is recorded anew, one out of view is written as
// the text kept when it left the view. The text of the tiles is shared, not copied.
void AddChunkRecord(VVObjectBase* self, SaveWriter_Pieces& pieces, const CValue& slot, int32_t i,
                    int32_t j, const std::vector<CValue>* bosses,
                    const std::vector<CValue>* items) {
    if (slot.IsUndefined()) {
        pieces.text += "{\"defined\":false}";
        return;
    }
    // Only a chunk out of view has kept texts.
    const CChunkText* kept = ChunkTexts_Find(i, j);
    CChunkText made;
    if (!kept) {
        const CValue chunk = Game_GetOf(slot, v_chunk);
        if (Game_GetOf(slot, v_activated).Bool()) {
            Game_CallMethodOf(self, chunk, v_save_tile_object_data);
            Game_CallMethodOf(self, chunk, v_save_entites, false);
            made = ChunkTexts_Of(self, chunk, false);
        } else {
            // An inactive chunk already holds what its deactivation recorded.
            ChunkTexts_Keep(self, i, j, chunk);
            kept = ChunkTexts_Find(i, j);
            if (!kept) made = ChunkTexts_Of(self, chunk, false);
        }
    }
    const CChunkText& texts = kept ? *kept : made;
    std::string& out = pieces.text;
    out += "{\"defined\":true,\"chunk_x\":";
    out += std::to_string(i);
    out += ",\"chunk_y\":";
    out += std::to_string(j);
    out += ",\"culled_entities\":";
    AppendCreatures(self, out, *texts.creatures, bosses);
    out += ",\"tile_data\":";
    pieces.shared.emplace_back(out.size(), texts.tiles);
    out += ",\"dropped_items\":";
    AppendList(self, out, items);
    out += '}';
}

} // namespace

bool SaveFile_WorldText(VVObjectBase* self, std::string& name, SaveWriter_Pieces& pieces) {
    // Only a world room has a grid. While a stored world is still being restored the grid holds
    // part of it, and the file holds all of it.
    if (!Game_Call(self, f_instance_exists, kObjChunkLoader).Bool() ||
        Game_GetGlobal(v_loading).Bool())
        return false;
    const CValue loader = kObjChunkLoader;
    const int32_t countX = Game_GetGlobal(v_chunk_count_x).Int();
    const int32_t countY = Game_GetGlobal(v_chunk_count_y).Int();
    const CValue grid = Game_GetOf(loader, v_chunks);
    const CellRecords bosses = ByCell(self, grid, kObjStoneGolem, [&](const CValue& boss) {
        return Game_CallMethodOf(self, boss, v_save_data);
    });
    const CellRecords items = ByCell(
        self, grid, kObjItem, [&](const CValue& item) { return DroppedItem_Record(self, item); });
    pieces = SaveWriter_Pieces();
    std::string& out = pieces.text;
    // About a hundred characters a cell besides the tiles, and at most one text of tiles.
    const size_t cells = size_t(std::max(countX, 0)) * size_t(std::max(countY, 0));
    out.reserve(cells * 100);
    pieces.shared.reserve(cells);
    out = "{\"chunks\":[";
    for (int32_t i = 0; i < countX; ++i) {
        out += i > 0 ? ",[" : "[";
        const CValue column = grid[i];
        for (int32_t j = 0; j < countY; ++j) {
            if (j > 0) out += ",";
            AddChunkRecord(self, pieces, column[j], i, j, Found(bosses, i, j), Found(items, i, j));
        }
        out += "]";
    }
    // The seed and the clock as the JSON writer writes numbers.
    const std::string clock =
        Game_Call(self, f_json_stringify,
                  Game_Call(self, f_new_struct, "seed", Game_Call(self, f_random_get_seed), "time",
                            Game_GetGlobal(v_time)))
            .Text();
    out += "],";
    out.append(clock, 1, std::string::npos);
    name = SaveFile_WorldName(self, Game_GetOf(loader, v_WORLD_NUM).Int());
    // A struct checked before this write would no longer be what the file holds.
    SaveFile_DropWorldOf(name);
    return true;
}

bool SaveFile_WriteWorld(VVObjectBase* self, const std::string& suffix) {
    std::string name;
    SaveWriter_Pieces pieces;
    if (!SaveFile_WorldText(self, name, pieces)) return true;
    std::string text;
    if (!SaveWriter_Join(pieces, text)) {
        Game_Call(self, f_show_debug_message, "Save file " + name + suffix + " not written");
        return false;
    }
    return SaveFile_Write(self, name + suffix, CValue(text));
}

GAME_SCRIPT(scr_save_world) {
    SaveFile_WriteWorld(call.self, "");
    return CValue();
}
