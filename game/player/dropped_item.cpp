// obj_item: a stack lying in the world. It hops out, bounces and slides to rest, bobs, is drawn
// toward the player nearby and is picked up on contact. It waits for the player unless its
// dropper lets it despawn after a minute; one that meets the player without room waits from then.
#include <algorithm>
#include <cmath>

#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "game/player/inventory.h"

GAME_VAR(paused)
GAME_VAR(world_scale)
GAME_VAR(MIN_X)
GAME_VAR(MAX_X)
GAME_VAR(MIN_Y)
GAME_VAR(MAX_Y)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(float_percent)
GAME_VAR(float_amount)
GAME_VAR(float_speed)
GAME_VAR(z)
GAME_VAR(z_momentum)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(culled)
GAME_VAR(despawn_seconds)
GAME_VAR(despawn_ticks)
GAME_VAR(despawns)
GAME_VAR(pickup_distance)
GAME_VAR(pickup_delay)
GAME_VAR(itemstack)
GAME_VAR(random_momentum)
GAME_VAR(add_item)
GAME_VAR(amount)
GAME_VAR(data)
GAME_VAR(name)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_speed)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(image_yscale)
GAME_BUILTIN_VAR(sprite_xoffset)
GAME_BUILTIN_VAR(sprite_yoffset)
GAME_BUILTIN_VAR(sprite_width)
GAME_BUILTIN_VAR(sprite_height)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(audio_play_sound)
GAME_FUNCTION(string)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjCollisionFamily = 98;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kSoundPickup = 9;
constexpr double kStepsPerSecond = 60;
constexpr double kGravity = 1;
constexpr double kFallLimit = -16;
constexpr double kFriction = 1;
constexpr double kNearPull = 0.05;

double Real(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

CValue Approach(VVObjectBase* self, const CValue& value, double target, double amount) {
    return Game_Script(lfc_Script_scr_approach, self, value, target, amount);
}

void ApproachField(VVObjectBase* self, const NameRef& variable, double target, double amount) {
    Game_Set(self, variable, Approach(self, Game_Get(self, variable), target, amount));
}

// Outside the camera's view by the sprite's box (the runner's sprite sizes already carry the
// scale, which enters once more here).
bool OutOfView(VVObjectBase* self) {
    const double xscale = Real(self, v_image_xscale);
    const double yscale = Real(self, v_image_yscale);
    const double left = Real(self, v_x) - Real(self, v_sprite_xoffset) * xscale;
    const double top = Real(self, v_y) - Real(self, v_sprite_yoffset) * yscale;
    const double right = left + Real(self, v_sprite_width) * xscale;
    const double bottom = top + Real(self, v_sprite_height) * yscale;
    const double cx = Game_GetOf(kObjCamera, v_x).Real();
    const double cy = Game_GetOf(kObjCamera, v_y).Real();
    const double halfWidth = Game_GetGlobal(v_RES_WIDTH).Real() / 2;
    const double halfHeight = Game_GetGlobal(v_RES_HEIGHT).Real() / 2;
    return left > cx + halfWidth || right < cx - halfWidth || top > cy + halfHeight ||
           bottom < cy - halfHeight;
}

// Closes a share of the offset to the player that grows from nothing at the pick-up distance.
void Attract(VVObjectBase* self) {
    const double x = Real(self, v_x);
    const double y = Real(self, v_y);
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    const double d = Game_Call(self, f_point_distance, x, y, px, py).Real();
    const double reach = Real(self, v_pickup_distance);
    if (d >= reach) return;
    const double f = kNearPull + (0 - kNearPull) * (d / reach);
    Game_Set(self, v_x, x + (px - x) * f);
    Game_Set(self, v_y, y + (py - y) * f);
}

// On the ground a blocked move is skipped; in the air nothing blocks.
void MoveAxis(VVObjectBase* self, const NameRef& axis, const NameRef& momentum, bool horizontal,
              const NameRef& low, const NameRef& high) {
    const CValue speed = Game_Get(self, momentum);
    const bool free = Real(self, v_z) > 0 ||
                      !Game_Script(lfc_Script_scr_collision_xy, self, CValue::Object(self),
                                   horizontal ? speed : CValue(0), horizontal ? CValue(0) : speed,
                                   kObjCollisionFamily)
                           .Bool();
    if (free) Game_Set(self, axis, Real(self, axis) + speed.Real());
    Game_Set(self, axis, std::clamp(Real(self, axis), Game_GetGlobal(low).Real(),
                                    Game_GetGlobal(high).Real()));
}

// The item waits for the player with its whole minute, so that it does not blink.
void Keep(VVObjectBase* self) {
    Game_Set(self, v_despawns, false);
    Game_Set(self, v_despawn_ticks, Real(self, v_despawn_seconds) * kStepsPerSecond);
}

} // namespace

