// obj_master2d's Step: depth, the pause freeze, culling outside the view, the frame advance of
// the sheet animation, the light search, and movement by momentum with collision, friction and
// gravity; and the momentum methods other code pushes an entity with.
#include <cmath>

#include "game/creatures/approach.h"
#include "game/creatures/master2d_lights.h"
#include "game/link/game_queries.h"
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_speed)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(sprite_index)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(image_yscale)
GAME_BUILTIN_VAR(sprite_xoffset)
GAME_BUILTIN_VAR(sprite_yoffset)
GAME_BUILTIN_VAR(sprite_width)
GAME_BUILTIN_VAR(sprite_height)
GAME_VAR(world_scale)
GAME_VAR(paused)
GAME_VAR(pause_speed)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(CULLABLE)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(DRAW_LIGHT_SHADOW)
GAME_VAR(culled)
GAME_VAR(sheets)
GAME_VAR(sheet_index)
GAME_VAR(spr_min)
GAME_VAR(spr_max)
GAME_VAR(spr_fps)
GAME_VAR(z)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(z_momentum)
GAME_VAR(animation_end)
GAME_VAR(add_momentum_capped)
GAME_FUNCTION(game_get_speed)
GAME_FUNCTION(sign)

namespace {

constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjMaster2d = 98;
// The last frame of a forward animation shows for this much of a frame period.
constexpr double kLastFrameShare = 0.99;
constexpr double kGravity = 0.1;
constexpr double kFallSpeed = -10;

double Real(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

double Builtin(VVObjectBase* self, const NameRef& variable) {
    return Game_GetBuiltin(self, variable).Real();
}

// True when the entity's rectangle lies wholly outside the view around the camera.
bool OutsideView(VVObjectBase* self) {
    const double xscale = Builtin(self, v_image_xscale);
    const double yscale = Builtin(self, v_image_yscale);
    const double left = Builtin(self, v_x) - Builtin(self, v_sprite_xoffset) * xscale;
    const double top = Builtin(self, v_y) - Builtin(self, v_sprite_yoffset) * yscale;
    const double right = left + Builtin(self, v_sprite_width) * xscale;
    const double bottom = top + Builtin(self, v_sprite_height) * yscale;
    const double cx = Game_GetOf(kObjCamera, v_x).Real();
    const double cy = Game_GetOf(kObjCamera, v_y).Real();
    const double halfW = Game_GetGlobal(v_RES_WIDTH).Real() / 2;
    const double halfH = Game_GetGlobal(v_RES_HEIGHT).Real() / 2;
    return CValue(left) > CValue(cx + halfW) || CValue(right) < CValue(cx - halfW) ||
           CValue(top) > CValue(cy + halfH) || CValue(bottom) < CValue(cy - halfH);
}

void AdvanceSheet(VVObjectBase* self) {
    Game_SetBuiltin(self, v_image_speed, 0);
    const CValue fps = Game_Get(self, v_spr_fps);
    const CValue min = Game_Get(self, v_spr_min);
    const CValue max = Game_Get(self, v_spr_max);
    const double speed = Game_Call(self, f_game_get_speed, 0).Real();
    const CValue index(Real(self, v_sheet_index) + fps.Real() / speed);
    Game_Set(self, v_sheet_index, index);
    // The frame shown is the one stored, read back only after animation_end, which may change it.
    const CValue* shown = &index;
    if (index > CValue(max.Real() + kLastFrameShare)) {
        Game_Set(self, v_sheet_index, min);
        Game_CallMethod(self, Game_Get(self, v_animation_end));
        shown = nullptr;
    } else if (index < min) {
        Game_Set(self, v_sheet_index, min);
        shown = &min;
        if (fps < CValue(0)) {
            Game_Set(self, v_sheet_index, max);
            Game_CallMethod(self, Game_Get(self, v_animation_end));
            shown = nullptr;
        }
    }
    Game_SetBuiltin(self, v_image_index, shown ? *shown : Game_Get(self, v_sheet_index));
}

// The runner animates a sprite-drawn entity; the sheet fields follow it.
void FollowSprite(VVObjectBase* self) {
    Game_Set(self, v_sheet_index, Game_GetBuiltin(self, v_image_index));
    Game_SetElement(self, v_sheets, 0, Game_GetBuiltin(self, v_sprite_index));
}

// One axis of momentum: a move unless blocked (then a bounce at half speed), and ground friction.
void MoveAxis(VVObjectBase* self, const NameRef& axis, const NameRef& momentum, bool horizontal) {
    const CValue speed = Game_Get(self, momentum);
    if (speed == CValue(0)) return;
    const CValue id = Game_GetBuiltin(self, v_id);
    const bool blocked =
        Game_Script(lfc_Script_scr_collision_xy, self, id, horizontal ? speed : CValue(0),
                    horizontal ? CValue(0) : speed, kObjMaster2d)
            .Bool();
    if (!blocked)
        Game_SetBuiltin(self, axis, Builtin(self, axis) + speed.Real());
    else
        Game_Set(self, momentum, -speed.Real() / 2);
    if (Game_Get(self, v_z) == CValue(0)) {
        const double now = Game_Get(self, momentum).Real();
        Game_Set(self, momentum, Creature_Approach(now, 0, std::fabs(now / 10)));
    }
}

// On the ground both fields end at 0; only their final values are written.
void MoveHeight(VVObjectBase* self) {
    const CValue rise(Creature_Approach(Real(self, v_z_momentum), kFallSpeed, kGravity));
    if (rise == CValue(0)) {
        Game_Set(self, v_z_momentum, rise);
        return;
    }
    const CValue z(Real(self, v_z) + rise.Real());
    const bool landed = !(z > CValue(0));
    Game_Set(self, v_z_momentum, landed ? CValue(0) : rise);
    Game_Set(self, v_z, landed ? CValue(0) : z);
}

} // namespace

GAME_EVENT(obj_master2d, Step_0) {
    Game_SetBuiltin(self, v_depth, -Builtin(self, v_y) / Game_GetGlobal(v_world_scale).Real());
    // The speed kept for the pause, read back only when it was not just stored.
    CValue pauseSpeed;
    const bool running = !Game_Get(self, v_paused).Bool();
    if (running) {
        pauseSpeed = Game_GetBuiltin(self, v_image_speed);
        Game_Set(self, v_pause_speed, pauseSpeed);
    }
    if (Game_GetGlobal(v_paused).Bool()) {
        Game_SetBuiltin(self, v_image_speed, 0);
        Game_Set(self, v_paused, true);
        return;
    }
    Game_SetBuiltin(self, v_image_speed, running ? pauseSpeed : Game_Get(self, v_pause_speed));
    Game_Set(self, v_paused, false);
    if (Game_Get(self, v_CULLABLE).Bool() && Game_InstanceExists(self, kObjCamera) &&
        OutsideView(self)) {
        Game_Set(self, v_culled, true);
        return;
    }
    Game_Set(self, v_culled, false);
    if (Game_Get(self, v_USE_SPRITE_SHEETS).Bool())
        AdvanceSheet(self);
    else
        FollowSprite(self);
    if (Game_Get(self, v_DRAW_LIGHT_SHADOW).Bool()) Master2d_FindLights(self);
    MoveAxis(self, v_x, v_x_momentum, true);
    MoveAxis(self, v_y, v_y_momentum, false);
    MoveHeight(self);
}

GAME_METHOD(obj_master2d, add_momentum) {
    VVObjectBase* self = call.self;
    const CValue capped = Game_Get(self, v_add_momentum_capped);
    const NameRef* axes[] = {&v_x_momentum, &v_y_momentum, &v_z_momentum};
    for (int32_t i = 0; i < 3; ++i) {
        const CValue push = call.Arg(i).IsUndefined() ? CValue(0) : call.Arg(i);
        Game_Set(self, *axes[i], Game_CallMethod(self, capped, Game_Get(self, *axes[i]), push));
    }
    return CValue();
}

// A push along the motion replaces a slower one and never stacks; against it, it adds.
GAME_METHOD(obj_master2d, add_momentum_capped) {
    VVObjectBase* self = call.self;
    const CValue current = call.Arg(0);
    const CValue push = call.Arg(1);
    if (Game_Call(self, f_sign, current) != Game_Call(self, f_sign, push))
        return current.Real() + push.Real();
    return CValue(std::fabs(push.Real())) > CValue(std::fabs(current.Real())) ? push : current;
}
