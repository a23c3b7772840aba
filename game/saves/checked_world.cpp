// A checked world made from a world file's parsed struct: the records' texts written again from
// their values.
#include "game/saves/checked_world.h"

#include "game/link/game_script.h"

GAME_VAR(seed)
GAME_VAR(time)
GAME_VAR(chunks)
GAME_VAR(defined)
GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(entity_object)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(object_is_ancestor)

namespace {

constexpr int32_t kObjStoneGolem = 113;

std::string Text(VVObjectBase* self, const CValue& value) {
    return Game_Call(self, f_json_stringify, value).Text();
}

bool HoldsBoss(VVObjectBase* self, const CValue& creatures) {
    for (int32_t k = 0; k < creatures.Length(); ++k) {
        const CValue object = Game_GetOf(creatures[k], v_entity_object);
        if (object == CValue(kObjStoneGolem) ||
            Game_Call(self, f_object_is_ancestor, object, kObjStoneGolem).Bool())
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<CCheckedWorld> CheckedWorld_FromValue(VVObjectBase* self, const CValue& world,
                                                      int32_t countX, int32_t countY) {
    auto checked = std::make_unique<CCheckedWorld>();
    checked->seed = Game_GetOf(world, v_seed).Real();
    checked->time = Game_GetOf(world, v_time).Real();
    checked->countX = countX;
    checked->countY = countY;
    checked->cells.resize(size_t(countX) * size_t(countY));
    const CValue grid = Game_GetOf(world, v_chunks);
    for (int32_t column = 0; column < countX; ++column)
        for (int32_t row = 0; row < countY; ++row) {
            const CValue record = grid[column][row];
            if (!Game_GetOf(record, v_defined).Bool()) continue;
            CCheckedCell& cell = checked->cells[size_t(column) * size_t(countY) + size_t(row)];
            cell.defined = true;
            cell.tiles = std::make_shared<const CPackedText>(
                Text(self, Game_GetOf(record, v_tile_data)), true);
            const CValue creatures = Game_GetOf(record, v_culled_entities);
            cell.creatures = std::make_shared<const std::string>(Text(self, creatures));
            cell.boss = HoldsBoss(self, creatures);
            const CValue items = Game_Call(self, f_struct_get, record, "dropped_items");
            cell.items = items.IsUndefined() ? "[]" : Text(self, items);
        }
    return checked;
}
