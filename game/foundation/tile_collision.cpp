// Whether the world's tiles stand in an instance's way: one tile judged for one instance, and
// an instance shifted by a move probed at the midpoints of its bounding box's edges.
#include "game/link/game_queries.h"
#include "game/link/game_script.h"
#include "game/world/chunk_tile_at.h"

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

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjChunkLoader = 14;

// Walls block everyone; water blocks all but the player in the boat; land blocks only the
// player in the boat. The instance is known to exist.
bool Collideable(const CGameTarget& instance, bool isPlayer, const CValue& tile) {
    if (tile == CValue(kNoone)) return false;
    if (Game_GetOf(tile, v_wall_tile) != CValue(kNoone)) return true;
    if (Game_GetOf(tile, v_water).Bool()) {
        if (isPlayer) return !instance.Get(v_in_boat).Bool();
        return true;
    }
    if (isPlayer) return instance.Get(v_in_boat).Bool();
    return false;
}

bool IsPlayer(const CGameTarget& instance) {
    return instance.Get(v_object_index) == CValue(kObjPlayer);
}

} // namespace

GAME_SCRIPT(scr_tile_collideable) {
    const CValue tile = call.Arg(1);
    // Nothing of the instance is read for a missing tile.
    if (tile == CValue(kNoone)) return false;
    if (call.Arg(0) == CValue(kNoone)) return false;
    const CGameTarget instance(call.Arg(0));
    return Collideable(instance, IsPlayer(instance), tile);
}

// All four tiles are fetched before any is judged; corners are not probed.
GAME_SCRIPT(scr_tile_collision) {
    if (!Game_InstanceExists(call.self, call.Arg(0))) return false;
    const CGameTarget box(call.Arg(0));
    const double dx = call.Arg(1).Real();
    const double dy = call.Arg(2).Real();
    const double x = box.Get(v_x).Real() + dx;
    const double y = box.Get(v_y).Real() + dy;
    const double left = box.Get(v_bbox_left).Real() + dx;
    const double top = box.Get(v_bbox_top).Real() + dy;
    const double right = box.Get(v_bbox_right).Real() + dx;
    const double bottom = box.Get(v_bbox_bottom).Real() + dy;
    const CValue points[][2] = {{x, bottom}, {x, top}, {left, y}, {right, y}};
    CValue tiles[4];
    const CValue loader = Game_InstanceFind(call.self, kObjChunkLoader, 0);
    if (loader != CValue(kNoone)) {
        CTileProbe probe(loader);
        for (int32_t i = 0; i < 4; ++i)
            tiles[i] = probe.TileAt(points[i][0].Real(), points[i][1].Real());
    } else {
        // Without a loader the method read reports what is missing.
        const CValue tileAt = Game_GetOf(kObjChunkLoader, v_get_tile_at);
        for (int32_t i = 0; i < 4; ++i)
            tiles[i] = Game_CallMethod(call.self, tileAt, points[i][0], points[i][1]);
    }
    // Looked up again: the loader's method may have run game code.
    const CGameTarget instance(call.Arg(0));
    const bool isPlayer = IsPlayer(instance);
    // A tile under two probes is judged once.
    for (int32_t i = 0; i < 4; ++i) {
        bool judged = false;
        for (int32_t j = 0; j < i && !judged; ++j)
            judged = tiles[j] == tiles[i];
        if (!judged && Collideable(instance, isPlayer, tiles[i])) return true;
    }
    return false;
}
