// The kept texts of the chunks out of view, one entry per cell of the loader's grid.
#include "game/world/chunk_texts.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/link/game_script.h"
#include "runner/data/json/json_text.h"

GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(activated)
GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(chunk_tile_count)
GAME_VAR(tile_data_save_exclusions)
GAME_VAR(default_tile_load_data)
GAME_FUNCTION(variable_struct_get)
GAME_FUNCTION(variable_struct_set)
GAME_FUNCTION(ds_map_find_value)
GAME_FUNCTION(json_parse)

namespace {

constexpr int32_t kNoone = -4;
// Chunks out of view that keep the records made again for a look.
constexpr size_t kLookedInto = 32;

// A key the text leaves out whose value in a tile is not the restore's default.
struct CExcluded {
    int32_t tile;
    int32_t key;
    double value;
};

struct CCell {
    CChunkText text;
    // The chunk dropped its tile records, which the text holds with `excluded`.
    bool stowed = false;
    // The chunk was restored from the file and has never held its creature records either.
    bool restored = false;
    std::vector<CExcluded> excluded;
};

VVObjectBase* g_loader = nullptr;
int32_t g_countY = 0;
std::vector<CCell> g_cells;
std::deque<std::pair<int32_t, int32_t>> g_lookedInto;

int32_t TileCount() {
    return Game_GetGlobal(v_chunk_tile_count).Int();
}

bool IsNumber(const CValue& value) {
    const uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// The left-out values of the tiles that differ from the defaults; anything but a number (an
// object's id, gone with its object) takes the default.
std::vector<CExcluded> Excluded(VVObjectBase* self, const CValue& tileData) {
    const int32_t count = TileCount();
    const CValue keys = Game_GetGlobal(v_tile_data_save_exclusions);
    const CValue defaults = Game_GetGlobal(v_default_tile_load_data);
    std::vector<CExcluded> excluded;
    for (int32_t k = 0; k < keys.Length(); ++k) {
        const CValue fallback = Game_Call(self, f_ds_map_find_value, defaults, keys[k]);
        for (int32_t a = 0; a < count; ++a)
            for (int32_t b = 0; b < count; ++b) {
                const CValue value =
                    Game_Call(self, f_variable_struct_get, tileData[a][b], keys[k]);
                if (IsNumber(value) && value != fallback)
                    excluded.push_back({a * count + b, k, value.Real()});
            }
    }
    return excluded;
}

// The text is written in one buffer kept from text to text, then copied at its own size.
std::string& Scratch() {
    static std::string scratch;
    scratch.clear();
    return scratch;
}

std::shared_ptr<const std::string> Text(VVObjectBase*, const CValue& value) {
    std::string& text = Scratch();
    JsonText_Append(text, value.Raw());
    return std::make_shared<const std::string>(text);
}

// The text of the chunk's tiles without the keys a restore sets from its defaults, packed when
// it is kept out of view.
std::shared_ptr<const CPackedText> TilesText(VVObjectBase*, const CValue& tileData, bool pack) {
    const CValue exclusions = Game_GetGlobal(v_tile_data_save_exclusions);
    std::vector<std::string> leftOut;
    for (int32_t k = 0; k < exclusions.Length(); ++k)
        leftOut.push_back(exclusions[k].Text());
    std::string& text = Scratch();
    JsonText_AppendGrid(text, tileData.Raw(), leftOut);
    return std::make_shared<const CPackedText>(text, pack);
}

CCell* Entry(int32_t column, int32_t row) {
    const size_t at = size_t(column) * size_t(g_countY) + size_t(row);
    if (column < 0 || row < 0 || row >= g_countY || at >= g_cells.size()) return nullptr;
    return &g_cells[at];
}

// The chunk's tile records made again from the cell's text, as a restore makes them, and for a
// chunk restored from the file its creature records too.
void Unstow(CCell& cell, const CValue& chunk) {
    VVObjectBase* self = g_loader;
    if (cell.restored)
        Game_SetOf(chunk, v_culled_entities, Game_Call(self, f_json_parse, *cell.text.creatures));
    const CValue tiles = Game_Call(self, f_json_parse, cell.text.tiles->Text());
    ChunkTexts_SetDefaults(self, tiles);
    const CValue keys = Game_GetGlobal(v_tile_data_save_exclusions);
    const int32_t count = TileCount();
    for (const CExcluded& e : cell.excluded)
        Game_Call(self, f_variable_struct_set, tiles[e.tile / count][e.tile % count], keys[e.key],
                  e.value);
    for (int32_t a = 0; a < count; ++a)
        for (int32_t b = 0; b < count; ++b)
            Game_SetOf(tiles[a][b], v_chunk, chunk);
    Game_SetOf(chunk, v_tile_data, tiles);
    cell.stowed = false;
}

void Drop(CCell& cell, const CValue& chunk) {
    Game_SetOf(chunk, v_tile_data, kNoone);
    cell.stowed = true;
}

// The chunk of the cell, or noone.
CValue ChunkOf(int32_t column, int32_t row) {
    const CValue slot = Game_Get(g_loader, v_chunks)[column][row];
    return slot.IsUndefined() ? CValue(kNoone) : Game_GetOf(slot, v_chunk);
}

// The oldest chunk looked into drops its records again, unless it has changed hands since.
void DropOldestLook() {
    const auto [column, row] = g_lookedInto.front();
    g_lookedInto.pop_front();
    CCell* cell = Entry(column, row);
    if (!cell || cell->stowed || !cell->text.tiles) return;
    const CValue slot = Game_Get(g_loader, v_chunks)[column][row];
    if (slot.IsUndefined() || Game_GetOf(slot, v_activated).Bool()) return;
    Drop(*cell, Game_GetOf(slot, v_chunk));
}

} // namespace

void ChunkTexts_SetDefaults(VVObjectBase* self, const CValue& tiles) {
    const CValue keys = Game_GetGlobal(v_tile_data_save_exclusions);
    const CValue defaults = Game_GetGlobal(v_default_tile_load_data);
    const int32_t count = TileCount();
    for (int32_t k = 0; k < keys.Length(); ++k) {
        const CValue fallback = Game_Call(self, f_ds_map_find_value, defaults, keys[k]);
        for (int32_t a = 0; a < count; ++a)
            for (int32_t b = 0; b < count; ++b)
                Game_Call(self, f_variable_struct_set, tiles[a][b], keys[k], fallback);
    }
}

void ChunkTexts_Reset(VVObjectBase* loader, int32_t countX, int32_t countY) {
    g_loader = loader;
    g_countY = countY;
    g_cells.clear();
    g_cells.resize(size_t(countX > 0 ? countX : 0) * size_t(countY > 0 ? countY : 0));
    g_lookedInto.clear();
}

CChunkText ChunkTexts_Of(VVObjectBase* self, const CValue& chunk, bool pack) {
    return {Text(self, Game_GetOf(chunk, v_culled_entities)),
            TilesText(self, Game_GetOf(chunk, v_tile_data), pack)};
}

void ChunkTexts_Keep(VVObjectBase* self, int32_t column, int32_t row, const CValue& chunk) {
    if (CCell* cell = Entry(column, row)) cell->text = ChunkTexts_Of(self, chunk, true);
}

void ChunkTexts_Stow(VVObjectBase* self, int32_t column, int32_t row, const CValue& chunk) {
    CCell* cell = Entry(column, row);
    if (!cell || !g_loader) return;
    cell->text = ChunkTexts_Of(self, chunk, true);
    cell->excluded = Excluded(self, Game_GetOf(chunk, v_tile_data));
    Drop(*cell, chunk);
}

CValue ChunkTexts_PeekTiles(const CValue& chunk, int32_t column, int32_t row) {
    CCell* cell = Entry(column, row);
    if (cell && cell->stowed) {
        Unstow(*cell, chunk);
        g_lookedInto.emplace_back(column, row);
        if (g_lookedInto.size() > kLookedInto) DropOldestLook();
    }
    return Game_GetOf(chunk, v_tile_data);
}

void ChunkTexts_StowRestored(int32_t column, int32_t row, CChunkText texts, const CValue& chunk) {
    CCell* cell = Entry(column, row);
    if (!cell || !g_loader) return;
    cell->text = std::move(texts);
    cell->restored = true;
    // The file's records hold every left-out key at its default.
    cell->excluded.clear();
    Drop(*cell, chunk);
}

void ChunkTexts_Forget(int32_t column, int32_t row) {
    CCell* cell = Entry(column, row);
    if (!cell) return;
    if (cell->stowed) Unstow(*cell, ChunkOf(column, row));
    g_lookedInto.erase(
        std::remove(g_lookedInto.begin(), g_lookedInto.end(), std::make_pair(column, row)),
        g_lookedInto.end());
    *cell = CCell();
}

const CChunkText* ChunkTexts_Find(int32_t column, int32_t row) {
    const CCell* cell = Entry(column, row);
    return cell && cell->text.tiles ? &cell->text : nullptr;
}
