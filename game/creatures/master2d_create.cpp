// obj_master2d's Create: the base fields, the bound methods, and the state and animation
// services every drawn entity uses (change_state, set_sprite, add_sheet, replace_sheet,
// add_animation). The hooks (state_changed, animation_start, animation_end, draw_before,
// draw_after, lighting_uniforms) are empty in the base: their entries do nothing.
#include "game/link/game_script.h"

// Prepares what a drawn object needs before its descendants add to it, so their Create must call
// this one first. Animations flow from add_animation into the sprites map, and set_sprite copies
// the chosen one's frame range and speed into the fields that describe the current animation.
// State and sprite are separate: change_state does not touch the picture, and set_sprite does not
// touch the state. Both end by calling a hook through the instance, so a descendant's replacement
// is the one that runs.
GAME_BUILTIN_VAR(id)
GAME_VAR(z)
GAME_VAR(paused)
GAME_VAR(pause_speed)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(z_momentum)
GAME_VAR(culled)
GAME_VAR(sheets)
GAME_VAR(sprites)
GAME_VAR(sheet_index)
GAME_VAR(spr_min)
GAME_VAR(spr_max)
GAME_VAR(spr_fps)
GAME_VAR(sprite_id)
GAME_VAR(shadow_alpha)
GAME_VAR(previous_state)
GAME_VAR(state)
GAME_VAR(light_positions)
GAME_VAR(change_state)
GAME_VAR(state_changed)
GAME_VAR(set_sprite)
GAME_VAR(add_sheet)
GAME_VAR(replace_sheet)
GAME_VAR(add_animation)
GAME_VAR(draw_before)
GAME_VAR(draw_after)
GAME_VAR(draw_current)
GAME_VAR(draw_frame)
GAME_VAR(draw_current_shadow)
GAME_VAR(draw_frame_shadow)
GAME_VAR(draw_shadow)
GAME_VAR(shadow_uniforms)
GAME_VAR(lighting_uniforms)
GAME_VAR(add_momentum)
GAME_VAR(add_momentum_capped)
GAME_VAR(animation_end)
GAME_VAR(animation_start)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(ds_map_create)
GAME_FUNCTION(ds_map_add)
GAME_FUNCTION(ds_map_exists)
GAME_FUNCTION(ds_map_find_value)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(array_length)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;

struct Binding {
    const NameRef* variable;
    ScriptFunction entry;
};

// Builds the variable and the entry from one name, so a method cannot be bound under another's
// name by a slip in the tables.
#define BASE(name) {&v_##name, GAME_METHOD_SYMBOL(obj_master2d, name)}
const Binding kBeforeLights[] = {
    BASE(change_state), BASE(state_changed), BASE(set_sprite), BASE(add_sheet),
    BASE(replace_sheet), BASE(add_animation), BASE(draw_before), BASE(draw_after),
    BASE(draw_current), BASE(draw_frame),
};
const Binding kAfterLights[] = {
    BASE(draw_current_shadow), BASE(draw_frame_shadow), BASE(draw_shadow),
    BASE(shadow_uniforms), BASE(lighting_uniforms), BASE(add_momentum),
    BASE(add_momentum_capped), BASE(animation_end), BASE(animation_start),
};
#undef BASE

} // namespace

GAME_EVENT(obj_master2d, Create_0) {
    Game_Call(self, f_event_inherited);
    for (const NameRef* zero : {&v_z, &v_pause_speed, &v_x_momentum, &v_y_momentum, &v_z_momentum})
        Game_Set(self, *zero, 0);
    Game_Set(self, v_paused, false);
    Game_Set(self, v_culled, false);
    // Not an array yet: add_sheet relies on array_length giving 0 for this value, so that the
    // first sheet is stored at index 0 and the field becomes an array.
    Game_Set(self, v_sheets, kNoone);
    // A map is not freed with the instance that holds its handle; CleanUp destroys it through this
    // field, so the handle must not be overwritten.
    Game_Set(self, v_sprites, Game_Call(self, f_ds_map_create));
    for (const NameRef* zero : {&v_sheet_index, &v_spr_min, &v_spr_max, &v_spr_fps})
        Game_Set(self, *zero, 0);
    // The name is in place before any animation is added, so a first set_sprite("IDLE") returns
    // early. Until another name is accepted, the zero range and speed set above serve as the idle
    // animation.
    Game_Set(self, v_sprite_id, "IDLE");
    Game_Set(self, v_shadow_alpha, 0);
    Game_Set(self, v_previous_state, "IDLE");
    Game_Set(self, v_state, "IDLE");
    for (const Binding& b : kBeforeLights)
        Game_BindMethod(self, *b.variable, b.entry);
    Game_Set(self, v_light_positions, Game_Call(self, f_new_array));
    for (const Binding& b : kAfterLights)
        Game_BindMethod(self, *b.variable, b.entry);
}

