// obj_post_processing: presents the room picture. Its Step moves the screen shake, the shader
// clock and the fade; its Draw GUI draws application_surface at the shake offset through the
// shader chain (ping-ponging between two work surfaces) under the brightness and fade veils. The
// GUI layer is scaled to the window's rectangle for it, so the picture is drawn filtered when it
// is scaled.
#include "game/camera_lighting/screen_still.h"
#include "game/camera_lighting/shader_check.h"
#include "game/saves/save_files.h"
#include "game/link/game_script.h"

#include <cmath>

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
GAME_VAR(shader)
GAME_VAR(POST_PROCESSING)
GAME_VAR(BRIGHTNESS)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_FUNCTION(application_surface_draw_enable)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(draw_clear)
GAME_FUNCTION(draw_surface)
GAME_FUNCTION(draw_set_alpha)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_rectangle)
GAME_FUNCTION(shader_set)
GAME_FUNCTION(shader_reset)
GAME_FUNCTION(string)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(gpu_get_texfilter)
GAME_FUNCTION(gpu_set_texfilter)
GAME_FUNCTION(window_get_width)
GAME_FUNCTION(window_get_height)
GAME_FUNCTION(display_get_gui_width)
GAME_FUNCTION(display_get_gui_height)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 16777215;
constexpr double kClockEnd = 999999;
constexpr double kClockStep = 1.0 / 60;
constexpr double kFadeStep = 1.0 / 90;
constexpr double kBrightnessVeil = 0.8;

struct Field {
    const NameRef* variable;
    double value;
};

const Field kShakeFields[] = {
    {&v_screen_shake_ticks, 0},    {&v_screen_shake_x, 0},        {&v_screen_shake_y, 0},
    {&v_screen_shake_x_target, 0}, {&v_screen_shake_y_target, 0}, {&v_screen_shake_strength, 15},
    {&v_screen_shake_speed, 3},    {&v_screen_shake_variance, 3}, {&v_fade_alpha, 0},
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

CValue Approach(VVObjectBase* self, const CValue& value, const CValue& target, double amount) {
    return Game_Script(lfc_Script_scr_approach, self, value, target, amount);
}

// The shake of one axis goes toward its target, plus or minus the strength, by the speed and a
// random extra, and turns round on arrival; a target that is neither becomes the strength.
void AimAxis(VVObjectBase* self, const NameRef& target) {
    const CValue strength = Game_Get(self, v_screen_shake_strength);
    const CValue negative = -strength.Real();
    if (Game_Get(self, target) != strength && Game_Get(self, target) != negative)
        Game_Set(self, target, strength);
}

void MoveAxis(VVObjectBase* self, const NameRef& offset, const NameRef& target) {
    const double extra =
        Game_Script(lfc_Script_scr_random_range, self, 0, Game_Get(self, v_screen_shake_variance))
            .Real();
    Game_Set(self, offset,
             Approach(self, Game_Get(self, offset), Game_Get(self, target),
                      Game_Get(self, v_screen_shake_speed).Real() + extra));
}

void TurnAxis(VVObjectBase* self, const NameRef& offset, const NameRef& target) {
    if (Game_Get(self, offset) == Game_Get(self, target))
        Game_Set(self, target, -Game_Get(self, target).Real());
}

void Shake(VVObjectBase* self) {
    if (Game_Get(self, v_screen_shake_ticks) > CValue(0)) {
        Game_Set(self, v_screen_shake_ticks, Game_Get(self, v_screen_shake_ticks).Real() - 1);
        AimAxis(self, v_screen_shake_x_target);
        AimAxis(self, v_screen_shake_y_target);
        MoveAxis(self, v_screen_shake_x, v_screen_shake_x_target);
        MoveAxis(self, v_screen_shake_y, v_screen_shake_y_target);
        TurnAxis(self, v_screen_shake_x, v_screen_shake_x_target);
        TurnAxis(self, v_screen_shake_y, v_screen_shake_y_target);
    } else {
        Game_Set(self, v_screen_shake_x, 0);
        Game_Set(self, v_screen_shake_y, 0);
    }
}

// A full-screen black rectangle at that alpha; the alpha and colour are reset after it. Without
// alpha it would leave every pixel as it is, so it is not drawn.
void Veil(VVObjectBase* self, double alpha) {
    if (alpha <= 0) return;
    Game_Call(self, f_draw_set_alpha, alpha);
    Game_Call(self, f_draw_set_colour, kBlack);
    Game_Call(self, f_draw_rectangle, 0, 0, Game_GetGlobal(v_RES_WIDTH),
              Game_GetGlobal(v_RES_HEIGHT), false);
    Game_Call(self, f_draw_set_alpha, 1);
    Game_Call(self, f_draw_set_colour, kWhite);
}

// Whether the chain entry is a stage that draws: not switched off, set and compiled.
bool StageActive(VVObjectBase* self, const CValue& shader) {
    if (shader == CValue(kNoone) || Game_Call(self, f_string, shader).Text() == "0") return false;
    return ShaderCheck_Usable(self, shader);
}

// The shaken picture through every active stage; the surface that holds the result.
CValue DrawChain(VVObjectBase* self, const CValue& application) {
    Game_CallMethod(self, Game_Get(self, v_verify_surfaces));
    const CValue work[2] = {Game_Get(self, v_surfaces)[0], Game_Get(self, v_surfaces)[1]};
    Game_Call(self, f_surface_set_target, work[0]);
    Game_Call(self, f_draw_clear, kBlack);
    Game_Call(self, f_draw_surface, application, Game_Get(self, v_screen_shake_x),
              Game_Get(self, v_screen_shake_y));
    Game_Call(self, f_surface_reset_target);
    const CValue shaders = Game_Get(self, v_shaders);
    const CValue setters = Game_Get(self, v_shader_uniforms);
    const int32_t n = Game_Call(self, f_ds_list_size, shaders).Int();
    int32_t count = 0;
    bool flip = false;
    for (int32_t i = 0; i < n; ++i) {
        Game_Set(self, v_shader, Game_Call(self, f_ds_list_find_value, shaders, i));
        const CValue shader = Game_Get(self, v_shader);
        if (!StageActive(self, shader)) continue;
        ++count;
        flip = !flip;
        Game_Call(self, f_surface_set_target, work[flip ? 1 : 0]);
        Game_Call(self, f_draw_clear, kBlack);
        Game_Call(self, f_shader_set, shader);
        const CValue setter = Game_Call(self, f_ds_list_find_value, setters, i);
        if (setter != CValue(kNoone)) Game_CallMethod(self, setter);
        Game_Call(self, f_draw_surface, work[flip ? 0 : 1], 0, 0);
        Game_Call(self, f_shader_reset);
        Game_Call(self, f_surface_reset_target);
    }
    return work[count > 0 && flip ? 1 : 0];
}

// Whether the surface drawn at (x, y) in the GUI layer lands on the window pixel for pixel: the
// GUI layer, the window and the surface of one size and whole-pixel offsets. Filtering then gives
// the same picture, at half again the cost of a full-window pass on a software renderer.
bool PixelForPixel(VVObjectBase* self, const CValue& surface, const CValue& x, const CValue& y) {
    const CValue w = Game_Call(self, f_window_get_width);
    const CValue h = Game_Call(self, f_window_get_height);
    return Game_Call(self, f_display_get_gui_width) == w &&
           Game_Call(self, f_display_get_gui_height) == h &&
           Game_Call(self, f_surface_get_width, surface) == w &&
           Game_Call(self, f_surface_get_height, surface) == h &&
           x.Real() == std::floor(x.Real()) && y.Real() == std::floor(y.Real());
}

// The loading screen, drawn over everything by the chunk loader, hides the world entirely while
// a world is loaded or generated: nothing of it is drawn then.
bool Covered(VVObjectBase* self) {
    return (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) &&
           Game_Call(self, f_instance_exists, kObjChunkLoader).Bool();
}

} // namespace

