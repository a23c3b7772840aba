// Item stacks and inventory grids: scr_create_itemstack makes one stack, scr_init_inventory a
// grid of empty stacks on the calling instance.
#include "game/link/game_script.h"

GAME_VAR(item_data)
GAME_VAR(default_data)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(data)
GAME_FUNCTION(variable_clone)
GAME_FUNCTION(array_set)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kNoone = -4;

// An item is an object asset: a stack holds its reference, which save files write by name.
CValue ItemAsset(const CValue& item) {
    const uint32_t kind = item.Kind();
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
    return number && item.Int() >= 0 ? CValue::ObjectAsset(item.Int()) : item;
}

} // namespace

#define STACK_STRUCT(symbol, n) GAME_ENTRY_SCRIPT(symbol, "___struct___" #n)
#define STACK_WITH_DATA lfc_Script____struct___0_AT_scr_create_itemstack_AT_scr_create_itemstack
#define STACK_EMPTY_DATA lfc_Script____struct___1_AT_scr_create_itemstack_AT_scr_create_itemstack
#define EMPTY_DATA                                                                                 \
    lfc_Script____struct___2_AT____struct___1_AT_scr_create_itemstack_AT_scr_create_itemstack

namespace {

// A new struct built by a constructor entry, which runs with the struct as self.
template <class... A>
CValue NewStruct(VVObjectBase* self, ScriptFunction constructor, const A&... args) {
    CValue made = Game_Call(self, f_new_object);
    Game_Script(constructor, made.Raw()->pObj, args...);
    return made;
}

} // namespace

// {item_asset, amount, data} from the three arguments.
STACK_STRUCT(STACK_WITH_DATA, 0) {
    Game_Set(call.self, v_item_asset, call.Arg(0));
    Game_Set(call.self, v_amount, call.Arg(1));
    Game_Set(call.self, v_data, call.Arg(2));
    return CValue();
}

// {item_asset, amount} from the two arguments, and an empty data struct of its own.
STACK_STRUCT(STACK_EMPTY_DATA, 1) {
    Game_Set(call.self, v_item_asset, call.Arg(0));
    Game_Set(call.self, v_amount, call.Arg(1));
    Game_Set(call.self, v_data, NewStruct(call.self, EMPTY_DATA));
    return CValue();
}

STACK_STRUCT(EMPTY_DATA, 2) {
    return CValue();
}

// A positive amount copies the item's default data; otherwise the data is a new empty struct
// and the item table is not read, so noone makes the empty stack.
GAME_SCRIPT(scr_create_itemstack) {
    VVObjectBase* self = call.self;
    const CValue item = ItemAsset(call.Arg(0));
    const CValue amount = call.Arg(1);
    if (!(amount > CValue(0))) return NewStruct(self, STACK_EMPTY_DATA, item, amount);
    const CValue record = Game_GetGlobal(v_item_data)[call.Arg(0).Int()];
    return NewStruct(self, STACK_WITH_DATA, item, amount,
                     Game_Call(self, f_variable_clone, Game_GetOf(record, v_default_data)));
}

GAME_SCRIPT(scr_init_inventory) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_inv_columns, call.Arg(0));
    Game_Set(self, v_inv_rows, call.Arg(1));
    Game_Set(self, v_inventory, Game_Call(self, f_new_array));
    const int32_t columns = Game_Get(self, v_inv_columns).Int();
    const int32_t rows = Game_Get(self, v_inv_rows).Int();
    for (int32_t c = 0; c < columns; ++c) {
        Game_SetElement(self, v_inventory, c, Game_Call(self, f_new_array));
        for (int32_t r = 0; r < rows; ++r)
            Game_Call(self, f_array_set, Game_Get(self, v_inventory)[c], r,
                      Game_Script(lfc_Script_scr_create_itemstack, self, kNoone, 0));
    }
    return CValue();
}
