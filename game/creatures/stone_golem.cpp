// obj_stone_golem, the boss: its definitions, the fields of its fight, its sheet and animations,
// and the methods its Create binds over the creature base's.
#include "game/link/game_script.h"

// Sets up the boss from tables: PreCreate fixes its definitions, then Create copies the fight's
// numbers into instance fields, registers the animations and binds two methods. Both events run
// the inherited one first, and that order is what lets the golem's values and methods replace the
// base's.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(DAMAGE_SOUND)
GAME_VAR(MAX_LIFE)
GAME_VAR(CULLABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(COLLIDEABLE)
GAME_VAR(state)
GAME_VAR(move_speed)
GAME_VAR(move_speed_stage1)
GAME_VAR(attack_damage)
GAME_VAR(attack_start_range)
GAME_VAR(attack_range)
GAME_VAR(attack_pause_ticks_max)
GAME_VAR(attack_pause_ticks)
GAME_VAR(laser_damage)
GAME_VAR(laser_speed)
GAME_VAR(laser_max_cd)
GAME_VAR(laser_cd)
GAME_VAR(jump_damage)
GAME_VAR(jump_cd_max)
GAME_VAR(jump_cd)
GAME_VAR(jump_time)
GAME_VAR(jump_range)
GAME_VAR(jump_damage_range)
GAME_VAR(jump_height)
GAME_VAR(jump_dir)
GAME_VAR(jump_dist)
GAME_VAR(jump_ticks)
GAME_VAR(jump_start_x)
GAME_VAR(jump_start_y)
GAME_VAR(stage)
GAME_VAR(changing_stage)
GAME_VAR(stage_change_jumps)
GAME_VAR(target_x)
GAME_VAR(target_y)
GAME_VAR(ntx)
GAME_VAR(nty)
GAME_VAR(sheets)
GAME_VAR(add_animation)
GAME_VAR(animation_end)
GAME_VAR(damage)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kSoundHitStone = 10;
constexpr int32_t kSpriteStoneGolem = 84;

// Holds a pointer to the NameRef, read when Create runs. Values are doubles, so a true or false
// field such as changing_stage is set outside the tables.
struct Field {
    const NameRef* variable;
    double value;
};

// In the order the Create sets them; the take-off point and the flag follow.
const Field kFields[] = {
    {&v_move_speed, 3},
    {&v_move_speed_stage1, 4},
    {&v_attack_damage, 2},
    {&v_attack_start_range, 90},
    {&v_attack_range, 120},
    {&v_attack_pause_ticks_max, 45},
    {&v_attack_pause_ticks, 0},
    {&v_laser_damage, 2},
    {&v_laser_speed, 16},
    {&v_laser_max_cd, 180},
    {&v_laser_cd, 0},
    {&v_jump_damage, 5},
    {&v_jump_cd_max, 60},
    {&v_jump_cd, 0},
    {&v_jump_time, 45},
    {&v_jump_range, 350},
    {&v_jump_damage_range, 100},
    {&v_jump_height, 175},
    {&v_jump_dir, 0},
    {&v_jump_dist, 0},
    {&v_jump_ticks, 0},
};

// Kept apart from kFields because the take-off point is set between the two.
const Field kStageFields[] = {
    {&v_stage, 0}, {&v_stage_change_jumps, 0}, {&v_target_x, 0}, {&v_target_y, 0}, {&v_ntx, 0},
    {&v_nty, 0},
};

struct Animation {
    const char* name;
    int32_t first, last, fps;
};

// Both PREPARE_JUMP names share frames 10 to 13. ATTACK plays four frames at 16 a second, about a
// quarter of a second. At rate 0, JUMP stays on 18 and never passes the 18.99 at which
// AdvanceSheet calls animation_end, so its end cannot come from there.
const Animation kAnimations[] = {
    {"IDLE", 0, 0, 0},
    {"WALK", 1, 3, 6},
    {"ROTATE_HEAD", 5, 9, 6},
    {"PREPARE_JUMP", 10, 13, 6},
    {"PREPARE_JUMP_RANDOM", 10, 13, 6},
    {"JUMP", 18, 18, 0},
    {"LAND", 27, 30, 9},
    {"PREPARE_ATTACK", 19, 22, 6},
    {"ATTACK", 23, 26, 16},
};

} // namespace

GAME_EVENT(obj_stone_golem, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DAMAGE_SOUND, kSoundHitStone);
    // PreCreate runs before Create, so the inherited Create already finds 50 here.
    Game_Set(self, v_MAX_LIFE, 50);
    // The base step then skips its view test, and the boss goes on animating and moving off
    // screen.
    Game_Set(self, v_CULLABLE, false);
    Game_Set(self, v_USE_SPRITE_SHEETS, true);
    Game_Set(self, v_COLLIDEABLE, true);
}

GAME_EVENT(obj_stone_golem, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_state, "IDLE");
    for (const Field& f : kFields)
        Game_Set(self, *f.variable, f.value);
    // Begins as the spawn position, so the fields hold a real point before any jump.
    Game_Set(self, v_jump_start_x, Game_Get(self, v_x));
    Game_Set(self, v_jump_start_y, Game_Get(self, v_y));
    for (const Field& f : kStageFields)
        Game_Set(self, *f.variable, f.value);
    Game_Set(self, v_changing_stage, false);
    Game_SetElement(self, v_sheets, 0, kSpriteStoneGolem);
    // Read once and used for the whole table.
    const CValue add = Game_Get(self, v_add_animation);
    for (const Animation& a : kAnimations)
        Game_CallMethod(self, add, a.name, Game_Call(self, f_new_array, a.first, a.last, a.fps));
    // Bound after the inherited Create, which could otherwise put the base's methods back.
    // AdvanceSheet and the melee Strike look these fields up on the instance, so they reach the
    // golem's versions.
    Game_BindMethod(self, v_animation_end, GAME_METHOD_SYMBOL(obj_stone_golem, animation_end));
    Game_BindMethod(self, v_damage, GAME_METHOD_SYMBOL(obj_stone_golem, damage));
}
