// obj_player: its definitions, the fields and methods its Create sets, its animations, and the
// Step that runs hunger, cooldowns, the light and the state machine.
#include "game/link/game_script.h"
#include "game/player/player_movement.h"
#include "game/player/respawn_place.h"

// Drives the player as a state machine whose current state is a string. Create sets the fields,
// registers the animations and binds the methods, which are then called through instance
// variables. Step lowers food and cooldowns, updates the light and runs the one function that fits
// the state. Rolling, dying and fishing find their own way back to IDLE, while attacking and
// breaking are carried on by animation_end, which goes by the sprite shown.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(COLLIDEABLE)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(paused)
GAME_VAR(world_scale)
GAME_VAR(spawn_ladder)
GAME_VAR(state)
GAME_VAR(menu_action_delay)
GAME_VAR(visited_worlds)
GAME_VAR(max_life)
GAME_VAR(life)
GAME_VAR(max_food)
GAME_VAR(food)
GAME_VAR(food_max_minutes)
GAME_VAR(food_tick_rate)
GAME_VAR(attack_max_cd)
GAME_VAR(attack_cd)
GAME_VAR(attack_queued)
GAME_VAR(sprinting)
GAME_VAR(in_boat)
GAME_VAR(footstep_delay)
GAME_VAR(footstep_time)
GAME_VAR(move)
GAME_VAR(last_move_x)
GAME_VAR(last_move_y)
GAME_VAR(roll_speed)
GAME_VAR(roll_dir)
GAME_VAR(roll_max_ticks)
GAME_VAR(roll_ticks)
GAME_VAR(roll_max_cd)
GAME_VAR(roll_cd)
GAME_VAR(roll_queued)
GAME_VAR(previous_mouse_x)
GAME_VAR(previous_mouse_y)
GAME_VAR(using_controller)
GAME_VAR(use_mouse_delay)
GAME_VAR(light)
GAME_VAR(inv_columns)
GAME_VAR(inv_rows)
GAME_VAR(inventory)
GAME_VAR(in_hand)
GAME_VAR(fish_bar_percent)
GAME_VAR(fish_bar_target)
GAME_VAR(selected_tile)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_VAR(sheets)
GAME_VAR(sprite_id)
GAME_VAR(fading)
GAME_VAR(item_asset)
GAME_VAR(fade_alpha)
GAME_VAR(chunk_tile_width)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(add_animation)
GAME_VAR(set_sprite)
GAME_VAR(change_state)
GAME_VAR(animation_end)
GAME_VAR(step_input)
GAME_VAR(break_tile)
GAME_VAR(start_attack)
GAME_VAR(attack)
GAME_VAR(roll)
GAME_VAR(damage)
GAME_VAR(step_movement)
GAME_VAR(step_tile_selection)
GAME_VAR(get_hotbar_item_data)
GAME_VAR(get_hotbar_item)
GAME_VAR(set_hotbar_item)
GAME_VAR(use_hotbar)
GAME_VAR(step_hotbar_input)
GAME_VAR(throw_item)
GAME_VAR(remove_hotbar_item)
GAME_VAR(footstep_sound)
GAME_VAR(add_item)
GAME_VAR(get_total_item)
GAME_VAR(get_available_slot)
GAME_VAR(get_mouse_direction)
GAME_VAR(get_activate_action_text)
GAME_VAR(light_mark_changed)
GAME_VAR(open_player_inventory)
GAME_VAR(open_creative_gui)
GAME_VAR(open_pause_menu)
GAME_VAR(center)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(device_mouse_x_to_gui)
GAME_FUNCTION(device_mouse_y_to_gui)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(keyboard_check_pressed)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kSpritePlayer = 72;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjBoat = 58;
constexpr int32_t kObjRock = 75;
constexpr int32_t kObjTorch = 78;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjMaster2d = 98;
constexpr int32_t kObjPlayerLight = 102;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kSoundFishCatch = 9;
constexpr int32_t kActionSprint = 4;
constexpr int32_t kActionInventory = 6;
constexpr int32_t kActionActivate = 8;
constexpr int32_t kActionBack = 9;
constexpr int32_t kKeyI = 73;
constexpr int32_t kKeyQ = 81;
constexpr int32_t kKeyEscape = 27;

