// The player's input and movement methods: step_input, step_movement, roll, footstep_sound and
// get_mouse_direction.
#include "game/player/player_movement.h"

#include "game/link/game_script.h"

// Turns input into movement, rolls, item use and attacks. step_input follows at most one branch
// per call, with roll ahead of use and use ahead of attack, while step_movement moves the player
// and remembers the last direction that was not zero. roll aims by that remembered direction, and
// the roll and attack cooldowns decide whether an action starts now or is queued. The methods
// reach one another through the instance's method fields, not by direct C++ calls.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(mouse_x)
GAME_BUILTIN_VAR(mouse_y)
GAME_VAR(MIN_X)
GAME_VAR(MAX_X)
GAME_VAR(MIN_Y)
GAME_VAR(MAX_Y)
GAME_VAR(SFX_VOLUME)
GAME_VAR(VOLUME)
GAME_VAR(move)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(sprinting)
GAME_VAR(in_boat)
GAME_VAR(footstep_delay)
GAME_VAR(footstep_time)
GAME_VAR(roll_dir)
GAME_VAR(roll_ticks)
GAME_VAR(roll_max_ticks)
GAME_VAR(roll_cd)
GAME_VAR(roll_max_cd)
GAME_VAR(roll_queued)
GAME_VAR(attack_cd)
GAME_VAR(attack_queued)
GAME_VAR(selected_tile)
GAME_VAR(object)
GAME_VAR(wall_tile)
GAME_VAR(DAMAGEABLE)
GAME_VAR(item_action)
GAME_VAR(set_sprite)
GAME_VAR(change_state)
GAME_VAR(roll)
GAME_VAR(footstep_sound)
GAME_VAR(step_tile_selection)
GAME_VAR(use_hotbar)
GAME_VAR(get_hotbar_item_data)
GAME_VAR(start_attack)
GAME_FUNCTION(clamp)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION(mouse_check_button)
GAME_FUNCTION(mouse_check_button_pressed)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjMaster2d = 98;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kSoundStepCave = 6;
constexpr int32_t kSoundStepGrass = 7;
constexpr int32_t kSoundRoll = 11;
constexpr int32_t kActionRoll = 5;
constexpr int32_t kActionAttack = 7;
constexpr int32_t kActionActivate = 8;
constexpr int32_t kItemActionMine = 4;

// Looks the method up in a field of the instance at each call, so it runs whatever method the
// instance holds at that moment.
template <class... A>
CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

bool Action(VVObjectBase* self, ScriptFunction check, int32_t action) {
    return Game_Script(check, self, action).Bool();
}

bool Positive(VVObjectBase* self, const NameRef& field) {
    return Game_Get(self, field) > CValue(0);
}

double Volume() {
    return Game_GetGlobal(v_SFX_VOLUME).Real() * Game_GetGlobal(v_VOLUME).Real();
}

// Moves one axis by delta unless the collision test blocks it, held inside the world.
void MoveAxis(VVObjectBase* self, const NameRef& axis, const CValue& delta, const NameRef& low,
              const NameRef& high, bool horizontal) {
    const CValue dx = horizontal ? delta : CValue(0);
    const CValue dy = horizontal ? CValue(0) : delta;
    // The test covers the whole delta on this axis alone. When it is blocked the axis does not
    // move at all, rather than part of the way up to the obstacle.
    if (Game_Script(lfc_Script_scr_collision_xy, self, Game_GetBuiltin(self, v_id), dx, dy,
                    kObjMaster2d)
            .Bool())
        return;
    Game_Set(self, axis, Game_Get(self, axis).Real() + delta.Real());
    // Clamping comes after the move, so with a high bound of 1000 a step of 8 from 996 ends at
    // 1000.
    Game_Set(self, axis, Game_Call(self, f_clamp, Game_Get(self, axis), Game_GetGlobal(low),
                                   Game_GetGlobal(high)));
}

void StartBreakOrAttack(VVObjectBase* self) {
    const CValue data = Call(self, v_get_hotbar_item_data);
    const CValue tile = Game_Get(self, v_selected_tile);
    if (tile == CValue(kNoone)) return;
    const CValue object = Game_GetOf(tile, v_object);
    const bool damageable =
        object != CValue(kNoone) && Game_GetOf(object, v_DAMAGEABLE).Bool();
    const bool mining = Game_GetOf(data, v_item_action) == CValue(kItemActionMine) &&
                        Game_GetOf(tile, v_wall_tile) != CValue(kNoone);
    // A sprinting player skips the windup and goes on to the attack below, even in front of
    // something breakable.
    if (!Game_Get(self, v_sprinting).Bool() && (damageable || mining)) {
        Call(self, v_set_sprite, "BREAK_WINDUP");
        Call(self, v_change_state, "BREAK_WINDUP");
        return;
    }
    // While the cooldown runs, the request is remembered in attack_queued; starting an attack
    // clears it so that the same request is not served twice.
    if (!Positive(self, v_attack_cd)) {
        Game_Set(self, v_attack_queued, false);
        Call(self, v_start_attack);
    } else {
        Game_Set(self, v_attack_queued, true);
    }
}

} // namespace

