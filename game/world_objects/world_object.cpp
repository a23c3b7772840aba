// obj_world_object: the base of everything that stands on a chunk tile: hit points with a
// delayed regain, the required mining level, drops, sounds, activation and its save struct.
#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "game/world_objects/world_object_sound.h"

// Keeps a world object's settings and state as instance variables and its behaviour as methods
// bound by name. PreCreate fills in default settings; Create then copies MAX_LIFE into life and
// binds the methods. A hit enters through damage, which lowers life, restarts the regain delay
// and, once life is used up, calls destroy, which calls drops. Step counts the delay down and
// refills life when it reaches 0. life and life_regain_delay belong together, so saving and
// loading carry both.
GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(BLOCKS_SELECTION)
GAME_VAR(DAMAGEABLE)
GAME_VAR(MAX_LIFE)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(DROP_ITEM)
GAME_VAR(REQUIRED_MINING_LEVEL)
GAME_VAR(ACTIVATE_TEXT)
GAME_VAR(ACTIVATABLE)
GAME_VAR(life)
GAME_VAR(life_regain_delay)
GAME_VAR(owning_tile)
GAME_VAR(damage_wobble_time)
GAME_VAR(damage_wobble_time_max)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(activate)
GAME_VAR(drops)
GAME_VAR(place)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(damage)
GAME_VAR(destroy)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(variable_struct_get)
GAME_FUNCTION(int64)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

// GameMaker's noone, used here both for no drop item and for no owning tile.
constexpr int32_t kNoone = -4;
constexpr int32_t kSoundHitSoft = 8;
constexpr int32_t kSoundRefused = 12;
constexpr int32_t kFontMain = 3;
// Counted in steps: Step_0 takes 1 off per step, so life comes back after 120 steps without
// another hit.
constexpr double kRegainDelay = 120;
constexpr double kWobble = 20;

// Calls through the name bound on the instance, so a different method bound to that name is the
// one that runs.
CValue Method(VVObjectBase* self, const NameRef& method) {
    return Game_CallMethodOf(self, CValue::Object(self), method);
}

} // namespace

GAME_EVENT(obj_world_object, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_BLOCKS_SELECTION, true);
    Game_Set(self, v_DAMAGEABLE, true);
    Game_Set(self, v_MAX_LIFE, 1);
    Game_Set(self, v_HIT_SOUND, kSoundHitSoft);
    Game_Set(self, v_PLACE_SOUND, kSoundHitSoft);
    Game_Set(self, v_DROP_ITEM, kNoone);
    // An int64 zero, the same value damage assumes when no level is passed, so by default a hit
    // without a level is accepted.
    Game_Set(self, v_REQUIRED_MINING_LEVEL, Game_Call(self, f_int64, 0));
    Game_Set(self, v_ACTIVATE_TEXT, "Activate");
    Game_Set(self, v_ACTIVATABLE, false);
}

GAME_EVENT(obj_world_object, Create_0) {
    Game_Call(self, f_event_inherited);
    // Needs MAX_LIFE in its final state; a later change reaches life only through the refill in
    // Step_0.
    Game_Set(self, v_life, Game_Get(self, v_MAX_LIFE));
    Game_Set(self, v_life_regain_delay, 0);
    Game_Set(self, v_owning_tile, kNoone);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_world_object, activate));
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_world_object, drops));
    Game_BindMethod(self, v_place, GAME_METHOD_SYMBOL(obj_world_object, place));
    Game_BindMethod(self, v_save_data, GAME_METHOD_SYMBOL(obj_world_object, save_data));
    Game_BindMethod(self, v_load_data, GAME_METHOD_SYMBOL(obj_world_object, load_data));
    Game_BindMethod(self, v_damage, GAME_METHOD_SYMBOL(obj_world_object, damage));
    Game_BindMethod(self, v_destroy, GAME_METHOD_SYMBOL(obj_world_object, destroy));
}

