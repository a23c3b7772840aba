// The player's selected tile (step_tile_selection) and the label of what the use action would
// do there (get_activate_action_text).
#include "game/link/game_script.h"

// Decides which tile the player acts on and what the use action is called there.
// step_tile_selection settles whether mouse or movement aims, turns that aim into an offset of -1,
// 0 or 1 on each axis and stores the neighbour tile, or the player's own tile when its object
// claims the selection. get_activate_action_text reads that stored tile and the held item's
// record, so its answer is as fresh as the last selection step.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(selected_tile)
GAME_VAR(using_controller)
GAME_VAR(use_mouse_delay)
GAME_VAR(previous_mouse_x)
GAME_VAR(previous_mouse_y)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(in_boat)
GAME_VAR(chunk)
GAME_VAR(object)
GAME_VAR(water)
GAME_VAR(tilled)
GAME_VAR(sprite)
GAME_VAR(item_action)
GAME_VAR(BLOCKS_SELECTION)
GAME_VAR(ACTIVATABLE)
GAME_VAR(ACTIVATE_TEXT)
GAME_VAR(get_tile_at)
GAME_VAR(get_neighbor_tile)
GAME_VAR(get_mouse_direction)
GAME_VAR(get_hotbar_item_data)
GAME_FUNCTION(device_mouse_x_to_gui)
GAME_FUNCTION(device_mouse_y_to_gui)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(sign)
GAME_FUNCTION(round)
GAME_FUNCTION(sin)
GAME_FUNCTION(cos)
GAME_FUNCTION(degtorad)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kMouseRest = 60;

// Must keep the order of the item records' item_action numbers, which are switched on directly
// below; MINE is 4, for example.
enum ItemAction { PLACE, PLANT, FLOOR, TILL, MINE, FISH, EAT, WEAPON, BOAT, LASSO, NONE };

// The floor sprites the label offers tilling on.
constexpr int32_t kTillableFloors[] = {39, 38, 34};

bool TakeMouse(VVObjectBase* self) {
    const CValue mx = Game_Call(self, f_device_mouse_x_to_gui, 0);
    const CValue my = Game_Call(self, f_device_mouse_y_to_gui, 0);
    // Positions are compared in GUI coordinates, so a moving camera does not count as a moved
    // mouse.
    if (mx == Game_Get(self, v_previous_mouse_x) && my == Game_Get(self, v_previous_mouse_y))
        return false;
    Game_Set(self, v_previous_mouse_x, mx);
    Game_Set(self, v_previous_mouse_y, my);
    return true;
}

bool Tillable(const CValue& sprite) {
    for (int32_t floor : kTillableFloors)
        if (sprite == CValue(floor)) return true;
    return false;
}

} // namespace

// With a controller the movement's sign on each axis picks the neighbour, so a slight stick
// push aims as a full one does.
GAME_METHOD(obj_player, step_tile_selection) {
    VVObjectBase* self = call.self;
    // The countdown runs before the mouse is checked, so a moved mouse leaves the full 60. After
    // 60 calls without mouse movement the delay reaches 0 and aiming passes to the last movement.
    Game_Set(self, v_use_mouse_delay,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_use_mouse_delay), 0, 1));
    if (TakeMouse(self)) {
        Game_Set(self, v_using_controller, false);
        Game_Set(self, v_use_mouse_delay, kMouseRest);
    }
    if (Game_Get(self, v_use_mouse_delay) == CValue(0)) Game_Set(self, v_using_controller, true);
    const CValue own = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_Get(self, v_x),
                                         Game_Get(self, v_y));
    // Without a tile under the player there is no chunk to ask for a neighbour, so the selection
    // is cleared.
    if (own == CValue(kNoone)) {
        Game_Set(self, v_selected_tile, kNoone);
        return CValue();
    }
    CValue dx = Game_Call(self, f_sign, Game_Get(self, v_last_move_x));
    CValue dy = Game_Call(self, f_sign, Game_Get(self, v_last_move_y));
    if (!Game_Get(self, v_using_controller).Bool()) {
        const CValue radians = Game_Call(
            self, f_degtorad, Game_CallMethod(self, Game_Get(self, v_get_mouse_direction)));
        // Rounding picks one of eight neighbours: at 20 degrees cosine and sine are 0.94 and 0.34,
        // giving (1, 0), and at 45 degrees both are 0.71, giving (1, -1). One of them is always at
        // least 0.7 in size, so the offset is never (0, 0). The sine is negated because y grows
        // downward.
        dx = Game_Call(self, f_round, Game_Call(self, f_cos, radians));
        dy = -Game_Call(self, f_round, Game_Call(self, f_sin, radians)).Real();
    }
    const CValue target =
        Game_CallMethodOf(self, Game_GetOf(own, v_chunk), v_get_neighbor_tile, own, dx, dy);
    const CValue object = Game_GetOf(own, v_object);
    const bool claimed = object != CValue(kNoone) && Game_GetOf(object, v_BLOCKS_SELECTION).Bool();
    Game_Set(self, v_selected_tile, claimed ? own : target);
    return CValue();
}

GAME_METHOD(obj_player, get_activate_action_text) {
    VVObjectBase* self = call.self;
    const CValue tile = Game_Get(self, v_selected_tile);
    if (tile == CValue(kNoone)) return "";
    const CValue object = Game_GetOf(tile, v_object);
    // Comes first, so an object that can be activated names the action whatever is held. The
    // existence check covers a tile that still refers to an instance already gone.
    if (object != CValue(kNoone) && Game_Call(self, f_instance_exists, object).Bool() &&
        Game_GetOf(object, v_ACTIVATABLE).Bool())
        return Game_GetOf(object, v_ACTIVATE_TEXT);
    const bool water = Game_GetOf(tile, v_water).Bool();
    if (Game_Get(self, v_in_boat).Bool() && !water) return "Exit Boat";
    const CValue record = Game_CallMethod(self, Game_Get(self, v_get_hotbar_item_data));
    const int32_t action = Game_GetOf(record, v_item_action).Int();
    switch (action) {
    case EAT:
        return "Eat";
    case LASSO:
        return "Lasso";
    case BOAT:
        return water ? "Place" : "";
    case PLACE:
    case FLOOR:
        return "Place";
    case TILL:
        return Tillable(Game_GetOf(tile, v_sprite)) ? "Till" : "";
    case FISH:
        return water ? "Fish" : "";
    case PLANT:
        return Game_GetOf(tile, v_tilled).Bool() ? "Plant" : "";
    // MINE, WEAPON and NONE end here; DrawHints shows no use hint for an empty text.
    default:
        return "";
    }
}
