// obj_container, a world object with its own grid of item stacks that generation fills with
// random loot, that spills when broken and whose save struct carries the grid; obj_chest, the
// placeable chest.
#include "game/link/game_script.h"
#include "game/player/inventory.h"
#include "game/player/item_stack_check.h"
#include "game/world_objects/world_object_drops.h"

GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(INV_COLUMNS)
GAME_VAR(INV_ROWS)
GAME_VAR(ACTIVATABLE)
GAME_VAR(ACTIVATE_TEXT)
GAME_VAR(COLLIDEABLE)
GAME_VAR(MAX_LIFE)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(DROP_ITEM)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(inventory)
GAME_VAR(inv)
GAME_VAR(activate)
GAME_VAR(drops)
GAME_VAR(drop_contents)
GAME_VAR(add_random)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(open_container_gui)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(round)
GAME_FUNCTION(random_range)
GAME_FUNCTION(array_set)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(is_array)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kSoundWoodHit = 13;
constexpr int32_t kSoundWoodPlace = 15;
constexpr int32_t kItemChest = 60;

// A grid of the container's own columns and rows.
bool GridFits(VVObjectBase* self, const CValue& grid) {
    const int32_t columns = Game_Get(self, v_inv_columns).Int();
    const int32_t rows = Game_Get(self, v_inv_rows).Int();
    if (!Game_Call(self, f_is_array, grid).Bool() || grid.Length() != columns) return false;
    for (int32_t column = 0; column < columns; ++column)
        if (!Game_Call(self, f_is_array, grid[column]).Bool() || grid[column].Length() != rows)
            return false;
    return true;
}

} // namespace

GAME_EVENT(obj_container, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_INV_COLUMNS, 3);
    Game_Set(self, v_INV_ROWS, 3);
    Game_Set(self, v_ACTIVATABLE, true);
    Game_Set(self, v_ACTIVATE_TEXT, "Open");
}

GAME_EVENT(obj_chest, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_MAX_LIFE, 3);
    Game_Set(self, v_HIT_SOUND, kSoundWoodHit);
    Game_Set(self, v_PLACE_SOUND, kSoundWoodPlace);
    Game_Set(self, v_DROP_ITEM, kItemChest);
}

GAME_EVENT(obj_container, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Script(lfc_Script_scr_init_inventory, self, Game_Get(self, v_INV_COLUMNS),
                Game_Get(self, v_INV_ROWS));
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_container, activate));
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_container, drops));
    Game_BindMethod(self, v_drop_contents, GAME_METHOD_SYMBOL(obj_container, drop_contents));
    Game_BindMethod(self, v_add_random, GAME_METHOD_SYMBOL(obj_container, add_random));
    Game_BindMethod(self, v_save_data, GAME_METHOD_SYMBOL(obj_container, save_data));
    Game_BindMethod(self, v_load_data, GAME_METHOD_SYMBOL(obj_container, load_data));
}

GAME_METHOD(obj_container, activate) {
    Game_CallMethodOf(call.self, kObjGuiManager, v_open_container_gui, Game_Get(call.self, v_id));
    return CValue();
}

// The container's own item first, then its contents.
GAME_METHOD(obj_container, drops) {
    VVObjectBase* self = call.self;
    const CValue item = Game_Get(self, v_DROP_ITEM);
    if (item != CValue(kNoone)) WorldObject_DropUnits(self, item);
    Game_CallMethodOf(self, CValue::Object(self), v_drop_contents);
    return CValue();
}

// Column by column; the slots keep their stacks. A slot without units drops nothing.
GAME_METHOD(obj_container, drop_contents) {
    VVObjectBase* self = call.self;
    const int32_t columns = Game_Get(self, v_inv_columns).Int();
    const int32_t rows = Game_Get(self, v_inv_rows).Int();
    for (int32_t column = 0; column < columns; ++column)
        for (int32_t row = 0; row < rows; ++row) {
            const CValue stack = Game_Get(self, v_inventory)[column][row];
            if (!Inventory_IsEmpty(stack)) Game_Script(lfc_Script_scr_spawn_item, self, stack);
        }
    return CValue();
}

// The slot comes from the game's own source and always lies in the first 3 by 3; the amount
// from the runtime's generator. Whatever the slot held is replaced.
GAME_METHOD(obj_container, add_random) {
    VVObjectBase* self = call.self;
    const int32_t column = WorldObject_RoundedRandom(self, 0, 2);
    const int32_t row = WorldObject_RoundedRandom(self, 0, 2);
    const CValue amount =
        Game_Call(self, f_round, Game_Call(self, f_random_range, call.Arg(1), call.Arg(2)));
    Game_Call(self, f_array_set, Game_Get(self, v_inventory)[column], row,
              Game_Script(lfc_Script_scr_create_itemstack, self, call.Arg(0), amount));
    return CValue();
}

// The grid itself, not a copy; life is not kept.
GAME_METHOD(obj_container, save_data) {
    VVObjectBase* self = call.self;
    return Game_Call(self, f_new_object, "object", Game_Get(self, v_object_index), "inv",
                     Game_Get(self, v_inventory));
}

// The saved grid itself; a grid not of the container's columns and rows is not taken, a slot
// that is not a whole stack of an item the game has (an unknown name reads as undefined) is
// emptied, and an item that does not stack keeps one unit to a slot as far as the grid has room.
GAME_METHOD(obj_container, load_data) {
    VVObjectBase* self = call.self;
    const CValue data = call.Arg(0);
    if (!Game_Call(self, f_variable_struct_exists, data, "inv").Bool()) return CValue();
    const CValue grid = Game_GetOf(data, v_inv);
    if (!GridFits(self, grid)) return CValue();
    for (int32_t column = 0; column < grid.Length(); ++column)
        for (int32_t row = 0; row < grid[column].Length(); ++row)
            Game_Call(self, f_array_set, grid[column], row,
                      ItemStack_Loaded(self, grid[column][row]));
    ItemStack_SpreadLoaded(self, grid);
    Game_Set(self, v_inventory, grid);
    return CValue();
}
