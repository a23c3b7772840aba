// The player's blow and breaking: start_attack, attack (the melee hitbox) and break_tile (the
// selected tile's object or wall).
#include "game/link/game_script.h"

// Carries out the strike that follows a wind-up: animation_end calls attack or break_tile,
// depending on the wind-up sprite that has just ended. attack places a hitbox in front of the
// player, while break_tile works on the selected tile without one. The held item's record gives
// the action and mining level, and the stack's own data gives damage and durability. Both methods
// show their strike animation, whose end returns the player to IDLE.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(image_angle)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(using_controller)
GAME_VAR(selected_tile)
GAME_VAR(item_action)
GAME_VAR(mining_level)
GAME_VAR(data)
GAME_VAR(durability)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(pixel_x)
GAME_VAR(chunk)
GAME_VAR(chunk_tile_width)
GAME_VAR(wall_tile_data)
GAME_VAR(set_sprite)
GAME_VAR(change_state)
GAME_VAR(get_hotbar_item)
GAME_VAR(get_hotbar_item_data)
GAME_VAR(get_mouse_direction)
GAME_VAR(attack)
GAME_VAR(damage)
GAME_VAR(damage_wall_tile)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(audio_play_sound)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjAttack = 0;
constexpr int32_t kSoundSwing = 12;
constexpr int32_t kActionMine = 4;
constexpr int32_t kActionWeapon = 7;
constexpr double kReach = 30;

template <class... A> CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

// The sprite and the state share one name. break_tile passes false, so its strike changes the
// sprite but leaves the state as it was.
void Show(VVObjectBase* self, const char* name, bool state) {
    Call(self, v_set_sprite, name);
    if (state) Call(self, v_change_state, name);
}

// A controller has no pointer, so the last movement gives the aim: (0, -1) gives 90, which is up.
// Before any movement both parts are 0 and the aim is 0, to the right.
CValue Aim(VVObjectBase* self) {
    if (!Game_Get(self, v_using_controller).Bool()) return Call(self, v_get_mouse_direction);
    return Game_Call(self, f_point_direction, 0, 0, Game_Get(self, v_last_move_x),
                     Game_Get(self, v_last_move_y));
}

} // namespace

GAME_METHOD(obj_player, start_attack) {
    Show(call.self, "ATTACK_WINDUP", true);
    return CValue();
}

GAME_METHOD(obj_player, attack) {
    VVObjectBase* self = call.self;
    const CValue stack = Call(self, v_get_hotbar_item);
    const CValue record = Call(self, v_get_hotbar_item_data);
    const CValue dir = Aim(self);
    // The hitbox starts 30 from the player along the aim; an aim of 0 puts it at x + 30 and the
    // same y.
    const CValue hitbox =
        Game_Call(self, f_instance_create_layer,
                  Game_Get(self, v_x).Real() + Game_Call(self, f_lengthdir_x, kReach, dir).Real(),
                  Game_Get(self, v_y).Real() + Game_Call(self, f_lengthdir_y, kReach, dir).Real(),
                  "Instances", kObjAttack);
    Game_SetOf(hitbox, v_image_angle, dir);
    // The sign of the aim's horizontal part sets the facing: 45 degrees gives about 0.71 and so 1,
    // while 135 gives about -0.71 and so -1.
    Game_Set(self, v_image_xscale, Game_Call(self, f_lengthdir_x, 1, dir) > CValue(0) ? 1 : -1);
    const CValue me = Game_GetBuiltin(self, v_id);
    // Only a weapon uses its own damage and wears out. Any other item strikes for 1, with a
    // smaller last argument, and keeps its durability.
    if (Game_GetOf(record, v_item_action) == CValue(kActionWeapon)) {
        const CValue data = Game_GetOf(stack, v_data);
        Game_CallMethodOf(self, hitbox, v_attack, Game_GetOf(data, v_damage), me, 4);
        // Wear is charged per swing, before it is known whether the hitbox meets anything.
        Game_SetOf(data, v_durability, Game_GetOf(data, v_durability).Real() - 1);
    } else {
        Game_CallMethodOf(self, hitbox, v_attack, 1, me, 2);
    }
    Game_Call(self, f_audio_play_sound, kSoundSwing, 0, false,
              Game_Script(lfc_Script_scr_get_sfx_volume, self), 0.02,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    Show(self, "ATTACK", true);
    return CValue();
}

// An object destroyed during the wind-up but still recorded on its tile is not hit.
GAME_METHOD(obj_player, break_tile) {
    VVObjectBase* self = call.self;
    const CValue record = Call(self, v_get_hotbar_item_data);
    // Shown ahead of the checks below, so the swing plays even when there is nothing to hit and
    // animation_end can bring the player back to IDLE.
    Show(self, "BREAK", false);
    const CValue tile = Game_Get(self, v_selected_tile);
    if (tile == CValue(kNoone)) return CValue();
    const CValue object = Game_GetOf(tile, v_object);
    const CValue wall = Game_GetOf(tile, v_wall_tile);
    // An object recorded on the tile takes the blow in place of the wall, whatever the held item's
    // action is.
    if (object != CValue(kNoone)) {
        if (Game_Call(self, f_instance_exists, object).Bool())
            Game_CallMethodOf(self, object, v_damage, Game_GetOf(record, v_mining_level));
    } else if (Game_GetOf(record, v_item_action) == CValue(kActionMine) && wall != CValue(kNoone)) {
        // Element 1 of the wall's entry is the mining level it needs. An equal level is enough:
        // level 1 damages walls that need 0 or 1, but not 2.
        const CValue required = Game_GetGlobal(v_wall_tile_data)[wall.Int()][1];
        if (!(Game_GetOf(record, v_mining_level) < required))
            Game_CallMethodOf(self, Game_GetOf(tile, v_chunk), v_damage_wall_tile, tile);
    }
    const double centre =
        Game_GetOf(tile, v_pixel_x).Real() + Game_GetGlobal(v_chunk_tile_width).Real() / 2;
    // Turns the player toward the tile's middle; a middle at exactly the player's x faces right.
    Game_Set(self, v_image_xscale, CValue(centre) < Game_Get(self, v_x) ? -1 : 1);
    return CValue();
}