// A range of frames and its rate, handed to add_animation as the array [first, last, fps].
struct Animation {
    const char* name;
    int32_t first, last, fps;
};

// WALK and SPRINT share frames 0 to 3 and differ in rate; the attack and break animations share
// frames 9 to 12 but need separate names, because animation_end tells them apart by name. A name
// changed here must also change there and in the set_sprite calls.
const Animation kAnimations[] = {
    {"IDLE", 0, 0, 0},          {"WALK", 0, 3, 4},   {"SPRINT", 0, 3, 8},
    {"BOAT", 4, 4, 0},          {"ROLL", 5, 8, 12},  {"ATTACK_WINDUP", 9, 9, 16},
    {"ATTACK", 10, 12, 16},     {"BREAK_WINDUP", 9, 9, 16}, {"BREAK", 10, 12, 16},
};

// Pairs an instance variable with the method to store in it. The PLAYER macro makes both from one
// name, so they cannot drift apart.
struct Binding {
    const NameRef* variable;
    ScriptFunction entry;
};

#define PLAYER(name) {&v_##name, GAME_METHOD_SYMBOL(obj_player, name)}
const Binding kMethods[] = {
    PLAYER(animation_end),      PLAYER(step_input),        PLAYER(break_tile),
    PLAYER(start_attack),       PLAYER(attack),            PLAYER(roll),
    PLAYER(damage),             PLAYER(step_movement),     PLAYER(step_tile_selection),
    PLAYER(get_hotbar_item_data), PLAYER(get_hotbar_item), PLAYER(set_hotbar_item),
    PLAYER(use_hotbar),         PLAYER(step_hotbar_input), PLAYER(throw_item),
    PLAYER(remove_hotbar_item), PLAYER(footstep_sound),    PLAYER(add_item),
    PLAYER(get_total_item),     PLAYER(get_available_slot), PLAYER(get_mouse_direction),
    PLAYER(get_activate_action_text),
};
#undef PLAYER

// Returns the new value without storing it; the overload below reads a field of self and writes
// the result back.
CValue Approach(VVObjectBase* self, const CValue& value, const CValue& target, const CValue& step) {
    return Game_Script(lfc_Script_scr_approach, self, value, target, step);
}

void Approach(VVObjectBase* self, const NameRef& field, double target, double step) {
    Game_Set(self, field, Approach(self, Game_Get(self, field), target, step));
}

// The method is read from the instance at each call, so what runs is whatever the variable holds
// at that time.
template <class... A>
CValue Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

bool Action(VVObjectBase* self, ScriptFunction check, int32_t action) {
    return Game_Script(check, self, action).Bool();
}

bool KeyPressed(VVObjectBase* self, int32_t key) {
    return Game_Call(self, f_keyboard_check_pressed, key).Bool();
}

// Keeps one light instance with the player and makes it again when it is missing. That includes
// the first step, since Create leaves light at noone.
void StepLight(VVObjectBase* self) {
    CValue light = Game_Get(self, v_light);
    if (!Game_Call(self, f_instance_exists, light).Bool()) {
        light = Game_Call(self, f_instance_create_layer, Game_Get(self, v_x), Game_Get(self, v_y),
                          "Instances", kObjPlayerLight);
        Game_Set(self, v_light, light);
    }
    // Fading is the default on each step and is taken back below if a torch is held, so that
    // putting the torch away needs no handling of its own.
    Game_SetOf(light, v_fading, true);
    Game_SetOf(light, v_x, Game_Get(self, v_x));
    Game_SetOf(light, v_y, Game_Get(self, v_y).Real() + 10);
    const CValue held = Call(self, v_get_hotbar_item);
    // The held item need not be a struct, so this is checked before item_asset is read from it.
    if (Game_Call(self, f_is_struct, held).Bool() &&
        Game_GetOf(held, v_item_asset) == CValue(kObjTorch)) {
        Game_SetOf(light, v_fading, false);
        Game_CallMethodOf(self, kObjLighting, v_light_mark_changed);
    }
}

