// Floating text: scr_float_text makes an obj_float_text, a message that rises 128 pixels above
// its point while slowing down, then fades out and removes itself.
#include "game/link/game_script.h"

// Creates a message and animates it in two phases driven by one step event: y_pos climbs to
// y_final, then image_alpha falls to zero and the instance is destroyed. The instance's own y
// stays at the starting point, and drawing subtracts y_pos from it. The script fills in the text
// and font after the create events have run, so those events see only the defaults.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_alpha)
GAME_VAR(world_scale)
GAME_VAR(TEXT)
GAME_VAR(FONT)
GAME_VAR(y_pos)
GAME_VAR(y_final)
GAME_VAR(white)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(max)
GAME_FUNCTION(make_colour_rgb)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_alpha)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_text)

namespace {

constexpr int32_t kObjFloatText = 37;
constexpr int32_t kFontMain = 3;
constexpr int32_t kNoFont = -4;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignCentre = 1;
constexpr double kRise = 128;
constexpr double kRiseDivisor = 20;
constexpr double kFadePerStep = 0.02;

CValue Or(const CValue& value, const CValue& fallback) {
    return value.IsUndefined() ? fallback : value;
}

CValue Approach(VVObjectBase* self, const CValue& value, const CValue& target, const CValue& step) {
    return Game_Script(lfc_Script_scr_approach, self, value, target, step);
}

} // namespace

GAME_SCRIPT(scr_float_text) {
    VVObjectBase* self = call.self;
    // The fallback is read even when an argument is given, so the calling instance needs its own x
    // and y either way.
    const CValue x = Or(call.Arg(1), Game_Get(self, v_x));
    const CValue y = Or(call.Arg(2), Game_Get(self, v_y));
    const CValue font = Or(call.Arg(3), kFontMain);
    const CValue text = Game_Call(self, f_instance_create_layer, x, y, "Instances", kObjFloatText);
    // Written after creation because PreCreate_0 sets both variables and would overwrite anything
    // earlier.
    Game_SetOf(text, v_FONT, font);
    Game_SetOf(text, v_TEXT, call.Arg(0));
    return CValue();
}

GAME_EVENT(obj_float_text, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_TEXT, "TEXT");
    Game_Set(self, v_FONT, kFontMain);
}

GAME_EVENT(obj_float_text, Create_0) {
    // Lower depths are drawn in front, so a message further down the room covers one above it: y
    // 640 at scale 4 gives -160. It is set once and does not change during the rise.
    Game_Set(self, v_depth, -Game_Get(self, v_y).Real() / Game_GetGlobal(v_world_scale).Real());
    Game_Set(self, v_y_pos, 0);
    Game_Set(self, v_y_final, kRise);
    Game_Set(self, v_white, 255);
}

// Rises by a twentieth of what is left (at least a pixel), then fades; pauses do not stop it.
GAME_EVENT(obj_float_text, Step_0) {
    const CValue pos = Game_Get(self, v_y_pos);
    const CValue final = Game_Get(self, v_y_final);
    // From 0 the first rise is 128 / 20 = 6.4 and the next 121.6 / 20 = 6.08. With less than 20
    // pixels left the minimum of 1 takes over; without it the steps would keep shrinking and the
    // fade would be held back.
    const CValue rise = Game_Call(self, f_max, (final.Real() - pos.Real()) / kRiseDivisor, 1);
    Game_Set(self, v_y_pos, Approach(self, pos, final, rise));
    if (Game_Get(self, v_y_pos) != final) return;
    // Fading begins in the same step that reaches the top, and takes about 50 steps from full
    // opacity.
    Game_Set(self, v_image_alpha, Approach(self, Game_Get(self, v_image_alpha), 0, kFadePerStep));
    if (Game_Get(self, v_image_alpha) == CValue(0)) Game_Call(self, f_instance_destroy);
}

// Drawn unlit, centred on x; the drawing state is left at its defaults.
GAME_EVENT(obj_float_text, Draw_0) {
    const CValue white = Game_Get(self, v_white);
    Game_Call(self, f_draw_set_colour, Game_Call(self, f_make_colour_rgb, white, white, white));
    Game_Call(self, f_draw_set_font, Game_Get(self, v_FONT));
    Game_Call(self, f_draw_set_alpha, Game_Get(self, v_image_alpha));
    Game_Call(self, f_draw_set_halign, kAlignCentre);
    // Room y grows downwards, so subtracting y_pos lifts the text: y 500 with y_pos 6.4 draws at
    // 493.6.
    Game_Call(self, f_draw_text, Game_Get(self, v_x),
              Game_Get(self, v_y).Real() - Game_Get(self, v_y_pos).Real(), Game_Get(self, v_TEXT));
    Game_Call(self, f_draw_set_colour, kWhite);
    Game_Call(self, f_draw_set_font, kNoFont);
    Game_Call(self, f_draw_set_alpha, 1);
    Game_Call(self, f_draw_set_halign, kAlignLeft);
}
