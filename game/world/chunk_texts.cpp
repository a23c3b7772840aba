// The kept texts of the chunks out of view, one entry per cell of the loader's grid.
#include "game/world/chunk_texts.h"

#include <vector>

#include "game/link/game_script.h"

GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(chunk_tile_count)
GAME_VAR(tile_data_save_exclusions)
GAME_FUNCTION(variable_clone)
GAME_FUNCTION(struct_remove)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

int32_t g_countY = 0;
std::vector<CChunkText> g_texts;

CValue Array(VVObjectBase* self, std::vector<CValue>& items) {
    return Game_CallArgs(self, f_new_array, int32_t(items.size()), items.data());
}

// Copies of the chunk's tiles without the keys a restore sets from its defaults.
CValue SavedTiles(VVObjectBase* self, const CValue& tileData) {
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    const CValue exclusions = Game_GetGlobal(v_tile_data_save_exclusions);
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

std::shared_ptr<const std::string> Text(VVObjectBase* self, const CValue& value) {
    return std::make_shared<const std::string>(Game_Call(self, f_json_stringify, value).Text());
}

CChunkText* Entry(int32_t column, int32_t row) {
    const size_t at = size_t(column) * size_t(g_countY) + size_t(row);
    if (column < 0 || row < 0 || row >= g_countY || at >= g_texts.size()) return nullptr;
    return &g_texts[at];
}

} // namespace

void ChunkTexts_Reset(int32_t countX, int32_t countY) {
    g_countY = countY;
    g_texts.assign(size_t(countX > 0 ? countX : 0) * size_t(countY > 0 ? countY : 0), {});
}

CChunkText ChunkTexts_Of(VVObjectBase* self, const CValue& chunk) {
    return {Text(self, Game_GetOf(chunk, v_culled_entities)),
            Text(self, SavedTiles(self, Game_GetOf(chunk, v_tile_data)))};
}

void ChunkTexts_Keep(VVObjectBase* self, int32_t column, int32_t row, const CValue& chunk) {
    if (CChunkText* entry = Entry(column, row)) *entry = ChunkTexts_Of(self, chunk);
}

void ChunkTexts_KeepRestored(VVObjectBase* self, int32_t column, int32_t row, std::string tiles,
                             const CValue& chunk) {
    if (CChunkText* entry = Entry(column, row))
        *entry = {Text(self, Game_GetOf(chunk, v_culled_entities)),
                  std::make_shared<const std::string>(std::move(tiles))};
}

void ChunkTexts_Forget(int32_t column, int32_t row) {
    if (CChunkText* entry = Entry(column, row)) *entry = {};
}

const CChunkText* ChunkTexts_Find(int32_t column, int32_t row) {
    const CChunkText* entry = Entry(column, row);
    return entry && entry->tiles ? entry : nullptr;
}