// Handles the IDLE state, which covers walking and sprinting too. Input is read here and in the
// methods it calls, so the other states do not react to these keys.
void StepFree(VVObjectBase* self) {
    if (!Game_GetGlobal(v_spawn_ladder).Bool())
        Game_Script(lfc_Script_scr_overlap, self, Game_GetBuiltin(self, v_id), kObjMaster2d, CValue());
    // The delay drops before it is tested, so a delay of 1 lets this same step through. While it
    // is above 0, movement, hotbar and menu keys are all ignored.
    Approach(self, v_menu_action_delay, 0, 1);
    if (Game_Get(self, v_menu_action_delay) > CValue(0)) return;
    const bool sprinting = Action(self, lfc_Script_scr_check_action, kActionSprint);
    Game_Set(self, v_sprinting, sprinting);
    // The speed is 2.5 when walking and 5.5 when sprinting.
    Call(self, v_step_movement, 2.5 + (sprinting ? 3 : 0));
    Call(self, v_step_input);
    Call(self, v_step_hotbar_input);
    if (Action(self, lfc_Script_scr_check_action_pressed, kActionInventory))
        Game_CallMethodOf(self, kObjGuiManager, v_open_player_inventory);
    // A roll asked for during the cooldown stays queued and starts once roll_cd is down to 0. The
    // flag is cleared before the call, so one request gives one roll.
    if (Game_Get(self, v_roll_queued).Bool() && !(Game_Get(self, v_roll_cd) > CValue(0))) {
        Game_Set(self, v_roll_queued, false);
        Call(self, v_roll);
    }
    // Attacks queue in the same way. start_attack asks for the state ATTACK_WINDUP, for which Step
    // has no branch, so the player then waits for animation_end.
    if (Game_Get(self, v_attack_queued).Bool() && !(Game_Get(self, v_attack_cd) > CValue(0))) {
        Game_Set(self, v_attack_queued, false);
        Call(self, v_start_attack);
    }
    if (KeyPressed(self, kKeyI)) Game_CallMethodOf(self, kObjGuiManager, v_open_creative_gui);
    if (KeyPressed(self, kKeyQ)) Call(self, v_throw_item);
    if (KeyPressed(self, kKeyEscape)) Game_CallMethodOf(self, kObjGuiManager, v_open_pause_menu);
}

void StepRoll(VVObjectBase* self) {
    // The count drops before the test, so from 20 ticks the roll moves on 19 steps and ends on the
    // 20th. At speed 8 that is at most 152 in distance.
    Game_Set(self, v_roll_ticks, Game_Get(self, v_roll_ticks).Real() - 1);
    if (Game_Get(self, v_roll_ticks) > CValue(0)) {
        const CValue speed = Game_Get(self, v_roll_speed);
        const CValue dir = Game_Get(self, v_roll_dir);
        const CValue dx = Game_Call(self, f_lengthdir_x, speed, dir);
        const CValue dy = Game_Call(self, f_lengthdir_y, speed, dir);
        PlayerMovement_Move(self, dx, dy);
        return;
    }
    Call(self, v_change_state, "IDLE");
    Call(self, v_set_sprite, "IDLE");
    // The cooldown starts when the roll ends, so its length does not include the roll itself.
    Game_Set(self, v_roll_cd, Game_Get(self, v_roll_max_cd));
}

