// Line of sight: a march of points from a start point to a target instance's origin, tested
// against bounding boxes, that tells whether a blocking instance stands in the way.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)
GAME_FUNCTION(clamp)
GAME_FUNCTION(collision_point)

namespace {

constexpr int32_t kNoone = -4;
constexpr int64_t kNotSeen = 0;
constexpr int64_t kSeen = 1;
constexpr int64_t kBlocked = 2;
constexpr int32_t kPointsPerLine = 20;
constexpr int32_t kMinStep = 2;
constexpr int32_t kMaxStep = 15;

CValue Int64(int64_t n) {
    RValue v{};
    v.v64 = n;
    v.kind = VALUE_INT64;
    return CValue(&v);
}

} // namespace

// The march goes on to the target's origin after meeting the target, so a blocker behind the
// target's edge still counts.
GAME_SCRIPT(scr_collision_raycast) {
    const CValue x1 = call.Arg(0);
    const CValue y1 = call.Arg(1);
    const CValue target = call.Arg(2);
    const CValue obj = call.Arg(3);
    const CValue source = call.Arg(4);
    const CValue tx = Game_GetOf(target, v_x);
    const CValue ty = Game_GetOf(target, v_y);
    if (x1 == tx && y1 == ty) return Int64(kSeen);
    const CValue dist = Game_Call(call.self, f_point_distance, x1, y1, tx, ty);
    const CValue dir = Game_Call(call.self, f_point_direction, x1, y1, tx, ty);
    const double step =
        Game_Call(call.self, f_clamp, dist.Real() / kPointsPerLine, kMinStep, kMaxStep).Real();
    const CValue targetId = Game_GetOf(target, v_id);
    bool hit = false;
    for (double d = 0; !(CValue(d) > dist); d += step) {
        const double px = x1.Real() + Game_Call(call.self, f_lengthdir_x, d, dir).Real();
        const double py = y1.Real() + Game_Call(call.self, f_lengthdir_y, d, dir).Real();
        const CValue c = Game_Call(call.self, f_collision_point, px, py, obj, false, true);
        if (c == CValue(kNoone)) continue;
        const CValue cId = Game_GetOf(c, v_id);
        if (cId == targetId) {
            hit = true;
            continue;
        }
        if (cId == Game_GetOf(source, v_id)) continue;
        if (Game_Script(lfc_Script_scr_object_collideable, call.self, source, c).Bool())
            return Int64(kBlocked);
    }
    if (!hit) {
        const CValue c = Game_Call(call.self, f_collision_point, tx, ty, obj, false, true);
        hit = c != CValue(kNoone) && Game_GetOf(c, v_id) == targetId;
    }
    return Int64(hit ? kSeen : kNotSeen);
}