void PlayerMovement_Move(VVObjectBase* self, const CValue& dx, const CValue& dy) {
    MoveAxis(self, v_x, dx, v_MIN_X, v_MAX_X, true);
    MoveAxis(self, v_y, dy, v_MIN_Y, v_MAX_Y, false);
}

GAME_METHOD(obj_player, step_input) {
    VVObjectBase* self = call.self;
    // Runs first because the use and attack branches below act on the tile it selects.
    Call(self, v_step_tile_selection);
    // An active roll input takes this branch even when no roll can start, so use and attack are
    // not looked at in that call.
    if (Action(self, lfc_Script_scr_check_action, kActionRoll)) {
        if (!Positive(self, v_roll_cd)) {
            Game_Set(self, v_roll_queued, false);
            Call(self, v_roll);
        } else if (!(Game_Get(self, v_roll_cd) > CValue(Game_Get(self, v_roll_max_cd).Real() / 2))) {
            // Reached when at most half of the cooldown is left: with a maximum of 40, a value of
            // 20 queues the roll and 21 ignores it.
            Game_Set(self, v_roll_queued, true);
        }
    } else if (Action(self, lfc_Script_scr_check_action_pressed, kActionActivate) ||
               Game_Call(self, f_mouse_check_button_pressed, 2).Bool()) {
        Call(self, v_use_hotbar);
    } else if (Action(self, lfc_Script_scr_check_action, kActionAttack) ||
               Game_Call(self, f_mouse_check_button, 1).Bool()) {
        StartBreakOrAttack(self);
    }
    return CValue();
}

GAME_METHOD(obj_player, step_movement) {
    VVObjectBase* self = call.self;
    const CValue move = Game_Script(lfc_Script_scr_input_get_movement, self, call.Arg(0));
    Game_Set(self, v_move, move);
    const bool inBoat = Game_Get(self, v_in_boat).Bool();
    if (move[0] == CValue(0) && move[1] == CValue(0)) {
        // Standing still refills the delay, so the first footstep after a stop comes after a full
        // interval instead of at once.
        Game_Set(self, v_footstep_delay, Game_Get(self, v_footstep_time));
        Call(self, v_set_sprite, inBoat ? "BOAT" : "IDLE");
        return CValue();
    }
    if (!inBoat) {
        const bool sprinting = Game_Get(self, v_sprinting).Bool();
        Call(self, v_set_sprite, sprinting ? "SPRINT" : "WALK");
        // Sprinting takes 2 off the delay instead of 1: from 20 the sound comes after 10 calls
        // instead of 20.
        Game_Set(self, v_footstep_delay,
                 Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_footstep_delay), 0,
                             sprinting ? 2 : 1));
        if (Game_Get(self, v_footstep_delay) == CValue(0)) {
            Call(self, v_footstep_sound);
            Game_Set(self, v_footstep_delay, Game_Get(self, v_footstep_time));
        }
    } else {
        Call(self, v_set_sprite, "BOAT");
    }
    PlayerMovement_Move(self, move[0], move[1]);
    // Stored only for a move that is not zero, so a roll or an aim after stopping still has a
    // direction. A step blocked by a collision is stored too.
    Game_Set(self, v_last_move_x, move[0]);
    Game_Set(self, v_last_move_y, move[1]);
    // A purely vertical move meets neither test and keeps the way the player faces.
    if (move[0] > CValue(0)) Game_Set(self, v_image_xscale, 1);
    if (move[0] < CValue(0)) Game_Set(self, v_image_xscale, -1);
    return CValue();
}

GAME_METHOD(obj_player, roll) {
    VVObjectBase* self = call.self;
    Call(self, v_change_state, "ROLL");
    Call(self, v_set_sprite, "ROLL");
    // The angle of the last move in degrees, with up as 90: a move of (1, 0) gives 0 and (0, -1)
    // gives 90.
    Game_Set(self, v_roll_dir, Game_Call(self, f_point_direction, 0, 0,
                                         Game_Get(self, v_last_move_x), Game_Get(self, v_last_move_y)));
    Game_Set(self, v_roll_ticks, Game_Get(self, v_roll_max_ticks));
    Game_Set(self, v_roll_cd, Game_Get(self, v_roll_max_cd));
    Game_Call(self, f_audio_play_sound, kSoundRoll, 0, false, Volume(), 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.95, 1.05));
    return CValue();
}

GAME_METHOD(obj_player, footstep_sound) {
    VVObjectBase* self = call.self;
    const CValue room = Game_GetBuiltin(self, v_room);
    int32_t sound = -1;
    if (room == CValue(kRoomOverworld)) sound = kSoundStepGrass;
    if (room == CValue(kRoomCaves)) sound = kSoundStepCave;
    // Rooms other than the two above have no step sound, and -1 must not reach the audio call.
    if (sound < 0) return CValue();
    Game_Call(self, f_audio_play_sound, sound, 0, false, Volume(), 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    return CValue();
}

// From the player to the pointer, both in room coordinates: the way it looks on screen, wherever
// the camera stands and however the window shows the view.
GAME_METHOD(obj_player, get_mouse_direction) {
    VVObjectBase* self = call.self;
    return Game_Call(self, f_point_direction, Game_GetBuiltin(self, v_x),
                     Game_GetBuiltin(self, v_y), Game_GetBuiltin(self, v_mouse_x),
                     Game_GetBuiltin(self, v_mouse_y));
}
