// Whether the world's tiles stand in an instance's way: one tile judged for one instance, and
// an instance shifted by a move probed at the midpoints of its bounding box's edges.
#include "game/link/game_script.h"

GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(in_boat)
GAME_VAR(get_tile_at)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_BUILTIN_VAR(object_index)
GAME_FUNCTION(instance_exists)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjChunkLoader = 14;

} // namespace

// Walls block everyone; water blocks all but the player in the boat; land blocks only the
// player in the boat.
GAME_SCRIPT(scr_tile_collideable) {
    const CValue instance = call.Arg(0);
    const CValue tile = call.Arg(1);
    if (tile == CValue(kNoone)) return false;
    if (instance == CValue(kNoone)) return false;
    if (Game_GetOf(tile, v_wall_tile) != CValue(kNoone)) return true;
    const bool isPlayer = Game_GetOf(instance, v_object_index) == CValue(kObjPlayer);
    if (Game_GetOf(tile, v_water).Bool()) {
        if (isPlayer) return !Game_GetOf(instance, v_in_boat).Bool();
        return true;
    }
    if (isPlayer) return Game_GetOf(instance, v_in_boat);
    return false;
}

// All four tiles are fetched before any is judged; corners are not probed.
GAME_SCRIPT(scr_tile_collision) {
    const CValue instance = call.Arg(0);
    if (!Game_Call(call.self, f_instance_exists, instance).Bool()) return false;
    const double dx = call.Arg(1).Real();
    const double dy = call.Arg(2).Real();
    const double x = Game_GetOf(instance, v_x).Real() + dx;
    const double y = Game_GetOf(instance, v_y).Real() + dy;
    const double left = Game_GetOf(instance, v_bbox_left).Real() + dx;
    const double top = Game_GetOf(instance, v_bbox_top).Real() + dy;
    const double right = Game_GetOf(instance, v_bbox_right).Real() + dx;
    const double bottom = Game_GetOf(instance, v_bbox_bottom).Real() + dy;
    const CValue tileAt = Game_GetOf(kObjChunkLoader, v_get_tile_at);
    const CValue tiles[] = {
        Game_CallMethod(call.self, tileAt, x, bottom),
        Game_CallMethod(call.self, tileAt, x, top),
        Game_CallMethod(call.self, tileAt, left, y),
        Game_CallMethod(call.self, tileAt, right, y),
    };
    for (const CValue& tile : tiles)
        if (Game_Script(lfc_Script_scr_tile_collideable, call.self, instance, tile).Bool())
            return true;
    return false;
}
