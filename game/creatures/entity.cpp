// obj_entity, the creature base: its definitions, the fields its Create sets, the methods it
// binds, and the housekeeping of its Step that every creature runs before its own behaviour.
#include "game/link/game_script.h"

// Sets a creature up in two stages and then guards its Step. The definitions come first, because
// Create copies MAX_LIFE into life; Create then fills the fighting and wandering fields and stores
// the behaviour as methods in instance variables. Other code calls those methods through the
// variables, so a descendant can put its own in their place. Descendants run each inherited event
// first and then overwrite what differs.
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(paused)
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
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kSoundHitSoft = 8;
constexpr int32_t kObjMaster2d = 98;

struct Field {
    const NameRef* variable;
    double value;
};

// Defaults for a plain creature. A descendant's Create replaces them after its inherited call, as
// the capybearas do with damage 2 and knock-back 8.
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
    // A descendant that wants more must set it in its own PreCreate, after the inherited one: a
    // value set later would miss the copy into life.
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
    // The first wander target is the creature's own position. The first step_idle_walk therefore
    // measures a distance of 0 and draws a real target and fresh timers at once.
    Game_Set(self, v_random_loc, Game_Call(self, f_new_array, Game_Get(self, v_x), Game_Get(self, v_y)));
    Game_Set(self, v_wait_time, 0);
    Game_Set(self, v_walk_time, 0);
    // Only the sign of the draw is kept: 0.4 gives 1 and -0.4 gives -1.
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
    // Binding has to follow the inherited Create, which binds an empty animation_end; in the other
    // order that hook would replace the creature's own and no wind-up would lead to a strike.
    for (const Binding& b : bindings)
        Game_BindMethod(self, *b.variable, b.entry);
}

GAME_EVENT(obj_entity, Step_0) {
    // This return ends only this event. A descendant's Step that called it through event_inherited
    // goes on with its own lines, so it must make its own tests.
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    Game_Call(self, f_event_inherited);
    // The inherited Step has already run by now, so a pause holds back only the overlap handling
    // below.
    if (Game_GetGlobal(v_paused).Bool() || !Game_Get(self, v_HAS_COLLISION).Bool()) return;
    Game_Script(lfc_Script_scr_overlap, self, Game_GetBuiltin(self, v_id), kObjMaster2d);
}
