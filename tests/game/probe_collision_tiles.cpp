// The tile half of the collision scripts in a world room: "collision_tiles" goes from MainMenu to
// the caves, waits for a loaded block of 3 by 3 tiles, clears it to bare land and then sets
// single tiles to walls or water under the player and other instances it creates.
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"

GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(in_boat)
GAME_VAR(COLLIDEABLE)
GAME_VAR(fade_alpha)
GAME_VAR(center)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(image_xscale)
GAME_BUILTIN_VAR(image_yscale)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)

namespace {

using Block = ProbeBlock;

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kWallStone = 7;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjCollider = 17;
constexpr int32_t kObjFamily = 98;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjPostProcessing = 104;
// Steps to wait for the world before giving up.
constexpr int32_t kPatience = 1200;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

VVObjectBase* Self(const CValue& instance) {
    return reinterpret_cast<VVObjectBase*>(Instance_FindById(instance.Int()));
}

CValue Create(VVObjectBase* self, int32_t object, double x, double y) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}

void Place(const CValue& instance, double x, double y) {
    Game_SetOf(instance, v_x, x);
    Game_SetOf(instance, v_y, y);
}

CValue TileCollision(const CValue& instance, double dx, double dy) {
    return Game_Script(lfc_Script_scr_tile_collision, Self(instance), instance, dx, dy);
}

CValue CollisionXY(const CValue& instance, double dx, double dy) {
    return Game_Script(lfc_Script_scr_collision_xy, Self(instance), instance, dx, dy, kObjFamily);
}

int32_t g_centerCalls = 0;

RValue* CountCenter(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    ++g_centerCalls;
    return result;
}

// The player's box lies around its origin, its probes about 10 pixels left and right of it and
// 8 above and below; the collider, scaled to a quarter, is 16 pixels square from its origin.
void ProbeTiles(VVObjectBase* self, Block& block) {
    const double cx = block.left + 32;
    const double cy = block.top + 32;
    const CValue walker = Create(self, kObjPlayer, cx, cy);
    Place(walker, cx, cy);
    Game_SetOf(walker, v_in_boat, false);
    Game_SetOf(walker, v_COLLIDEABLE, true);
    const CValue sailor = Create(self, kObjPlayer, cx, cy);
    Place(sailor, cx, cy);
    Game_SetOf(sailor, v_in_boat, true);
    Game_SetOf(sailor, v_COLLIDEABLE, false);
    const CValue other = Create(self, kObjCollider, block.left + 20, block.top + 20);
    Game_SetOf(other, v_image_xscale, 0.25);
    Game_SetOf(other, v_image_yscale, 0.25);
    Game_SetOf(other, v_COLLIDEABLE, false);
    Game_SetOf(other, v_in_boat, true);
    CValue& centre = block.At(0, 0);

    block.Clear();
    Print("land_walker", TileCollision(walker, 0, 0));
    Print("land_sailor", TileCollision(sailor, 0, 0));
    Print("land_other", TileCollision(other, 0, 0));
    Game_SetOf(centre, v_water, true);
    Print("water_walker", TileCollision(walker, 0, 0));
    Print("water_sailor", TileCollision(sailor, 0, 0));
    Print("water_other", TileCollision(other, 0, 0));
    Game_SetOf(centre, v_wall_tile, kWallStone);
    Print("wall_water_sailor", TileCollision(sailor, 0, 0));
    Game_SetOf(centre, v_water, false);
    Print("wall_walker", TileCollision(walker, 0, 0));
    Print("wall_other", TileCollision(other, 0, 0));
    // Standing in a wall, no move is still no collision.
    Print("wall_xy_zero", CollisionXY(walker, 0, 0));

    // A wall to the right: the right probe, on the box's right edge, reaches it exactly when
    // the move closes the gap to the tile's edge.
    block.Clear();
    Game_SetOf(block.At(1, 0), v_wall_tile, kWallStone);
    const double gap = block.left + kTile - Game_GetOf(walker, v_bbox_right).Real();
    Print("right_gap", gap);
    Print("right_short", TileCollision(walker, gap - 0.01, 0));
    Print("right_reach", TileCollision(walker, gap, 0));
    Print("right_xy_short", CollisionXY(walker, gap - 0.01, 0));
    Print("right_xy_reach", CollisionXY(walker, gap, 0));
    // The box's corner reaches the diagonal tile, no probe does.
    block.Clear();
    Game_SetOf(block.At(1, 1), v_wall_tile, kWallStone);
    Print("corner", TileCollision(walker, 28, 28));
    Print("corner_xy", CollisionXY(walker, 28, 28));
    // Beyond the world's top-left edge, no tile answers.
    Print("off_world", TileCollision(walker, -block.left - 1000, -block.top - 1000));

    // With the tiles free, the move test looks at the instances of the family.
    block.Clear();
    const CValue wall = Create(self, kObjCollider, cx + 12, cy - 32);
    Print("object_xy_1", CollisionXY(walker, 1, 0));
    Print("object_xy_5", CollisionXY(walker, 5, 0));
    Game_Call(self, f_instance_destroy, wall);

    // The push-out: only the left probe stands in a wall; the first spot of the first ring,
    // 10 pixels up and to the left, is free, and so is the one 10 pixels to the right.
    Game_SetOf(block.At(-1, 0), v_wall_tile, kWallStone);
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(CountCenter, Self(walker)));
    const double fades[] = {0.5, 0.9, 1};
    for (double fade : fades) {
        Place(walker, block.left + 8, block.top + 3);
        Game_SetOf(kObjPostProcessing, v_fade_alpha, fade);
        g_centerCalls = 0;
        const std::string name = "push_" + std::to_string(int(fade * 10));
        Print(name, Game_Script(lfc_Script_scr_overlap, Self(walker), walker, kObjFamily));
        Print(name + "_x", Game_GetOf(walker, v_x).Real() - block.left);
        Print(name + "_y", Game_GetOf(walker, v_y).Real() - block.top);
        Print(name + "_center", g_centerCalls);
    }
    Place(walker, block.left + 8, block.top + 3);
    Print("push_skip", Game_Script(lfc_Script_scr_overlap, Self(walker), walker, kObjFamily, true));
    Print("push_skip_x", Game_GetOf(walker, v_x).Real() - block.left);
}

bool g_waiting = false;
int32_t g_steps = 0;

void TilesRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) Game_Call(self, f_room_goto, kRoomCaves);
    g_waiting = room == kRoomCaves;
}

void TilesStep(VVObjectBase* self) {
    if (!g_waiting) return;
    if (++g_steps > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (Game_GetGlobal(v_generating).Bool() || Game_GetGlobal(v_loading).Bool()) return;
    Block block;
    if (!ProbeBlock_Find(self, &block, 1)) return;
    g_waiting = false;
    ProbeBlock_ClearInstances(self, block, 2);
    ProbeTiles(self, block);
    Probe_End(self);
}

const bool g_registered = Probe_Register({"collision_tiles", TilesRoom, TilesStep});

} // namespace
