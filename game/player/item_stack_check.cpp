// The checks a stack read back from a save file passes: its item has a record in the item
// table and its amount is a whole number the game can still count in ones; a stack that fails
// them is read as an empty one.
#include "game/player/item_stack_check.h"

#include <cmath>

#include "game/link/game_script.h"

GAME_VAR(item_data)
GAME_VAR(stackable)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_FUNCTION(asset_get_type)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(array_set)
GAME_FUNCTION(variable_clone)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr double kAssetObject = 0;
// Nothing caps a stack, but beyond 2^53 a double no longer changes by one unit, so a throw or a
// placed unit would cost nothing.
constexpr double kMostUnits = 9007199254740992.0;

bool IsNumber(const CValue& v) {
    const uint32_t k = v.Kind();
    const bool numeric = k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 ||
                         k == VALUE_BOOL || k == VALUE_REF;
    return numeric && std::isfinite(v.Real());
}

bool IsEmptySlot(const CValue& stack) {
    return Game_GetOf(stack, v_item_asset) == CValue(kNoone);
}

// The first empty slot of the grid, column by column; false when there is none.
bool FirstEmptySlot(const CValue& grid, int32_t& column, int32_t& row) {
    for (column = 0; column < grid.Length(); ++column)
        for (row = 0; row < grid[column].Length(); ++row)
            if (IsEmptySlot(grid.At(column, row))) return true;
    return false;
}

} // namespace

bool ItemStack_IsItem(VVObjectBase* self, const CValue& item) {
    if (item.Kind() == VALUE_REF && Game_Call(self, f_asset_get_type, item).Real() != kAssetObject)
        return false;
    if (!IsNumber(item) || item.Real() != std::floor(item.Real())) return false;
    const CValue table = Game_GetGlobal(v_item_data);
    const int32_t index = item.Int();
    if (index < 0 || index >= table.Length()) return false;
    return Game_Call(self, f_is_struct, table[index]).Bool();
}

bool ItemStack_IsUnits(const CValue& amount) {
    return IsNumber(amount) && amount.Kind() != VALUE_REF && ItemStack_IsUnitCount(amount.Real());
}

bool ItemStack_IsUnitCount(double units) {
    return units >= 0 && units <= kMostUnits && units == std::floor(units);
}

CValue ItemStack_Loaded(VVObjectBase* self, const CValue& stack) {
    const CValue empty = Game_Script(lfc_Script_scr_create_itemstack, self, kNoone, 0);
    if (!Game_Call(self, f_is_struct, stack).Bool()) return empty;
    const CValue item = Game_Call(self, f_struct_get, stack, "item_asset");
    const CValue amount = Game_Call(self, f_struct_get, stack, "amount");
    if (!ItemStack_IsItem(self, item) || !ItemStack_IsUnits(amount) || amount == CValue(0))
        return empty;
    if (!Game_Call(self, f_is_struct, Game_Call(self, f_struct_get, stack, "data")).Bool())
        Game_SetOf(
            stack, v_data,
            Game_GetOf(Game_Script(lfc_Script_scr_create_itemstack, self, item, amount), v_data));
    return stack;
}

void ItemStack_SpreadLoaded(VVObjectBase* self, const CValue& grid) {
    for (int32_t c = 0; c < grid.Length(); ++c)
        for (int32_t r = 0; r < grid[c].Length(); ++r) {
            const CValue stack = grid.At(c, r);
            if (IsEmptySlot(stack)) continue;
            const CValue item = Game_GetOf(stack, v_item_asset);
            if (Game_GetOf(Game_GetGlobal(v_item_data)[item.Int()], v_stackable).Bool()) continue;
            int32_t freeColumn = 0;
            int32_t freeRow = 0;
            while (Game_GetOf(stack, v_amount) > CValue(1) &&
                   FirstEmptySlot(grid, freeColumn, freeRow)) {
                Game_SetOf(stack, v_amount, Game_GetOf(stack, v_amount).Real() - 1);
                Game_Call(self, f_array_set, grid[freeColumn], freeRow,
                          Game_Call(self, f_new_object, "item_asset", item, "amount", 1, "data",
                                    Game_Call(self, f_variable_clone, Game_GetOf(stack, v_data))));
            }
        }
}
