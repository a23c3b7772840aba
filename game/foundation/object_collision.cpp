// The movement test: whether one instance blocks another, and whether a move would run into a
// blocking tile or instance. The test moves nothing and never shortens a move.
#include "game/link/game_queries.h"
#include "game/link/game_script.h"

GAME_VAR(COLLIDEABLE)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_BUILTIN_VAR(object_index)
GAME_FUNCTION(object_is_ancestor)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;

} // namespace

// Dropped items (descendants of the item base) pass through the player.
GAME_SCRIPT(scr_object_collideable) {
    const CValue instance = call.Arg(0);
    const CValue candidate = call.Arg(1);
    if (instance == CValue(kNoone)) return false;
    if (candidate == CValue(kNoone)) return false;
    if (candidate == instance) return false;
    if (!Game_GetOf(candidate, v_COLLIDEABLE).Bool()) return false;
    const CValue object = Game_GetOf(instance, v_object_index);
    if (Game_Call(call.self, f_object_is_ancestor, object, kObjItem).Bool() &&
        Game_GetOf(candidate, v_object_index) == CValue(kObjPlayer))
        return false;
    return true;
}

// The instance's bounding box shifted by the move, against tiles first, then against the
// instances of obj and its descendants (precise, not the caller).
GAME_SCRIPT(scr_collision_xy) {
    const CValue instance = call.Arg(0);
    if (!Game_InstanceExists(call.self, instance)) return false;
    const CValue dx = call.Arg(1);
    const CValue dy = call.Arg(2);
    if (dx == CValue(0) && dy == CValue(0)) return false;
    // Tiles are tested for the caller, which every mover passes as instance.
    const CValue caller = Game_Get(call.self, v_id);
    if (Game_Script(lfc_Script_scr_tile_collision, call.self, caller, dx, dy).Bool()) return true;
    const double x = dx.Real();
    const double y = dy.Real();
    const CGameTarget box(instance);
    const std::vector<CValue> hits = Game_CollisionRectangleList(
        call.self, box.Get(v_bbox_left).Real() + x, box.Get(v_bbox_top).Real() + y,
        box.Get(v_bbox_right).Real() + x, box.Get(v_bbox_bottom).Real() + y, call.Arg(3), true,
        true);
    for (const CValue& candidate : hits)
        if (Game_Script(lfc_Script_scr_object_collideable, call.self, instance, candidate).Bool())
            return true;
    return false;
}