// Nothing moves, regains or animates while a world loads or generates.
GAME_EVENT(obj_world_object, Step_0) {
    // This return comes before the inherited step too, so the regain delay stands still during a
    // load.
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return;
    Game_Call(self, f_event_inherited);
    const CValue delay =
        Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_life_regain_delay), 0, 1);
    Game_Set(self, v_life_regain_delay, delay);
    // The refill is complete, not gradual, and repeats on each step while the delay is 0. Code
    // that lowers life must therefore also set the delay, or the next step undoes it.
    if (delay == CValue(0)) Game_Set(self, v_life, Game_Get(self, v_MAX_LIFE));
}

GAME_METHOD(obj_world_object, activate) {
    return CValue();
}

GAME_METHOD(obj_world_object, drops) {
    const CValue item = Game_Get(call.self, v_DROP_ITEM);
    // An object without a drop item spawns nothing.
    if (item == CValue(kNoone)) return CValue();
    DroppedItem_Despawning(
        Game_Script(lfc_Script_scr_spawn_item, call.self,
                    Game_Script(lfc_Script_scr_create_itemstack, call.self, item, 1)));
    return CValue();
}

GAME_METHOD(obj_world_object, place) {
    WorldObject_PlaySound(call.self, Game_Get(call.self, v_PLACE_SOUND));
    return CValue();
}

GAME_METHOD(obj_world_object, save_data) {
    VVObjectBase* self = call.self;
    // The arguments alternate key and value. The keys "life" and "life_regain_delay" must match
    // the variable names load_data looks up; "object" is not read there.
    return Game_Call(self, f_new_object, "object", Game_Get(self, v_object_index), "life",
                     Game_Get(self, v_life), "life_regain_delay",
                     Game_Get(self, v_life_regain_delay));
}

GAME_METHOD(obj_world_object, load_data) {
    VVObjectBase* self = call.self;
    const CValue data = call.Arg(0);
    // A field absent from the data keeps the value the instance already has, so a partial save
    // still loads.
    for (const NameRef* field : {&v_life, &v_life_regain_delay})
        if (Game_Call(self, f_variable_struct_exists, data, field->name).Bool())
            Game_Set(self, *field, Game_Call(self, f_variable_struct_get, data, field->name));
    return CValue();
}

GAME_METHOD(obj_world_object, damage) {
    VVObjectBase* self = call.self;
    // Both arguments are optional: the level falls back to 0 and the amount to 1.
    const CValue level = call.Arg(0).IsUndefined() ? Game_Call(self, f_int64, 0) : call.Arg(0);
    const CValue amount = call.Arg(1).IsUndefined() ? CValue(1) : call.Arg(1);
    if (!Game_Get(self, v_DAMAGEABLE).Bool()) return CValue();
    // A level equal to the required one is enough. A refused hit leaves life and the regain delay
    // untouched.
    if (level < Game_Get(self, v_REQUIRED_MINING_LEVEL)) {
        WorldObject_PlaySound(self, kSoundRefused);
        Game_Script(lfc_Script_scr_float_text, self, "Need better tools...", Game_Get(self, v_x),
                    Game_Get(self, v_y).Real() + 1, kFontMain);
        return CValue();
    }
    // Life may go below zero: 3 life less 5 damage gives -2, which destroys the object just as 0
    // does.
    Game_Set(self, v_life, Game_Get(self, v_life).Real() - amount.Real());
    Game_Set(self, v_life_regain_delay, kRegainDelay);
    if (!(Game_Get(self, v_life) > CValue(0))) Method(self, v_destroy);
    WorldObject_PlaySound(self, Game_Get(self, v_HIT_SOUND));
    // A new hit restarts the wobble at 20 instead of adding to what is left.
    Game_Set(self, v_damage_wobble_time, kWobble);
    Game_Set(self, v_damage_wobble_time_max, kWobble);
    return CValue();
}

GAME_METHOD(obj_world_object, destroy) {
    // drops runs after this call and still reads DROP_ITEM, as damage then reads HIT_SOUND, so the
    // order relies on the instance staying readable after instance_destroy, as it does in
    // GameMaker.
    Game_Call(call.self, f_instance_destroy, CValue::Object(call.self));
    Method(call.self, v_drops);
    return CValue();
}
