// The post-processing chain's stages: a shader and its uniform setter at each position of the
// two lists of obj_post_processing.
#include "game/link/game_script.h"

GAME_VAR(shaders)
GAME_VAR(shader_uniforms)
GAME_FUNCTION(ds_list_set)

namespace {

constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kNone = -4;

// The shaders the default stage knows, in order of comparison, with their setters (or none).
struct KnownStage {
    int32_t shader;
    ScriptFunction setter;
};
const KnownStage kKnownStages[] = {
    {11, lfc_Script_anon_0_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default},
    {4, lfc_Script_anon_1_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default},
    {5, lfc_Script_anon_2_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default},
    {13, lfc_Script_anon_3_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default},
    {6, lfc_Script_anon_4_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default},
    {7, lfc_Script_anon_5_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default},
    {10, lfc_Script_anon_6_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default},
    {12, nullptr},
    {9, nullptr},
    {8, nullptr},
};

} // namespace

GAME_SCRIPT(scr_shader_stack_set) {
    const CValue post = kObjPostProcessing;
    Game_Call(call.self, f_ds_list_set, Game_GetOf(post, v_shaders), call.Arg(0), call.Arg(1));
    Game_Call(call.self, f_ds_list_set, Game_GetOf(post, v_shader_uniforms), call.Arg(0), call.Arg(2));
    return CValue();
}

GAME_SCRIPT(scr_shader_stack_set_default) {
    const CValue stage = call.Arg(0);
    const CValue shader = call.Arg(1);
    if (shader == CValue(kNone)) {
        Game_Script(lfc_Script_scr_shader_stack_set, call.self, stage, kNone, kNone);
        return CValue();
    }
    for (const KnownStage& known : kKnownStages) {
        if (shader != CValue(known.shader)) continue;
        CValue setter = kNone;
        if (known.setter) setter = Game_MakeMethod(known.setter, call.self);
        Game_Script(lfc_Script_scr_shader_stack_set, call.self, stage, known.shader, setter);
        break;
    }
    return CValue();
}