// The player respawns on foot; its boat comes back into the inventory, or lies at its feet when
// there is no room.
void LeaveBoatForRespawn(VVObjectBase* self) {
    Game_Set(self, v_in_boat, false);
    const CValue boat = Game_Script(lfc_Script_scr_create_itemstack, self, kObjBoat, 1);
    // The slot is looked for before anything is added, because noone here means the stack has to
    // go into the world instead.
    if (Call(self, v_get_available_slot, kObjBoat) != CValue(kNoone))
        Call(self, v_add_item, boat);
    else
        Game_Script(lfc_Script_scr_spawn_item, self, boat, Game_Get(self, v_x),
                    Game_Get(self, v_y));
}

// Runs on each step of the DYING state: it asks for the fade and holds the respawn back until the
// screen is fully faded, which hides the jump to the new place.
void StepDying(VVObjectBase* self) {
    Game_Script(lfc_Script_scr_fade, self, true);
    // Until fade_alpha equals 1 the player stays in DYING and nothing below happens.
    if (Game_GetOf(kObjPostProcessing, v_fade_alpha) != CValue(1)) return;
    Respawn_Place(self);
    // Centred after the placing, so that the camera works from the position Respawn_Place has
    // left.
    Game_CallMethodOf(self, kObjCamera, v_center);
    Game_Set(self, v_life, Game_Get(self, v_max_life));
    Game_Set(self, v_food, Game_Get(self, v_max_food));
    // Also after the placing: a boat that does not fit in the inventory is dropped at the player's
    // current position.
    if (Game_Get(self, v_in_boat).Bool()) LeaveBoatForRespawn(self);
    Call(self, v_change_state, "IDLE");
    Game_Script(lfc_Script_scr_fade, self, false);
}

// The bar sweeps between 0 and 1, taking 30 steps each way, and the player has to press activate
// while it is near the middle. The state ends on the first press of activate, whether it catches
// something or not.
void StepFishing(VVObjectBase* self) {
    Call(self, v_set_sprite, "IDLE");
    Approach(self, v_fish_bar_percent, Game_Get(self, v_fish_bar_target).Real(), 1.0 / 30);
    const CValue percent = Game_Get(self, v_fish_bar_percent);
    // The sweep turns round when the bar equals an end exactly, so it relies on scr_approach
    // stopping on the target and not passing it.
    if (percent == CValue(1))
        Game_Set(self, v_fish_bar_target, 0);
    else if (percent == CValue(0))
        Game_Set(self, v_fish_bar_target, 1);
    // Back leaves the state but does not return, so an activate press in the same step is still
    // judged below.
    if (Action(self, lfc_Script_scr_check_action_pressed, kActionBack))
        Call(self, v_change_state, "IDLE");
    if (!Action(self, lfc_Script_scr_check_action_pressed, kActionActivate)) return;
    Call(self, v_change_state, "IDLE");
    // Both limits count as a catch: 0.4 and 0.6 succeed, while 0.39 and 0.61 end the fishing with
    // nothing. The window is a fifth of the sweep.
    if (percent < CValue(0.4) || percent > CValue(0.6)) return;
    Game_Call(self, f_audio_play_sound, kSoundFishCatch, 0, false,
              Game_Script(lfc_Script_scr_get_sfx_volume, self), 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
    const CValue tile = Game_Get(self, v_selected_tile);
    // Half a tile is added to the tile's pixel position on both axes, so the catch appears at its
    // middle and not at its corner.
    const double half = Game_GetGlobal(v_chunk_tile_width).Real() / 2;
    const double tx = Game_GetOf(tile, v_pixel_x).Real() + half;
    const double ty = Game_GetOf(tile, v_pixel_y).Real() + half;
    // 103 is the player object, so the direction runs from the tile to the player; the catch is
    // spawned with a vector of length 3 along it.
    const CValue dir = Game_Call(self, f_point_direction, tx, ty, Game_GetOf(103, v_x),
                                 Game_GetOf(103, v_y));
    Game_Script(lfc_Script_scr_spawn_item, self,
                Game_Script(lfc_Script_scr_create_itemstack, self, kObjRock, 1), tx, ty,
                Game_Call(self, f_lengthdir_x, 3, dir), Game_Call(self, f_lengthdir_y, 3, dir), 10);
}

} // namespace

