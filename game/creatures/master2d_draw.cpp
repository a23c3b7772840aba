// obj_master2d's drawing: the Draw event (shadows under the lit sprite sheets, between two
// hooks), the debug outline of Draw End, and the drawing methods its Create binds.
#include "game/camera_lighting/sun_curve.h"
#include "game/link/game_script.h"

// Each frame's drawing passes through method fields read off the instance, so an object that binds
// its own draw_before, draw_frame or similar changes that stage alone. The body goes from
// draw_current to draw_frame, the shadows from draw_shadow through shadow_uniforms and
// draw_current_shadow to draw_frame_shadow, and both end in ForEachSheet. Two fields tie this to
// the step: light_positions, filled there and drawn here, and shadow_alpha, written here and
// subtracted from the light shadows' alpha in the next search.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(sprite_index)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(image_yscale)
GAME_BUILTIN_VAR(image_angle)
GAME_BUILTIN_VAR(image_alpha)
GAME_BUILTIN_VAR(sprite_width)
GAME_BUILTIN_VAR(sprite_height)
GAME_BUILTIN_VAR(sprite_xoffset)
GAME_BUILTIN_VAR(sprite_yoffset)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(DEBUG)
GAME_VAR(lighting_shader)
GAME_VAR(culled)
GAME_VAR(z)
GAME_VAR(sheets)
GAME_VAR(sheet_index)
GAME_VAR(shadow_alpha)
GAME_VAR(light_positions)
GAME_VAR(sun_angle)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(SHADER)
GAME_VAR(SHADOW_SHADER)
GAME_VAR(DRAW_LIGHT_SHADOW)
GAME_VAR(DRAW_SUNLIGHT_SHADOW)
GAME_VAR(draw_before)
GAME_VAR(draw_after)
GAME_VAR(draw_current)
GAME_VAR(draw_frame)
GAME_VAR(draw_shadow)
GAME_VAR(draw_current_shadow)
GAME_VAR(draw_frame_shadow)
GAME_VAR(shadow_uniforms)
GAME_VAR(lighting_uniforms)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_end)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(draw_sprite_ext)
GAME_FUNCTION(draw_sprite_pos)
GAME_FUNCTION(draw_rectangle)
GAME_FUNCTION(shader_set)
GAME_FUNCTION(shader_reset)
GAME_FUNCTION(sprite_get_texture)
GAME_FUNCTION(texture_get_texel_width)
GAME_FUNCTION(texture_get_texel_height)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(clamp)

namespace {

constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kCurveSunShadow = 3;
// GameMaker's noone, which marks an empty place in sheets.
constexpr int32_t kNoone = -4;
// As a blend colour, white multiplies each channel by one and leaves the sheet's colours as they
// are.
constexpr int32_t kWhite = 0xFFFFFF;

// The method is looked up at each call, so a binding changed at run time holds from the next call
// on.
template <class... A> void Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    Game_CallMethod(self, Game_Get(self, method), args...);
}

bool Flag(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Bool();
}

// Nothing of the base is drawn while culled or while a world loads or generates.
bool Hidden(VVObjectBase* self) {
    return Flag(self, v_culled) || Game_GetGlobal(v_loading).Bool() ||
           Game_GetGlobal(v_generating).Bool();
}

// Calls draw(sprite) for every sheet, or for the instance's own sprite (if any) when it draws
// without sheets.
template <class F> void ForEachSheet(VVObjectBase* self, F draw) {
    if (!Flag(self, v_USE_SPRITE_SHEETS)) {
        const CValue sprite = Game_GetBuiltin(self, v_sprite_index);
        // A negative sprite_index means no sprite, and draw_sprite_ext must not be handed one.
        if (!(sprite < CValue(0))) draw(sprite);
        return;
    }
    const CValue sheets = Game_Get(self, v_sheets);
    // Array order is paint order: a later sheet covers an earlier one.
    for (int32_t i = 0; i < sheets.Length(); ++i) {
        const CValue sheet = sheets[i];
        if (sheet.IsUndefined() || sheet == CValue(kNoone)) continue;
        draw(sheet);
    }
}

