// The post-processing chain's stages: a shader and its uniform setter at each position of the
// two lists of obj_post_processing.
#include "game/link/game_script.h"

// Fills the two parallel lists that the draw loop of obj_post_processing walks: at one index, a
// shader and the method that sends its uniforms. scr_shader_stack_set_default looks the shader up
// in kKnownStages, binds its setter and hands both to scr_shader_stack_set, which writes them. The
// setters run later, between shader_set and the draw of their stage, because they send to
// whichever shader is current. They read the globals at that moment, so a changed strength takes
// effect without setting the stage again.
GAME_BUILTIN_VAR(application_surface)
GAME_VAR(shaders)
GAME_VAR(shader_uniforms)
GAME_VAR(TIME)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(TAA_STRENGTH)
GAME_VAR(BLOOM_BLUR_SIZE)
GAME_VAR(BLOOM_INTENSITY)
GAME_VAR(CA_STRENGTH)
GAME_VAR(VIGNETTE_STRENGTH)
GAME_VAR(VIGNETTE_RADIUS)
GAME_VAR(VIGNETTE_SOFTNESS)
GAME_VAR(VIGNETTE_COLOR)
GAME_VAR(CRT_SCANLINE_INTENSITY)
GAME_VAR(CRT_CURVATURE)
GAME_VAR(CRT_BRIGHTNESS)
GAME_VAR(CRT_CONTRAST)
GAME_VAR(CRT_COLOR_SHIFT)
GAME_VAR(GB_INTENSITY)
GAME_FUNCTION(ds_list_set)
GAME_FUNCTION(surface_get_texture)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)
GAME_FUNCTION(texture_get_texel_width)
GAME_FUNCTION(texture_get_texel_height)

namespace {

constexpr int32_t kObjPostProcessing = 104;
// In the shader list this makes the draw loop skip the stage; in the setter list it means the
// stage is drawn without sending uniforms.
constexpr int32_t kNone = -4;

// A uniform of the stage's shader: the components given, undefined for the rest.
void Uniform(VVObjectBase* self, const char* name, const CValue& x, const CValue& y = CValue(),
             const CValue& z = CValue()) {
    // The script takes undefined components as left out and picks the call with one, two or three
    // values by the last one present.
    Game_Script(lfc_Script_scr_shader_set_uniform_f, self, name, x, y, z, CValue());
}

CValue Global(const NameRef& name) {
    return Game_GetGlobal(name);
}

// Three components from elements 0 to 2 of a global array.
void ColorUniform(VVObjectBase* self, const char* name, const NameRef& global) {
    const CValue color = Game_GetGlobal(global);
    Uniform(self, name, color[0], color[1], color[2]);
}

// Calls a one-argument surface function on the application surface, for its texture as well as its
// size. verify_surfaces gives the work surfaces the same size, so the result also fits the picture
// a stage reads.
CValue ApplicationSize(VVObjectBase* self, const NameRef& function) {
    return Game_Call(self, function, Game_GetBuiltin(self, v_application_surface));
}

// The shaders the default stage knows, in order of comparison, with their setters (or none).
struct KnownStage {
    int32_t shader;
    ScriptFunction setter;
};
// Each shader number stands in one row only, so the order does not change the result.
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

// The number must match the anon function named in the kKnownStages row: shader 13 runs
// STAGE_SETTER(3).
#define STAGE_SETTER(n)                                                                            \
    GAME_ENTRY_SCRIPT(                                                                             \
        lfc_Script_anon_##n##_AT_scr_shader_stack_set_default_AT_scr_shader_stack_set_default,     \
        "scr_shader_stack_set_default.anon_" #n)

// Temporal smoothing.
STAGE_SETTER(0) {
    VVObjectBase* self = call.self;
    const CValue texture = ApplicationSize(self, f_surface_get_texture);
    Uniform(self, "u_texel", Game_Call(self, f_texture_get_texel_width, texture),
            Game_Call(self, f_texture_get_texel_height, texture));
    Uniform(self, "u_strength", Global(v_TAA_STRENGTH));
    return CValue();
}

// Bloom.
STAGE_SETTER(1) {
    Uniform(call.self, "blurSize", Global(v_BLOOM_BLUR_SIZE));
    Uniform(call.self, "intensity", Global(v_BLOOM_INTENSITY));
    return CValue();
}

// Chromatic aberration.
STAGE_SETTER(2) {
    Uniform(call.self, "u_resolution", Global(v_RES_WIDTH), Global(v_RES_HEIGHT));
    Uniform(call.self, "u_aberration_strength", Global(v_CA_STRENGTH));
    return CValue();
}

// Vignette.
STAGE_SETTER(3) {
    VVObjectBase* self = call.self;
    Uniform(self, "u_vignette_strength", Global(v_VIGNETTE_STRENGTH));
    Uniform(self, "u_vignette_radius", Global(v_VIGNETTE_RADIUS));
    Uniform(self, "u_vignette_softness", Global(v_VIGNETTE_SOFTNESS));
    ColorUniform(self, "u_vignette_color", v_VIGNETTE_COLOR);
    return CValue();
}

// Scanlines and curvature.
STAGE_SETTER(4) {
    VVObjectBase* self = call.self;
    // The Step event moves TIME on by 1/60 and sets it back to 0 at 999999.
    Uniform(self, "u_time", Global(v_TIME));
    Uniform(self, "u_resolution", Global(v_RES_WIDTH), Global(v_RES_HEIGHT));
    Uniform(self, "u_scanline_intensity", Global(v_CRT_SCANLINE_INTENSITY));
    Uniform(self, "u_curvature", Global(v_CRT_CURVATURE));
    Uniform(self, "u_brightness", Global(v_CRT_BRIGHTNESS));
    Uniform(self, "u_contrast", Global(v_CRT_CONTRAST));
    ColorUniform(self, "u_color_shift", v_CRT_COLOR_SHIFT);
    return CValue();
}

// Palette.
STAGE_SETTER(5) {
    VVObjectBase* self = call.self;
    // The third component is not a size: it carries GB_INTENSITY, so with the value set in Create
    // the shader receives width, height and 3.
    Uniform(self, "size", ApplicationSize(self, f_surface_get_width),
            ApplicationSize(self, f_surface_get_height), Global(v_GB_INTENSITY));
    return CValue();
}

// Pixelate.
STAGE_SETTER(6) {
    VVObjectBase* self = call.self;
    Uniform(self, "size", ApplicationSize(self, f_surface_get_width),
            ApplicationSize(self, f_surface_get_height));
    return CValue();
}

// Both lists are written at the same index, as the draw loop pairs them by position. Setting past
// the end of a list fills the gap with 0: position 2 of an empty list gives 0, 0, shader, and the
// loop skips entries that read as 0.
GAME_SCRIPT(scr_shader_stack_set) {
    const CValue post = kObjPostProcessing;
    Game_Call(call.self, f_ds_list_set, Game_GetOf(post, v_shaders), call.Arg(0), call.Arg(1));
    Game_Call(call.self, f_ds_list_set, Game_GetOf(post, v_shader_uniforms), call.Arg(0),
              call.Arg(2));
    return CValue();
}

// A shader of -4 empties the stage; one without a row in the table leaves the stage as it was.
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
        // Bound to the calling instance, not to the one whose draw loop runs it. The setters take
        // their values from globals and the application surface, so they need no field of the
        // caller.
        if (known.setter) setter = Game_MakeMethod(known.setter, call.self);
        Game_Script(lfc_Script_scr_shader_stack_set, call.self, stage, known.shader, setter);
        break;
    }
    return CValue();
}
