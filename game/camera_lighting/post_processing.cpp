// obj_post_processing: the full-screen chain's state, its effect parameters and its two work
// surfaces.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(application_surface)
GAME_VAR(surfaces)
GAME_VAR(shaders)
GAME_VAR(shader_uniforms)
GAME_VAR(screen_shake_ticks)
GAME_VAR(screen_shake_x)
GAME_VAR(screen_shake_y)
GAME_VAR(screen_shake_x_target)
GAME_VAR(screen_shake_y_target)
GAME_VAR(screen_shake_strength)
GAME_VAR(screen_shake_speed)
GAME_VAR(screen_shake_variance)
GAME_VAR(fade_alpha)
GAME_VAR(fading)
GAME_VAR(verify_surfaces)
GAME_VAR(free_surfaces)
GAME_VAR(TIME)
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
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;

struct Field {
    const NameRef* variable;
    double value;
};

const Field kShakeFields[] = {
    {&v_screen_shake_ticks, 0},    {&v_screen_shake_x, 0},        {&v_screen_shake_y, 0},
    {&v_screen_shake_x_target, 0}, {&v_screen_shake_y_target, 0}, {&v_screen_shake_strength, 15},
    {&v_screen_shake_speed, 3},    {&v_screen_shake_variance, 3},  {&v_fade_alpha, 0},
};

const Field kEffectGlobals[] = {
    {&v_TIME, 0},
    {&v_TAA_STRENGTH, 3},
    {&v_BLOOM_BLUR_SIZE, 1.0 / 768},
    {&v_BLOOM_INTENSITY, 0.2},
    {&v_CA_STRENGTH, 0.005},
    {&v_VIGNETTE_STRENGTH, 0.5},
    {&v_VIGNETTE_RADIUS, 0.35},
    {&v_VIGNETTE_SOFTNESS, 0.2},
};

const Field kCrtGlobals[] = {
    {&v_CRT_SCANLINE_INTENSITY, 0.2},
    {&v_CRT_CURVATURE, 0.02},
    {&v_CRT_BRIGHTNESS, 1},
    {&v_CRT_CONTRAST, 1},
};

bool SurfaceFits(VVObjectBase* self, const CValue& surface, const CValue& w, const CValue& h) {
    return Game_Call(self, f_surface_exists, surface).Bool() &&
           Game_Call(self, f_surface_get_width, surface) == w &&
           Game_Call(self, f_surface_get_height, surface) == h;
}

} // namespace

GAME_EVENT(obj_post_processing, Create_0) {
    Game_Set(self, v_depth, 9999);
    Game_Set(self, v_surfaces, Game_Call(self, f_new_array, kNoone, kNoone));
    Game_Set(self, v_shaders, Game_Call(self, f_ds_list_create));
    Game_Set(self, v_shader_uniforms, Game_Call(self, f_ds_list_create));
    for (const Field& f : kShakeFields)
        Game_Set(self, *f.variable, f.value);
    Game_Set(self, v_fading, false);
    for (const Field& f : kEffectGlobals)
        Game_SetGlobal(*f.variable, f.value);
    Game_SetGlobal(v_VIGNETTE_COLOR, Game_Call(self, f_new_array, 0, 0, 0));
    for (const Field& f : kCrtGlobals)
        Game_SetGlobal(*f.variable, f.value);
    Game_SetGlobal(v_CRT_COLOR_SHIFT, Game_Call(self, f_new_array, 1, 1, 1));
    Game_SetGlobal(v_GB_INTENSITY, 3);
    Game_BindMethod(self, v_verify_surfaces, GAME_METHOD_SYMBOL(obj_post_processing, verify_surfaces));
    Game_BindMethod(self, v_free_surfaces, GAME_METHOD_SYMBOL(obj_post_processing, free_surfaces));
}

GAME_METHOD(obj_post_processing, verify_surfaces) {
    VVObjectBase* self = call.self;
    const CValue application = Game_GetBuiltin(self, v_application_surface);
    // Before the first draw there is no application surface to match; the next call makes them.
    if (!Game_Call(self, f_surface_exists, application).Bool()) return CValue();
    const CValue w = Game_Call(self, f_surface_get_width, application);
    const CValue h = Game_Call(self, f_surface_get_height, application);
    for (int32_t i = 0; i < 2; ++i) {
        const CValue surface = Game_Get(self, v_surfaces)[i];
        if (SurfaceFits(self, surface, w, h)) continue;
        if (Game_Call(self, f_surface_exists, surface).Bool()) Game_Call(self, f_surface_free, surface);
        Game_SetElement(self, v_surfaces, i, Game_Call(self, f_surface_create, w, h));
    }
    return CValue();
}

GAME_METHOD(obj_post_processing, free_surfaces) {
    VVObjectBase* self = call.self;
    for (int32_t i = 0; i < 2; ++i) {
        const CValue surface = Game_Get(self, v_surfaces)[i];
        if (Game_Call(self, f_surface_exists, surface).Bool()) Game_Call(self, f_surface_free, surface);
    }
    return CValue();
}