GAME_EVENT(obj_item, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_image_speed, 0);
    Game_Set(self, v_float_percent, 0);
    Game_Set(self, v_float_amount, 8);
    Game_Set(self, v_float_speed, 0.01);
    Game_Set(self, v_z, 0);
    Game_Set(self, v_z_momentum, 0);
    Game_Set(self, v_x_momentum, 0);
    Game_Set(self, v_y_momentum, 0);
    Game_Set(self, v_culled, false);
    Game_Set(self, v_despawn_seconds, 60);
    Game_Set(self, v_despawn_ticks, Real(self, v_despawn_seconds) * kStepsPerSecond);
    Game_Set(self, v_despawns, false);
    Game_Set(self, v_pickup_distance, 96);
    Game_Set(self, v_pickup_delay, 0);
    Game_Set(self, v_itemstack, kNoone);
    Game_BindMethod(self, v_random_momentum, GAME_METHOD_SYMBOL(obj_item, random_momentum));
}

GAME_METHOD(obj_item, random_momentum) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_x_momentum, Game_Script(lfc_Script_scr_random_range, self, -2, 2));
    Game_Set(self, v_y_momentum, Game_Script(lfc_Script_scr_random_range, self, -2, 2));
    Game_Set(self, v_z_momentum, Game_Script(lfc_Script_scr_random_range, self, 8, 10));
    return CValue();
}

CValue DroppedItem_Despawning(const CValue& item) {
    Game_SetOf(item, v_despawns, true);
    return item;
}

GAME_EVENT(obj_item, Step_0) {
    if (Game_GetGlobal(v_paused).Bool()) return;
    if (Game_Get(self, v_despawns).Bool()) {
        ApproachField(self, v_despawn_ticks, 0, 1);
        if (Game_Get(self, v_despawn_ticks) == CValue(0)) {
            Game_Call(self, f_instance_destroy);
            return;
        }
    }
    if (Game_Call(self, f_instance_exists, kObjCamera).Bool() && OutOfView(self)) {
        Game_Set(self, v_culled, true);
        return;
    }
    Game_Set(self, v_culled, false);
    Game_Set(self, v_depth, -Real(self, v_y) / Game_GetGlobal(v_world_scale).Real());
    Game_Script(lfc_Script_scr_overlap, self, CValue::Object(self), kObjCollisionFamily, true);
    if (Game_Get(self, v_pickup_delay) == CValue(0) && Game_Get(self, v_z) == CValue(0))
        Attract(self);

    ApproachField(self, v_float_percent, 1, Real(self, v_float_speed));
    if (Game_Get(self, v_float_percent) == CValue(1)) Game_Set(self, v_float_percent, 0);
    ApproachField(self, v_pickup_delay, 0, 1);

    ApproachField(self, v_z_momentum, kFallLimit, kGravity);
    Game_Set(self, v_z, Real(self, v_z) + Real(self, v_z_momentum));
    if (Real(self, v_z) <= 0) {
        Game_Set(self, v_z_momentum, -Real(self, v_z_momentum) / 2);
        Game_Set(self, v_z, 0);
        if (std::fabs(Real(self, v_z_momentum)) <= 1) Game_Set(self, v_z_momentum, 0);
    }

    MoveAxis(self, v_x, v_x_momentum, true, v_MIN_X, v_MAX_X);
    MoveAxis(self, v_y, v_y_momentum, false, v_MIN_Y, v_MAX_Y);
    if (Game_Get(self, v_z) == CValue(0)) {
        ApproachField(self, v_x_momentum, 0, kFriction);
        ApproachField(self, v_y_momentum, 0, kFriction);
    }
}

// The stack goes to the player as far as the inventory has room: an item that finds none stays
// on the ground, without text or sound, and one whose units find room only in part (an item
// that does not stack takes a slot per unit) keeps the rest. What stays waits for the player.
GAME_EVENT(obj_item, Collision_obj_player) {
    if (Real(self, v_z) > 0) return;
    if (Game_Get(self, v_pickup_delay) != CValue(0)) return;
    const CValue stack = Game_Get(self, v_itemstack);
    if (Inventory_IsEmpty(stack)) {
        Game_Call(self, f_instance_destroy);
        return;
    }
    const double units = Game_GetOf(stack, v_amount).Real();
    const double room = Inventory_Room(self, stack);
    if (!(CValue(room) > CValue(0))) {
        Keep(self);
        return;
    }
    CValue taken = stack;
    if (CValue(room) < CValue(units)) {
        taken = Inventory_Split(self, stack, room);
        Keep(self);
    } else {
        Game_Call(self, f_instance_destroy);
    }
    Game_CallMethodOf(self, CValue::Object(other), v_add_item, taken);
    const CValue name = Game_GetOf(Game_GetOf(taken, v_data), v_name);
    Game_Script(lfc_Script_scr_float_text, self,
                "+" + Game_Call(self, f_string, Game_GetOf(taken, v_amount)).Text() + " " +
                    name.Text());
    Game_Call(self, f_audio_play_sound, kSoundPickup, 0, false, 1, 0,
              Game_Script(lfc_Script_scr_random_range, self, 0.9, 1.1));
}