// Tests for undefined, not for zero, so a caller can pass 0 as a real coordinate.
CValue OrOwn(VVObjectBase* self, const CValue& value, const NameRef& own) {
    return value.IsUndefined() ? Game_GetBuiltin(self, own) : value;
}

} // namespace

GAME_EVENT(obj_master2d, Draw_0) {
    if (Hidden(self)) return;
    Call(self, v_draw_before);
    // Shadows come before lighting_begin because draw_shadow ends in shader_reset, which would
    // drop a shader set earlier.
    Call(self, v_draw_shadow);
    // Tested once and kept, so that lighting_begin and lighting_end stay paired even if a draw
    // method creates or destroys the lighting object.
    const bool lit = Game_Call(self, f_instance_exists, kObjLighting).Bool();
    if (lit) {
        Game_SetGlobal(v_lighting_shader, Game_Get(self, v_SHADER));
        Game_CallMethodOf(self, kObjLighting, v_lighting_begin);
        Call(self, v_lighting_uniforms);
    }
    Call(self, v_draw_current);
    if (lit) Game_CallMethodOf(self, kObjLighting, v_lighting_end);
    Call(self, v_draw_after);
}

// The box is drawn where collisions see it, without the z offset, so a raised entity appears above
// its outline.
GAME_EVENT(obj_master2d, Draw_73) {
    if (!Game_GetGlobal(v_DEBUG).Bool() || Hidden(self)) return;
    Game_Call(self, f_draw_rectangle, Game_GetBuiltin(self, v_bbox_left),
              Game_GetBuiltin(self, v_bbox_bottom), Game_GetBuiltin(self, v_bbox_right),
              Game_GetBuiltin(self, v_bbox_top), true);
}

GAME_METHOD(obj_master2d, draw_current) {
    VVObjectBase* self = call.self;
    Call(self, v_draw_frame, Game_Get(self, v_sheet_index), OrOwn(self, call.Arg(0), v_x),
         OrOwn(self, call.Arg(1), v_y));
    return CValue();
}

GAME_METHOD(obj_master2d, draw_frame) {
    VVObjectBase* self = call.self;
    const CValue frame = call.Arg(0);
    const CValue x = OrOwn(self, call.Arg(1), v_x);
    // Room y grows downwards, so height is subtracted: y 200 with z 30 draws at 170.
    const double y = OrOwn(self, call.Arg(2), v_y).Real() - Game_Get(self, v_z).Real();
    const CValue xscale = Game_GetBuiltin(self, v_image_xscale);
    const CValue yscale = Game_GetBuiltin(self, v_image_yscale);
    const CValue angle = Game_GetBuiltin(self, v_image_angle);
    const CValue alpha = Game_GetBuiltin(self, v_image_alpha);
    ForEachSheet(self, [&](const CValue& sprite) {
        Game_Call(self, f_draw_sprite_ext, sprite, frame, x, y, xscale, yscale, angle, kWhite,
                  alpha);
    });
    return CValue();
}

// With both flags off, draw_current_shadow does not run either, and shadow_alpha keeps its last
// value.
GAME_METHOD(obj_master2d, draw_shadow) {
    VVObjectBase* self = call.self;
    if (!Flag(self, v_DRAW_LIGHT_SHADOW) && !Flag(self, v_DRAW_SUNLIGHT_SHADOW)) return CValue();
    // The shader has to be set before shadow_uniforms runs, since GameMaker gives uniforms to the
    // current shader.
    Game_Call(self, f_shader_set, Game_Get(self, v_SHADOW_SHADER));
    Call(self, v_shadow_uniforms);
    Call(self, v_draw_current_shadow);
    Game_Call(self, f_shader_reset);
    return CValue();
}

