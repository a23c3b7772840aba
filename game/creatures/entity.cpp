// obj_entity, the creature base: its definitions, the fields its Create sets, the methods it
// binds, and the save struct through which a creature outlives its chunk.
#include <cmath>

#include "game/link/game_script.h"

GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(DAMAGE_SOUND)
GAME_VAR(MAX_LIFE)
GAME_VAR(HAS_COLLISION)
GAME_VAR(SAVES)
GAME_VAR(state)
GAME_VAR(life)
GAME_VAR(move_speed)
GAME_VAR(target_distance)
GAME_VAR(follow_distance)
GAME_VAR(attack_dir)
GAME_VAR(attack_cd)
GAME_VAR(attack_damage)
GAME_VAR(attack_knockback)
GAME_VAR(random_loc)
GAME_VAR(wait_time)
GAME_VAR(walk_time)
GAME_VAR(damage)
GAME_VAR(get_random_location)
GAME_VAR(step_idle_walk)
GAME_VAR(step_targeting)
GAME_VAR(step_attacking)
GAME_VAR(attack)
GAME_VAR(animation_end)
GAME_VAR(load_data)
GAME_VAR(save_data)
GAME_VAR(walk_towards)
GAME_VAR(destroy_if_far_away)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(variable_struct_get)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kSoundHitSoft = 8;

struct Field {
    const NameRef* variable;
    double value;
};

const Field kCreateFields[] = {
    {&v_move_speed, 3},  {&v_target_distance, 400}, {&v_follow_distance, 600},
    {&v_attack_dir, 0},  {&v_attack_cd, 0},         {&v_attack_damage, 1},
    {&v_attack_knockback, 4},
};

struct Binding {
    const NameRef* variable;
    ScriptFunction entry;
};

} // namespace

GAME_EVENT(obj_entity, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DAMAGE_SOUND, kSoundHitSoft);
    Game_Set(self, v_MAX_LIFE, 3);
    Game_Set(self, v_HAS_COLLISION, true);
    Game_Set(self, v_SAVES, true);
}

GAME_EVENT(obj_entity, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_state, "IDLE");
    Game_Set(self, v_life, Game_Get(self, v_MAX_LIFE));
    for (const Field& f : kCreateFields)
        Game_Set(self, *f.variable, f.value);
    Game_Set(self, v_random_loc, Game_Call(self, f_new_array, Game_Get(self, v_x), Game_Get(self, v_y)));
    Game_Set(self, v_wait_time, 0);
    Game_Set(self, v_walk_time, 0);
    const double facing = Game_Script(lfc_Script_scr_random_range, self, -1, 1).Real();
    Game_Set(self, v_image_xscale, facing > 0 ? 1.0 : facing < 0 ? -1.0 : 0.0);
    const Binding bindings[] = {
        {&v_damage, GAME_METHOD_SYMBOL(obj_entity, damage)},
        {&v_get_random_location, GAME_METHOD_SYMBOL(obj_entity, get_random_location)},
        {&v_step_idle_walk, GAME_METHOD_SYMBOL(obj_entity, step_idle_walk)},
        {&v_step_targeting, GAME_METHOD_SYMBOL(obj_entity, step_targeting)},
        {&v_step_attacking, GAME_METHOD_SYMBOL(obj_entity, step_attacking)},
        {&v_attack, GAME_METHOD_SYMBOL(obj_entity, attack)},
        {&v_animation_end, GAME_METHOD_SYMBOL(obj_entity, animation_end)},
        {&v_load_data, GAME_METHOD_SYMBOL(obj_entity, load_data)},
        {&v_save_data, GAME_METHOD_SYMBOL(obj_entity, save_data)},
        {&v_walk_towards, GAME_METHOD_SYMBOL(obj_entity, walk_towards)},
        {&v_destroy_if_far_away, GAME_METHOD_SYMBOL(obj_entity, destroy_if_far_away)},
    };
    for (const Binding& b : bindings)
        Game_BindMethod(self, *b.variable, b.entry);
}

// Only the creature's kind, hit points and position are stored.
GAME_METHOD(obj_entity, save_data) {
    VVObjectBase* self = call.self;
    return Game_Call(self, f_new_object, "entity_object", Game_Get(self, v_object_index),
                     "save_life", Game_Get(self, v_life), "save_x", Game_Get(self, v_x), "save_y",
                     Game_Get(self, v_y));
}

GAME_METHOD(obj_entity, load_data) {
    VVObjectBase* self = call.self;
    const CValue data = call.Arg(0);
    const auto read = [&](const char* key, const CValue& fallback) {
        return Game_Call(self, f_variable_struct_exists, data, key).Bool()
                   ? Game_Call(self, f_variable_struct_get, data, key)
                   : fallback;
    };
    Game_Set(self, v_life, read("save_life", Game_Get(self, v_MAX_LIFE)));
    Game_Set(self, v_x, read("save_x", 0));
    Game_Set(self, v_y, read("save_y", 0));
    return CValue();
}