// The new state is not compared with the old one. Asking for the current state again makes
// previous_state equal to state and still runs the hook.
GAME_METHOD(obj_master2d, change_state) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_previous_state, Game_Get(self, v_state));
    Game_Set(self, v_state, call.Arg(0));
    // Called last, so the hook can read both fields: after "IDLE" to "ATTACKING" it finds "IDLE"
    // in previous_state and "ATTACKING" in state.
    Game_CallMethod(self, Game_Get(self, v_state_changed));
    return CValue();
}

GAME_METHOD(obj_master2d, set_sprite) {
    VVObjectBase* self = call.self;
    const CValue name = call.Arg(0);
    // The cheap test first: either one does nothing.
    if (Game_Equals(self, v_sprite_id, name)) return CValue();
    // A step may go on after its instance was destroyed, so the instance is checked before its map
    // is used.
    if (!Game_Call(self, f_instance_exists, Game_GetBuiltin(self, v_id)).Bool()) return CValue();
    const CValue sprites = Game_Get(self, v_sprites);
    // An unknown name leaves the current animation and sprite_id as they were, so code that waits
    // for the new name to end would wait in vain.
    if (!Game_Call(self, f_ds_map_exists, sprites, name).Bool()) return CValue();
    Game_Set(self, v_sprite_id, name);
    const CValue animation = Game_Call(self, f_ds_map_find_value, sprites, name);
    // Two names with the same range and speed share their frames, so switching between them keeps
    // the current frame instead of starting over.
    if (animation[0] != Game_Get(self, v_spr_min) || animation[1] != Game_Get(self, v_spr_max) ||
        animation[2] != Game_Get(self, v_spr_fps)) {
        Game_Set(self, v_spr_min, animation[0]);
        Game_Set(self, v_spr_max, animation[1]);
        Game_Set(self, v_spr_fps, animation[2]);
        // A negative speed starts from the last frame: [5, 8, -8] begins at 8, while [5, 8, 8]
        // begins at 5.
        Game_Set(self, v_sheet_index, animation[2] < CValue(0) ? animation[1] : animation[0]);
    }
    // Runs whenever the name has changed, even if the range stayed the same.
    Game_CallMethod(self, Game_Get(self, v_animation_start));
    return CValue();
}

GAME_METHOD(obj_master2d, add_sheet) {
    VVObjectBase* self = call.self;
    // The length is the next free index: with two sheets at 0 and 1, the new one goes to 2.
    const int32_t at = Game_Call(self, f_array_length, Game_Get(self, v_sheets)).Int();
    Game_SetElement(self, v_sheets, at, call.Arg(0));
    return CValue();
}

GAME_METHOD(obj_master2d, replace_sheet) {
    // The index comes first, then the sheet. Indices follow the order of the add_sheet calls, so a
    // descendant that reorders them changes what a replacement hits.
    Game_SetElement(call.self, v_sheets, call.Arg(0).Int(), call.Arg(1));
    return CValue();
}

// The map keeps the first animation stored under a name.
GAME_METHOD(obj_master2d, add_animation) {
    VVObjectBase* self = call.self;
    // The second argument must be an array of first frame, last frame and speed, such as [1, 4,
    // 8], because set_sprite reads elements 0 to 2.
    Game_Call(self, f_ds_map_add, Game_Get(self, v_sprites), call.Arg(0), call.Arg(1));
    return CValue();
}