GAME_EVENT(obj_post_processing, Create_0) {
    Game_Set(self, v_depth, 9999);
    Game_Call(self, f_application_surface_draw_enable, false);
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
    Game_BindMethod(self, v_verify_surfaces,
                    GAME_METHOD_SYMBOL(obj_post_processing, verify_surfaces));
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
        if (Game_Call(self, f_surface_exists, surface).Bool())
            Game_Call(self, f_surface_free, surface);
        Game_SetElement(self, v_surfaces, i, Game_Call(self, f_surface_create, w, h));
    }
    return CValue();
}

GAME_METHOD(obj_post_processing, free_surfaces) {
    VVObjectBase* self = call.self;
    for (int32_t i = 0; i < 2; ++i) {
        const CValue surface = Game_Get(self, v_surfaces)[i];
        if (Game_Call(self, f_surface_exists, surface).Bool())
            Game_Call(self, f_surface_free, surface);
    }
    return CValue();
}

GAME_EVENT(obj_post_processing, Step_0) {
    // A load or a passage waiting for its world's files goes on here, in every room.
    SaveFile_StepEntry(self);
    Shake(self);
    Game_SetGlobal(v_TIME, Approach(self, Game_GetGlobal(v_TIME), kClockEnd, kClockStep));
    if (Game_GetGlobal(v_TIME).Real() >= kClockEnd) Game_SetGlobal(v_TIME, 0);
    // An undefined direction (scr_fade without an argument) fades back.
    const CValue fading = Game_Get(self, v_fading);
    const double fadeTarget = !fading.IsUndefined() && fading.Bool() ? 1 : 0;
    Game_Set(self, v_fade_alpha,
             Approach(self, Game_Get(self, v_fade_alpha), fadeTarget, kFadeStep));
}

GAME_EVENT(obj_post_processing, Draw_64) {
    if (Covered(self)) return;
    CValue shown, x, y;
    if (!ScreenStill_Get(self, &shown, &x, &y)) {
        shown = Game_GetBuiltin(self, v_application_surface);
        x = Game_Get(self, v_screen_shake_x);
        y = Game_Get(self, v_screen_shake_y);
        if (Game_GetGlobal(v_POST_PROCESSING).Bool()) {
            shown = DrawChain(self, shown);
            x = y = 0;
        }
        ScreenStill_Keep(self, shown, x, y);
    }
    const CValue filter = Game_Call(self, f_gpu_get_texfilter);
    Game_Call(self, f_gpu_set_texfilter, !PixelForPixel(self, shown, x, y));
    Game_Call(self, f_draw_surface, shown, x, y);
    Game_Call(self, f_gpu_set_texfilter, filter);
    Veil(self, (1 - Game_GetGlobal(v_BRIGHTNESS).Real()) * kBrightnessVeil);
    Veil(self, Game_Get(self, v_fade_alpha).Real());
}
