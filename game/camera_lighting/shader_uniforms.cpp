// Shader uniforms by name: a float uniform of the current shader from one to four values, the
// sprite shaders' defaults, and the menu toggle that picks a shader for a stage of the chain.
#include "game/link/game_script.h"

// Sends float uniforms by name to the current shader, and sets up the menu buttons that choose a
// shader for a chain stage. A shader must be set before a uniform is sent, since the handle is
// looked up in shader_current. A button compares its own shader with the stage's entry in the list
// of obj_post_processing, and its activate method passes the pair to scr_shader_stack_set_default.
GAME_VAR(TIME)
GAME_VAR(shaders)
GAME_VAR(shader)
GAME_VAR(shader_index)
GAME_VAR(ACTIVATED)
GAME_VAR(activate)
GAME_FUNCTION(shader_get_uniform)
GAME_FUNCTION(shader_current)
GAME_FUNCTION(shader_set)
GAME_FUNCTION(shader_set_uniform_f)
GAME_FUNCTION(texture_get_texel_width)
GAME_FUNCTION(texture_get_texel_height)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(string)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kShaderGlow = 2;
constexpr int32_t kShaderOutline = 3;
constexpr int32_t kObjPostProcessing = 104;

// A left-out component reads as noone.
CValue Component(const CScriptCall& call, int32_t i) {
    return call.Arg(i).IsUndefined() ? CValue(kNoone) : call.Arg(i);
}

void SetUniform(VVObjectBase* self, const char* name, const CValue& x, const CValue& y = kNoone,
                const CValue& z = kNoone, const CValue& w = kNoone) {
    Game_Script(lfc_Script_scr_shader_set_uniform_f, self, name, x, y, z, w);
}

// An index past the end of the list gives undefined, which scr_shader_button handles.
CValue SlotValue(VVObjectBase* self, const CValue& index) {
    const CValue list = Game_GetOf(kObjPostProcessing, v_shaders);
    return Game_Call(self, f_ds_list_find_value, list, index);
}

} // namespace

// The components are tested from the last to the first, so an absent one before a present one is
// sent as the number -4.
GAME_SCRIPT(scr_shader_set_uniform_f) {
    VVObjectBase* self = call.self;
    const CValue handle =
        Game_Call(self, f_shader_get_uniform, Game_Call(self, f_shader_current), call.Arg(0));
    const CValue x = call.Arg(1);
    const CValue y = Component(call, 2);
    const CValue z = Component(call, 3);
    const CValue w = Component(call, 4);
    const CValue none = kNoone;
    // A real value of -4 in the last place counts as left out: x 2 and y -4 with nothing after
    // them send 2 alone.
    if (w != none)
        Game_Call(self, f_shader_set_uniform_f, handle, x, y, z, w);
    else if (z != none)
        Game_Call(self, f_shader_set_uniform_f, handle, x, y, z);
    else if (y != none)
        Game_Call(self, f_shader_set_uniform_f, handle, x, y);
    else
        Game_Call(self, f_shader_set_uniform_f, handle, x);
    return CValue();
}

// Leaves the shader set, so the caller draws with it and resets it afterwards. Shaders other than
// the outline and glow ones are set without uniforms, and the texture is then not used.
GAME_SCRIPT(scr_shader_default) {
    VVObjectBase* self = call.self;
    const CValue shader = call.Arg(0);
    const CValue texture = call.Arg(1);
    Game_Call(self, f_shader_set, shader);
    if (shader == CValue(kShaderOutline)) {
        SetUniform(self, "u_texelSize", Game_Call(self, f_texture_get_texel_width, texture),
                   Game_Call(self, f_texture_get_texel_height, texture));
        SetUniform(self, "u_outlineColor", 1, 1, 1, 1);
        SetUniform(self, "u_outlineWidth", 3);
    } else if (shader == CValue(kShaderGlow)) {
        SetUniform(self, "u_time", Game_GetGlobal(v_TIME));
        SetUniform(self, "u_texel_size", Game_Call(self, f_texture_get_texel_width, texture),
                   Game_Call(self, f_texture_get_texel_height, texture));
        SetUniform(self, "u_glow_strength", 2);
        SetUniform(self, "u_glow_size", 4);
    }
    return CValue();
}

GAME_SCRIPT(scr_shader_button) {
    VVObjectBase* self = call.self;
    const CValue index = call.Arg(0);
    const CValue shader = call.Arg(1);
    // Kept as fields because activate runs later and reads them from the instance.
    Game_Set(self, v_shader, shader);
    Game_Set(self, v_shader_index, index);
    Game_Set(self, v_ACTIVATED, shader == SlotValue(self, index));
    // The button for no shader also counts as active when its stage was never filled. With an
    // empty list and index 2 the slot is undefined, so the comparison above gives false and this
    // sets it to true; a slot padded with 0 does the same.
    if (!Game_Get(self, v_ACTIVATED).Bool() && shader == CValue(kNoone)) {
        const CValue slot = SlotValue(self, index);
        if (slot.IsUndefined() || Game_Call(self, f_string, slot).Text() == "0")
            Game_Set(self, v_ACTIVATED, true);
    }
    Game_BindMethod(self, v_activate,
                    lfc_Script_activate_AT_scr_shader_button_AT_scr_shader_button);
    return CValue();
}

GAME_ENTRY_SCRIPT(lfc_Script_activate_AT_scr_shader_button_AT_scr_shader_button,
                  "scr_shader_button.activate") {
    VVObjectBase* self = call.self;
    // Goes through the default script so that the shader's uniform setter is stored with it.
    Game_Script(lfc_Script_scr_shader_stack_set_default, self, Game_Get(self, v_shader_index),
                Game_Get(self, v_shader));
    return CValue();
}