GAME_EVENT(obj_player, PreCreate_0) {
    // The inherited event runs first, so the two values set below stand whatever it does.
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_USE_SPRITE_SHEETS, true);
    Game_Set(self, v_COLLIDEABLE, true);
}

GAME_EVENT(obj_player, Create_0) {
    // Must come first: the code below calls add_animation, which is not among the methods bound
    // here.
    Game_Call(self, f_event_inherited);
    // Replaces the position the instance was created at with the point halfway to MAX_X and MAX_Y.
    Game_Set(self, v_x, Game_GetGlobal(v_MAX_X).Real() / 2);
    Game_Set(self, v_y, Game_GetGlobal(v_MAX_Y).Real() / 2);
    Game_Set(self, v_state, "IDLE");
    Game_Set(self, v_menu_action_delay, 0);
    Game_Set(self, v_visited_worlds, Game_Call(self, f_new_array));
    Game_Set(self, v_max_life, 20);
    // Read back from the maximum, which must therefore be set first; the same holds for food.
    Game_Set(self, v_life, Game_Get(self, v_max_life));
    Game_Set(self, v_max_food, 20);
    Game_Set(self, v_food, Game_Get(self, v_max_food));
    Game_Set(self, v_food_max_minutes, 10);
    // The food lost per step: 1/1200 divided by 10 is 1/12000. One point of food thus lasts 12000
    // steps, or 4000 while sprinting.
    Game_Set(self, v_food_tick_rate, (1.0 / 1200) / Game_Get(self, v_food_max_minutes).Real());
    Game_Set(self, v_attack_max_cd, 5);
    Game_Set(self, v_attack_cd, 0);
    Game_Set(self, v_attack_queued, false);
    Game_Set(self, v_sprinting, false);
    Game_Set(self, v_in_boat, false);
    Game_Set(self, v_footstep_delay, 0);
    Game_Set(self, v_footstep_time, 30);
    Game_Set(self, v_move, Game_Call(self, f_new_array, 0, 0));
    Game_Set(self, v_last_move_x, 0);
    Game_Set(self, v_last_move_y, 0);
    Game_Set(self, v_roll_speed, 8);
    Game_Set(self, v_roll_dir, 0);
    Game_Set(self, v_roll_max_ticks, 20);
    Game_Set(self, v_roll_ticks, 0);
    Game_Set(self, v_roll_max_cd, 20);
    Game_Set(self, v_roll_cd, 0);
    Game_Set(self, v_roll_queued, false);
    Game_Set(self, v_previous_mouse_x, Game_Call(self, f_device_mouse_x_to_gui, 0));
    Game_Set(self, v_previous_mouse_y, Game_Call(self, f_device_mouse_y_to_gui, 0));
    Game_Set(self, v_using_controller, true);
    Game_Set(self, v_use_mouse_delay, 0);
    Game_Set(self, v_light, kNoone);
    Game_Set(self, v_inv_columns, 7);
    Game_Set(self, v_inv_rows, 5);
    // The script makes the grid on the player itself (inv_columns, inv_rows, inventory).
    Game_Script(lfc_Script_scr_init_inventory, self, 7, 5);
    // An empty hand is a stack made from noone and 0, not a missing stack, so code that reads
    // in_hand finds a stack there.
    Game_Set(self, v_in_hand, Game_Script(lfc_Script_scr_create_itemstack, self, kNoone, 0));
    Game_Set(self, v_fish_bar_percent, 0);
    Game_Set(self, v_fish_bar_target, 1);
    Game_Set(self, v_selected_tile, kNoone);
    Game_Set(self, v_selected_hotbar_slot, 0);
    Game_Set(self, v_spawn_ladder, false);
    Game_Set(self, v_ladder_spawn_x, 0);
    Game_Set(self, v_ladder_spawn_y, 0);
    Game_SetElement(self, v_sheets, 0, kSpritePlayer);
    // Each animation gets an array of its own; ROLL, for example, is registered with [5, 8, 12].
    for (const Animation& a : kAnimations)
        Call(self, v_add_animation, a.name, Game_Call(self, f_new_array, a.first, a.last, a.fps));
    // Nothing in Create calls these methods, so binding them last is early enough for the first
    // Step.
    for (const Binding& b : kMethods)
        Game_BindMethod(self, *b.variable, b.entry);
}

