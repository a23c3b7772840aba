// obj_gui_creative: an inventory window that owns a 7 by 7 grid holding one stack of every item
// kind, row by row in object order: 99 of a stackable kind, 1 of any other.
#include "game/gui/gui_window.h"

GAME_BUILTIN_VAR(id)
GAME_VAR(inventory_object)
GAME_VAR(inventory)
GAME_VAR(item_data)
GAME_VAR(stackable)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(object_exists)
GAME_FUNCTION(object_is_ancestor)
GAME_FUNCTION(array_set)

namespace {

constexpr int32_t kSide = 7;
constexpr int32_t kItemBase = 89;
constexpr int32_t kFullStack = 99;

} // namespace

GAME_EVENT(obj_gui_creative, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Script(lfc_Script_scr_init_inventory, self, kSide, kSide);
    int32_t n = 0;
    for (int32_t i = 0; Game_Call(self, f_object_exists, i).Bool(); ++i) {
        if (!Game_Call(self, f_object_is_ancestor, i, kItemBase).Bool()) continue;
        const bool stackable = Game_GetOf(Game_GetGlobal(v_item_data)[i], v_stackable).Bool();
        const CValue stack =
            Game_Script(lfc_Script_scr_create_itemstack, self, i, stackable ? kFullStack : 1);
        // Kinds past the 49th go to rows the window never shows.
        const CValue inventory = Game_Get(self, v_inventory);
        Game_Call(self, f_array_set, inventory[n % kSide], n / kSide, stack);
        ++n;
    }
    Game_Set(self, v_inventory_object, Game_GetBuiltin(self, v_id));
}
