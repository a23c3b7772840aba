// obj_foliage: plants that sway. The sprite and its shadows are drawn as quadrilaterals whose
// bottom edge stays put while the top edge leans with an idle sway, faster while the player
// walks through, and with a short flick after each accepted hit (not in the shadows).
#include <cmath>

#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(sprite_index)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(image_alpha)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(sprite_width)
GAME_BUILTIN_VAR(sprite_height)
GAME_BUILTIN_VAR(sprite_xoffset)
GAME_BUILTIN_VAR(sprite_yoffset)
GAME_VAR(SHADER)
GAME_VAR(SHADOW_SHADER)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(sheets)
GAME_VAR(culled)
GAME_VAR(move)
GAME_VAR(paused)
GAME_VAR(generating)
GAME_VAR(wobble_time)
GAME_VAR(wobble_speed)
GAME_VAR(wobble_strength)
GAME_VAR(wobble_amt)
GAME_VAR(damage_wobble_time_max)
GAME_VAR(damage_wobble_time)
GAME_VAR(damage_wobble_strength)
GAME_VAR(damage_wobble)
GAME_VAR(draw_current)
GAME_VAR(draw_frame_shadow)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(place_meeting)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(clamp)
GAME_FUNCTION(draw_sprite_pos)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kShaderLit = 1;
constexpr int32_t kShaderShadow = 0;
constexpr int32_t kCurveSway = 6;
constexpr double kWobbleSpeed = 1.0 / 300;
constexpr double kWalkThrough = 10;

struct Box {
    double left, right, top, bottom;
};

Box SpriteBox(VVObjectBase* self) {
    Box box;
    box.left = Game_Get(self, v_x).Real() - Game_GetBuiltin(self, v_sprite_xoffset).Real();
    box.right = box.left + Game_GetBuiltin(self, v_sprite_width).Real();
    box.top = Game_Get(self, v_y).Real() - Game_GetBuiltin(self, v_sprite_yoffset).Real();
    box.bottom = box.top + Game_GetBuiltin(self, v_sprite_height).Real();
    return box;
}

// The sway curve at the fractional part of the phase.
double Sway(VVObjectBase* self) {
    const double phase = std::fmod(Game_Get(self, v_wobble_time).Real(), 1.0);
    return Game_Script(lfc_Script_scr_animcurve_get_at, self, kCurveSway, phase).Real();
}

// The sprite (or a sheet) stretched so that its top edge moves by lean and top by drop.
void DrawLeaning(VVObjectBase* self, const CValue& sprite, const CValue& frame, const Box& box,
                 double lean, double drop, const CValue& alpha) {
    Game_Call(self, f_draw_sprite_pos, sprite, frame, box.left + lean, box.top + drop,
              box.right + lean, box.top + drop, box.right, box.bottom, box.left, box.bottom, alpha);
}

bool PlayerWalksThrough(VVObjectBase* self) {
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool()) return false;
    if (!Game_Call(self, f_place_meeting, Game_Get(self, v_x), Game_Get(self, v_y), kObjPlayer)
             .Bool())
        return false;
    const CValue move = Game_GetOf(kObjPlayer, v_move);
    return move[0] != CValue(0) || move[1] != CValue(0);
}

} // namespace

GAME_EVENT(obj_foliage, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_SHADER, kShaderLit);
    Game_Set(self, v_SHADOW_SHADER, kShaderShadow);
}

GAME_EVENT(obj_foliage, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_wobble_time, Game_Script(lfc_Script_scr_random_range, self, 0, 1));
    Game_Set(self, v_wobble_speed, kWobbleSpeed);
    Game_Set(self, v_wobble_strength, 12);
    Game_Set(self, v_damage_wobble_time_max, 0);
    Game_Set(self, v_damage_wobble_time, 0);
    Game_Set(self, v_damage_wobble_strength, 15);
    Game_Set(self, v_damage_wobble, 0);
    Game_BindMethod(self, v_draw_current, GAME_METHOD_SYMBOL(obj_foliage, draw_current));
    Game_BindMethod(self, v_draw_frame_shadow, GAME_METHOD_SYMBOL(obj_foliage, draw_frame_shadow));
}

// The sway and the hit flick advance only in steps that are neither paused, generating nor
// culled; the flick jumps left every second step by a shrinking amount.
GAME_EVENT(obj_foliage, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Game_GetGlobal(v_paused).Bool() || Game_GetGlobal(v_generating).Bool() ||
        Game_Get(self, v_culled).Bool())
        return;
    const double speed = Game_Get(self, v_wobble_speed).Real();
    double phase = Game_Get(self, v_wobble_time).Real() + speed;
    Game_Set(self, v_wobble_time, phase);
    if (PlayerWalksThrough(self)) Game_Set(self, v_wobble_time, phase + speed * kWalkThrough);
    const CValue left =
        Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_damage_wobble_time), 0, 1);
    Game_Set(self, v_damage_wobble_time, left);
    if (!(left > CValue(0))) {
        Game_Set(self, v_damage_wobble, 0);
        return;
    }
    const double t = left.Real();
    Game_Set(self, v_damage_wobble,
             (std::fmod(t, 2.0) - 1) * (t / Game_Get(self, v_damage_wobble_time_max).Real()) *
                 Game_Get(self, v_damage_wobble_strength).Real());
}

// Always at the instance's own position, whatever is passed.
GAME_METHOD(obj_foliage, draw_current) {
    VVObjectBase* self = call.self;
    const Box box = SpriteBox(self);
    const double sway = Sway(self) * Game_Get(self, v_wobble_strength).Real();
    Game_Set(self, v_wobble_amt, sway);
    DrawLeaning(self, Game_GetBuiltin(self, v_sprite_index), Game_GetBuiltin(self, v_image_index),
                box, sway + Game_Get(self, v_damage_wobble).Real(), 0,
                Game_GetBuiltin(self, v_image_alpha));
    return CValue();
}

// The shadow leans toward the angle by up to two thirds of the width, drops by at most an
// eighth of the height and never rises; it sways half as far and never flicks.
GAME_METHOD(obj_foliage, draw_frame_shadow) {
    VVObjectBase* self = call.self;
    const CValue frame = call.Arg(0);
    const CValue angle = call.Arg(1);
    const CValue alpha = call.Arg(2);
    const Box box = SpriteBox(self);
    const double width = Game_GetBuiltin(self, v_sprite_width).Real();
    const double height = Game_GetBuiltin(self, v_sprite_height).Real();
    const double scale = Game_GetBuiltin(self, v_image_xscale).Real();
    const double dx = Game_Call(self, f_lengthdir_x, width / 1.5 * scale, angle).Real();
    const double dy =
        Game_Call(self, f_clamp, Game_Call(self, f_lengthdir_y, height / 8, angle), 0, height * 2)
            .Real();
    const double sway = Sway(self) * Game_Get(self, v_wobble_strength).Real() / 2;
    Game_Set(self, v_wobble_amt, sway);
    if (!Game_Get(self, v_USE_SPRITE_SHEETS).Bool()) {
        DrawLeaning(self, Game_GetBuiltin(self, v_sprite_index), frame, box, dx + sway, dy, alpha);
        return CValue();
    }
    const CValue sheets = Game_Get(self, v_sheets);
    for (int32_t i = 0; i < sheets.Length(); ++i) {
        const CValue sheet = sheets[i];
        if (sheet.IsUndefined() || sheet == CValue(kNoone)) continue;
        DrawLeaning(self, sheet, frame, box, dx + sway, dy, alpha);
    }
    return CValue();
}
