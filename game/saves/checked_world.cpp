// A checked world made from a world file's parsed struct: the records' texts written again from
// their values.
#include "game/saves/checked_world.h"

#include "game/link/game_script.h"

// Turns the parsed struct of a world file into a CCheckedWorld that holds plain texts and numbers
// instead of script values. CheckedWorld_FromValue copies the seed and time, then walks the chunk
// grid and fills one cell for each defined record. The tiles, creatures and items are written back
// to JSON by Text, while HoldsBoss and Ladders look through the same values for what the cell must
// state outright.
GAME_VAR(seed)
GAME_VAR(time)
GAME_VAR(chunks)
GAME_VAR(defined)
GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(entity_object)
GAME_VAR(object)
GAME_VAR(object_data)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(chunk_tile_width)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(object_is_ancestor)

namespace {

constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kObjLadder = 90;

std::string Text(VVObjectBase* self, const CValue& value) {
    return Game_Call(self, f_json_stringify, value).Text();
}

bool HoldsBoss(VVObjectBase* self, const CValue& creatures) {
    for (int32_t k = 0; k < creatures.Length(); ++k) {
        const CValue object = Game_GetOf(creatures[k], v_entity_object);
        // The equality test covers the golem itself, the ancestor call its descendants.
        if (object == CValue(kObjStoneGolem) ||
            Game_Call(self, f_object_is_ancestor, object, kObjStoneGolem).Bool())
            return true;
    }
    return false;
}

// The centres of the tiles whose saved world object is a ladder.
std::vector<std::pair<double, double>> Ladders(const CValue& tiles) {
    std::vector<std::pair<double, double>> ladders;
    // Half a tile's width moves a tile's saved position to its centre on both axes: with a width
    // of 16, a pixel_x of 32 becomes 40.
    const double half = Game_GetGlobal(v_chunk_tile_width).Real() / 2;
    for (int32_t a = 0; a < tiles.Length(); ++a)
        for (int32_t b = 0; b < tiles[a].Length(); ++b) {
            const CValue tile = tiles[a][b];
            const CValue data = Game_GetOf(tile, v_object_data);
            // The kind is tested first, so "object" is read only from tiles whose data is a
            // struct.
            if (data.Kind() == VALUE_OBJECT && Game_GetOf(data, v_object) == CValue(kObjLadder))
                ladders.emplace_back(Game_GetOf(tile, v_pixel_x).Real() + half,
                                     Game_GetOf(tile, v_pixel_y).Real() + half);
        }
    return ladders;
}

} // namespace

std::unique_ptr<CCheckedWorld> CheckedWorld_FromValue(VVObjectBase* self, const CValue& world,
                                                      int32_t countX, int32_t countY) {
    auto checked = std::make_unique<CCheckedWorld>();
    checked->seed = Game_GetOf(world, v_seed).Real();
    checked->time = Game_GetOf(world, v_time).Real();
    checked->countX = countX;
    checked->countY = countY;
    // Each cell starts undefined, and the loop below fills only those with a record.
    checked->cells.resize(size_t(countX) * size_t(countY));
    const CValue grid = Game_GetOf(world, v_chunks);
    for (int32_t column = 0; column < countX; ++column)
        for (int32_t row = 0; row < countY; ++row) {
            const CValue record = grid[column][row];
            // An undefined record leaves its cell at the defaults, with null text pointers, so
            // "defined" has to be looked at before them.
            if (!Game_GetOf(record, v_defined).Bool()) continue;
            // With countY 10, column 2 and row 3 land at index 23.
            CCheckedCell& cell = checked->cells[size_t(column) * size_t(countY) + size_t(row)];
            cell.defined = true;
            const CValue tiles = Game_GetOf(record, v_tile_data);
            cell.tiles = std::make_shared<const CPackedText>(Text(self, tiles), true);
            cell.ladders = Ladders(tiles);
            const CValue creatures = Game_GetOf(record, v_culled_entities);
            cell.creatures = std::make_shared<const std::string>(Text(self, creatures));
            cell.boss = HoldsBoss(self, creatures);
            // Records may lack this member, so it is fetched by name and an undefined result
            // becomes the text of an empty array.
            const CValue items = Game_Call(self, f_struct_get, record, "dropped_items");
            cell.items = items.IsUndefined() ? "[]" : Text(self, items);
        }
    return checked;
}
