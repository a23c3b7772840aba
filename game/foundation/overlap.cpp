// The push-out of a stuck instance: out of blocking tiles at once to the nearest free spot of a
// ring search, and away from a blocking instance by a few pixels per call.
#include <cmath>

#include "game/link/game_queries.h"
#include "game/link/game_script.h"
#include "game/world/chunk_tile_at.h"

GAME_VAR(fade_alpha)
GAME_VAR(center)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_top)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjCollisionFamily = 98;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kRingStep = 10;
constexpr int32_t kRingLimit = 99999;
// Spots and the stuck test are probed a thousandth of a pixel beyond the move itself.
constexpr double kNudge = 0.001;
constexpr double kPushDistance = 3;
constexpr double kFadedScreen = 0.9;

void MoveBy(const CValue& instance, double dx, double dy) {
    Game_SetOf(instance, v_x, Game_GetOf(instance, v_x).Real() + dx);
    Game_SetOf(instance, v_y, Game_GetOf(instance, v_y).Real() + dy);
}

// The world has a tile under each point that the tile test probes of the instance moved by
// (dx, dy): a spot off the grid or in a chunk not made yet is no place to stand.
bool TilesThere(CTileProbe& probe, const CValue& instance, double dx, double dy) {
    const CGameTarget box(instance);
    const double x = box.Get(v_x).Real() + dx;
    const double y = box.Get(v_y).Real() + dy;
    const double points[][2] = {{x, box.Get(v_bbox_bottom).Real() + dy},
                                {x, box.Get(v_bbox_top).Real() + dy},
                                {box.Get(v_bbox_left).Real() + dx, y},
                                {box.Get(v_bbox_right).Real() + dx, y}};
    for (const auto& point : points)
        if (probe.TileAt(point[0], point[1]) == CValue(kNoone)) return false;
    return true;
}

// The point lies in a cell of the loader's grid, each chunk's cell the one nearest to it.
bool OnGrid(double x, double y) {
    const double side = Game_GetGlobal(v_chunk_pixel_width).Real();
    const double cx = std::floor(x / side + 0.5);
    const double cy = std::floor(y / side + 0.5);
    return cx >= 0 && cx < Game_GetGlobal(v_chunk_count_x).Real() && cy >= 0 &&
           cy < Game_GetGlobal(v_chunk_count_y).Real();
}

// Rings of nine directions each, every candidate at the ring's full distance; the first free
// spot wins. The camera jumps along while the screen is faded out. Only a stuck instance gets
// here, which the tiles block, so the loader exists. From an instance on the grid, once a whole
// ring lies off the grid so do all the rings beyond it, and the search ends.
void LeaveTiles(VVObjectBase* self, const CValue& instance) {
    const CValue loader = Game_InstanceFind(self, kObjChunkLoader, 0);
    const double x = Game_GetOf(instance, v_x).Real(), y = Game_GetOf(instance, v_y).Real();
    const bool fromGrid = OnGrid(x, y);
    for (int32_t dist = kRingStep; dist < kRingLimit; dist += kRingStep) {
        bool ringOnGrid = false;
        for (int32_t i = -1; i <= 1; ++i) {
            for (int32_t j = -1; j <= 1; ++j) {
                const CValue dir = Game_Call(self, f_point_direction, 0, 0, i, j);
                const double ox = Game_Call(self, f_lengthdir_x, dist, dir).Real();
                const double oy = Game_Call(self, f_lengthdir_y, dist, dir).Real();
                ringOnGrid = ringOnGrid || OnGrid(x + ox, y + oy);
                CTileProbe probe(loader);
                if (!TilesThere(probe, instance, ox + kNudge, oy + kNudge) ||
                    Game_Script(lfc_Script_scr_collision_xy, self, instance, ox + kNudge,
                                oy + kNudge, kObjCollisionFamily)
                        .Bool())
                    continue;
                MoveBy(instance, ox, oy);
                const CValue fade = Game_GetOf(kObjPostProcessing, v_fade_alpha);
                if (fade > CValue(kFadedScreen) || fade == CValue(kFadedScreen))
                    Game_CallMethodOf(self, kObjCamera, v_center);
                return;
            }
        }
        if (fromGrid && !ringOnGrid) return;
    }
}

} // namespace

// Only the object phase decides the result.
GAME_SCRIPT(scr_overlap) {
    const CValue instance = call.Arg(0);
    const CValue skipTiles = call.Arg(2);
    if (skipTiles.IsUndefined() || !skipTiles.Bool()) {
        if (Game_Script(lfc_Script_scr_tile_collision, call.self, instance, kNudge, kNudge).Bool())
            LeaveTiles(call.self, instance);
    }
    const CGameTarget box(instance);
    const std::vector<CValue> hits = Game_CollisionRectangleList(
        call.self, box.Get(v_bbox_left), box.Get(v_bbox_top), box.Get(v_bbox_right),
        box.Get(v_bbox_bottom), call.Arg(1), true, true);
    for (const CValue& c : hits) {
        if (!Game_Script(lfc_Script_scr_object_collideable, call.self, instance, c).Bool())
            continue;
        const CValue dir =
            Game_Call(call.self, f_point_direction, Game_GetOf(c, v_x), Game_GetOf(c, v_y),
                      Game_GetOf(instance, v_x), Game_GetOf(instance, v_y));
        MoveBy(instance, Game_Call(call.self, f_lengthdir_x, kPushDistance, dir).Real(),
               Game_Call(call.self, f_lengthdir_y, kPushDistance, dir).Real());
        return true;
    }
    return false;
}
