// A creature's wandering and walking: the wander cycle (stand, then walk to a random point near
// it) and walk_towards, which moves axis by axis against blockers and picks the animation and
// the facing.
#include <cmath>

#include "game/creatures/approach.h"
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(HAS_COLLISION)
GAME_VAR(move_speed)
GAME_VAR(random_loc)
GAME_VAR(wait_time)
GAME_VAR(walk_time)
GAME_VAR(sprite_id)
GAME_VAR(set_sprite)
GAME_VAR(walk_towards)
GAME_VAR(get_random_location)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjMaster2d = 98;
constexpr double kWanderReach = 300;
constexpr double kWaitMin = 120;
constexpr double kWaitMax = 240;
constexpr double kWalkAfterWait = 180;

template <class... A> void Call(VVObjectBase* self, const NameRef& method, const A&... args) {
    Game_CallMethod(self, Game_Get(self, method), args...);
}

// The idle animation's name, asked for by every idle creature every step: made once and kept for
// the life of the process.
const CValue& IdleName() {
    static const CValue* const name = new CValue("IDLE");
    return *name;
}

double Random(VVObjectBase* self, double low, double high) {
    return Game_Script(lfc_Script_scr_random_range, self, low, high).Real();
}

void CountDown(VVObjectBase* self, const NameRef& timer) {
    Game_Set(self, timer, Creature_Approach(Game_Get(self, timer).Real(), 0, 1));
}

// The idle animation. The drawn-entity base's set_sprite does nothing while its animation is
// already the one asked for, so that call is left out; an object's own set_sprite always runs.
void SetIdle(VVObjectBase* self) {
    const CValue method = Game_Get(self, v_set_sprite);
    if (Game_MethodRuns(method, self, GAME_METHOD_SYMBOL(obj_master2d, set_sprite)) &&
        Game_Equals(self, v_sprite_id, IdleName()))
        return;
    Game_CallMethod(self, method, IdleName());
}

bool Blocked(VVObjectBase* self, const CValue& dx, const CValue& dy) {
    return Game_Get(self, v_HAS_COLLISION).Bool() &&
           Game_Script(lfc_Script_scr_collision_xy, self, Game_GetBuiltin(self, v_id), dx, dy,
                       kObjMaster2d)
               .Bool();
}

} // namespace

GAME_METHOD(obj_entity, get_random_location) {
    VVObjectBase* self = call.self;
    const double x = Game_GetBuiltin(self, v_x).Real() + Random(self, -kWanderReach, kWanderReach);
    const double y = Game_GetBuiltin(self, v_y).Real() + Random(self, -kWanderReach, kWanderReach);
    Game_Set(self, v_random_loc, Game_Call(self, f_new_array, x, y));
    const double wait = Random(self, kWaitMin, kWaitMax);
    Game_Set(self, v_wait_time, wait);
    Game_Set(self, v_walk_time, wait + kWalkAfterWait);
    return CValue();
}

GAME_METHOD(obj_entity, step_idle_walk) {
    VVObjectBase* self = call.self;
    CountDown(self, v_wait_time);
    CountDown(self, v_walk_time);
    const CValue target = Game_Get(self, v_random_loc);
    const CValue distance = Game_Call(self, f_point_distance, Game_GetBuiltin(self, v_x),
                                      Game_GetBuiltin(self, v_y), target[0], target[1]);
    if (distance == CValue(0) || Game_Get(self, v_walk_time) == CValue(0))
        Call(self, v_get_random_location);
    if (Game_Get(self, v_wait_time) != CValue(0)) {
        SetIdle(self);
        return CValue();
    }
    const CValue to = Game_Get(self, v_random_loc);
    Call(self, v_walk_towards, to[0], to[1], Game_Get(self, v_move_speed).Real() / 2);
    return CValue();
}

// Each axis moves by its share of the speed unless a blocker stands there; the move never passes
// the target.
GAME_METHOD(obj_entity, walk_towards) {
    VVObjectBase* self = call.self;
    const CValue tx = call.Arg(0);
    const CValue ty = call.Arg(1);
    const CValue speed = call.Arg(2);
    // The default animation's name is made only when it is set.
    const CValue animation = call.Arg(3);
    const bool walk = animation.IsUndefined();
    const CValue dir = Game_Call(self, f_point_direction, Game_GetBuiltin(self, v_x),
                                 Game_GetBuiltin(self, v_y), tx, ty);
    CValue dx = Game_Call(self, f_lengthdir_x, speed, dir);
    CValue dy = Game_Call(self, f_lengthdir_y, speed, dir);
    if (Blocked(self, dx, 0)) {
        dx = 0;
    } else {
        if (dx > CValue(0))
            Game_Set(self, v_image_xscale, 1);
        else if (dx < CValue(0))
            Game_Set(self, v_image_xscale, -1);
        Game_Set(
            self, v_x,
            Creature_Approach(Game_GetBuiltin(self, v_x).Real(), tx.Real(), std::fabs(dx.Real())));
    }
    if (Blocked(self, 0, dy))
        dy = 0;
    else
        Game_Set(
            self, v_y,
            Creature_Approach(Game_GetBuiltin(self, v_y).Real(), ty.Real(), std::fabs(dy.Real())));
    if (dx == CValue(0) && dy == CValue(0)) {
        SetIdle(self);
        return CValue();
    }
    const CValue current = Game_Get(self, v_sprite_id);
    if (walk ? !current.Is("WALK") : current != animation)
        Call(self, v_set_sprite, walk ? CValue("WALK") : animation);
    return CValue();
}