// An instance without a sprite of its own has no texel size to give.
GAME_METHOD(obj_master2d, shadow_uniforms) {
    VVObjectBase* self = call.self;
    const CValue sprite = Game_GetBuiltin(self, v_sprite_index);
    if (sprite < CValue(0)) return CValue();
    // Measured on the instance's own sprite even when sheets are drawn; the one value serves all
    // shadows of this draw.
    const CValue texture =
        Game_Call(self, f_sprite_get_texture, sprite, Game_GetBuiltin(self, v_image_index));
    Game_Script(lfc_Script_scr_shader_set_uniform_f, self, "u_texelSize",
                Game_Call(self, f_texture_get_texel_width, texture),
                Game_Call(self, f_texture_get_texel_height, texture));
    return CValue();
}

// The sun shadow turns with the time of day; the light shadows come from the last light search.
GAME_METHOD(obj_master2d, draw_current_shadow) {
    VVObjectBase* self = call.self;
    // Stored before either flag is tested, because the light search needs it too: a light at
    // distance 50 with radius 200 and shadow_alpha 0.3 gives 1 - 0.5 - 0.3 = 0.2.
    Game_Set(self, v_shadow_alpha, SunCurve_At(self, kCurveSunShadow));
    if (Flag(self, v_DRAW_SUNLIGHT_SHADOW))
        Call(self, v_draw_frame_shadow, Game_Get(self, v_sheet_index),
             Game_GetOf(kObjDayNightCycle, v_sun_angle).Real() + 90,
             Game_Get(self, v_shadow_alpha));
    if (!Flag(self, v_DRAW_LIGHT_SHADOW)) return CValue();
    const CValue shadows = Game_Get(self, v_light_positions);
    for (int32_t i = 0; i < shadows.Length(); ++i) {
        // An entry is [frame, direction, alpha]. The frame is the one stored by the search, not
        // the current sheet_index.
        const CValue entry = shadows[i];
        Call(self, v_draw_frame_shadow, entry[0], entry[1], entry[2]);
    }
    return CValue();
}

// The frame skewed away from the light: the bottom edge stays at the feet (z is not used), the
// top edge leans sideways by up to two thirds of the width and down by up to an eighth of the
// height.
GAME_METHOD(obj_master2d, draw_frame_shadow) {
    VVObjectBase* self = call.self;
    const CValue frame = call.Arg(0);
    const CValue direction = call.Arg(1);
    const CValue alpha = call.Arg(2);
    const double w = Game_GetBuiltin(self, v_sprite_width).Real();
    const double h = Game_GetBuiltin(self, v_sprite_height).Real();
    // sprite_width, sprite_height and the offsets already include the image scale, so the corners
    // need no further scaling.
    const double left =
        Game_GetBuiltin(self, v_x).Real() - Game_GetBuiltin(self, v_sprite_xoffset).Real();
    const double top =
        Game_GetBuiltin(self, v_y).Real() - Game_GetBuiltin(self, v_sprite_yoffset).Real();
    const double right = left + w;
    const double bottom = top + h;
    // Directions are in degrees, 0 to the right and 90 up. A width of 48 at scale 1 gives 32 at
    // direction 0 and nothing at 90. On a mirrored sprite the width and image_xscale are both
    // negative, so the lean still follows the light.
    const double dx = Game_Call(self, f_lengthdir_x,
                                w / 1.5 * Game_GetBuiltin(self, v_image_xscale).Real(), direction)
                          .Real();
    // lengthdir_y is negative for upward directions, and the clamp turns those into 0, so the top
    // edge never rises. A height of 64 gives 8 at direction 270 and 0 at 90.
    const double dy =
        Game_Call(self, f_clamp, Game_Call(self, f_lengthdir_y, h / 8, direction), 0, h * 2).Real();
    ForEachSheet(self, [&](const CValue& sprite) {
        // Corners run clockwise from the top left. Each sheet is stretched onto the same four
        // points, which keeps layered sheets aligned.
        Game_Call(self, f_draw_sprite_pos, sprite, frame, left + dx, top + dy, right + dx, top + dy,
                  right, bottom, left, bottom, alpha);
    });
    return CValue();
}