GAME_EVENT(obj_player, Step_0) {
    Game_Call(self, f_event_inherited);
    // While the game loads, generates or is paused only the inherited step runs, so hunger,
    // cooldowns and the state all stand still.
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        Game_GetGlobal(v_paused).Bool())
        return;
    // Lower depths draw in front, so the negated bottom edge puts the player before things higher
    // up the screen. A bottom of 640 at a world scale of 2 gives -320.
    Game_SetBuiltin(self, v_depth,
                    -Game_GetBuiltin(self, v_bbox_bottom).Real() /
                        Game_GetGlobal(v_world_scale).Real());
    const double tick = Game_Get(self, v_food_tick_rate).Real();
    // Sprinting adds two ticks to the usual one, so food drains three times as fast. The flag is
    // the one StepFree last stored, as the state has not run yet in this step.
    Approach(self, v_food, 0, tick + 2 * (Game_Get(self, v_sprinting).Bool() ? 1 : 0) * tick);
    // Cooldowns drop before the state runs: a cooldown of 5 reaches 0 on the fifth pass, and a
    // queued attack can start in that same step.
    Approach(self, v_attack_cd, 0, 1);
    Approach(self, v_roll_cd, 0, 1);
    StepLight(self);
    // Read once, so a state set by one of these functions gets its own branch on the next step.
    // ATTACK_WINDUP and ATTACK have no branch because animation_end moves them on.
    const std::string state = Game_Get(self, v_state).Text();
    if (state == "IDLE")
        StepFree(self);
    else if (state == "ROLL")
        StepRoll(self);
    else if (state == "DYING")
        StepDying(self);
    else if (state == "FISHING")
        StepFishing(self);
    else if (state == "IN_MENU")
        Call(self, v_set_sprite, "IDLE");
}

GAME_METHOD(obj_player, animation_end) {
    VVObjectBase* self = call.self;
    // A blow or break cut short by death ends with it: the dying player is respawned, not sent
    // back to its swing.
    if (Game_Get(self, v_state) == CValue("DYING")) {
        // The state stays DYING, so StepDying can finish the respawn.
        Call(self, v_set_sprite, "IDLE");
        return CValue();
    }
    // The sprite name is tested and not the state, since break_tile shows BREAK without changing
    // the state. An attack goes from ATTACK_WINDUP through attack to ATTACK and then back to IDLE.
    const CValue shown = Game_Get(self, v_sprite_id);
    if (shown == CValue("ATTACK_WINDUP")) {
        Call(self, v_attack);
    } else if (shown == CValue("ATTACK")) {
        Call(self, v_set_sprite, "IDLE");
        Call(self, v_change_state, "IDLE");
        // The cooldown counts from the end of the swing; breaking sets none.
        Game_Set(self, v_attack_cd, Game_Get(self, v_attack_max_cd));
    } else if (shown == CValue("BREAK_WINDUP")) {
        Call(self, v_break_tile);
    } else if (shown == CValue("BREAK")) {
        Call(self, v_set_sprite, "IDLE");
        Call(self, v_change_state, "IDLE");
    }
    return CValue();
}
