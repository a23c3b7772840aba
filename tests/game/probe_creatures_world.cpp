// The overworld the creature scenarios run in: started, followed and cleared.
#include "tests/game/probe_creatures_world.h"

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"

// Brings a scenario from the menu to a prepared patch of overworld, driven by one call of
// CreatureWorld_Ready per step. The CreatureWorld passed in carries the progress between steps,
// and Clear later stores the patch's centre in it. Clear, SetWall and Place work on the player and
// the tiles around it, so they belong after Ready has returned true. Creatures are placed after
// Clear, which removes those already there.
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(center)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(object)
GAME_VAR(water)
GAME_VAR(wall_tile)
GAME_VAR(time)
GAME_VAR(sun_position)
GAME_VAR(entity_spawn_delay)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(variable_instance_set)

namespace {

constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kWallStone = 7;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjChunkLoaderOverworld = 13;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kPatience = 1200;
constexpr double kDay = 0.3;
constexpr double kNoSpawn = 1e9;

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

// Stands in for the camera's center method and moves nothing, so a call of center leaves the
// camera where CreatureWorld_Follow put it.
RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

} // namespace

void CreatureWorld_Follow(VVObjectBase* self) {
    if (!Exists(self, kObjPlayer) || !Exists(self, kObjCamera)) return;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
}

bool CreatureWorld_Ready(VVObjectBase* self, CreatureWorld* world) {
    // Phase 0 is not started, 1 waits for the world, 2 is ready. Moving to 1 at once keeps later
    // calls from starting another game.
    if (world->phase == 0) {
        Game_Script(lfc_Script_scr_new_game, self);
        world->phase = 1;
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return false;
    CreatureWorld_Follow(self);
    // Once ready, later loading no longer turns the answer false, but the camera is still moved on
    // each call.
    if (world->phase == 2) return true;
    // Only steps spent in the overworld count towards the limit, since the room check above
    // returns first.
    if (++world->steps > kPatience) {
        Probe_Print("no_world", 1);
        Probe_End(self);
        return false;
    }
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        !Exists(self, kObjChunkLoader) || !Exists(self, kObjPlayer))
        return false;
    if (ProbeBlock_TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(),
                          Game_GetOf(kObjPlayer, v_y).Real()) == CValue(kNoone))
        return false;
    world->phase = 2;
    return true;
}

void CreatureWorld_Clear(VVObjectBase* self, CreatureWorld* world, int32_t left, int32_t right,
                         int32_t rows) {
    const CValue tile = ProbeBlock_TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(),
                                          Game_GetOf(kObjPlayer, v_y).Real());
    // The tile's corner plus half its size: a pixel_x of 640 gives a cx of 672.
    world->cx = Game_GetOf(tile, v_pixel_x).Real() + kTile / 2;
    world->cy = Game_GetOf(tile, v_pixel_y).Real() + kTile / 2;
    // Both ends are included: left 2, right 3 and rows 1 cover 6 columns by 3 rows, 18 tiles.
    for (int32_t i = -left; i <= right; ++i)
        for (int32_t j = -rows; j <= rows; ++j) {
            const CValue t = ProbeBlock_TileAt(self, world->cx + i * kTile, world->cy + j * kTile);
            // Positions without a loaded tile are skipped.
            if (t == CValue(kNoone)) continue;
            const CValue object = Game_GetOf(t, v_object);
            if (object != CValue(kNoone) && Exists(self, object))
                Game_Call(self, f_instance_destroy, object);
            Game_SetOf(t, v_object, kNoone);
            Game_SetOf(t, v_water, false);
            Game_SetOf(t, v_wall_tile, kNoone);
        }
    Game_SetOf(kObjPlayer, v_x, world->cx);
    Game_SetOf(kObjPlayer, v_y, world->cy);
    Game_Call(self, f_instance_destroy, kObjEntity);
    CreatureWorld_SetSun(kDay);
    Game_SetOf(kObjChunkLoaderOverworld, v_entity_spawn_delay, kNoSpawn);
    // The player has just been moved, so the camera is brought along within the same step.
    CreatureWorld_Follow(self);
}

// The position must lie on a loaded tile.
void CreatureWorld_SetWall(VVObjectBase* self, double x, double y, bool wall) {
    Game_SetOf(ProbeBlock_TileAt(self, x, y), v_wall_tile, wall ? kWallStone : kNoone);
}

// The global time and the cycle's sun position are set together so that they agree.
void CreatureWorld_SetSun(double sun) {
    Game_SetGlobal(v_time, sun);
    Game_SetOf(kObjDayNightCycle, v_sun_position, sun);
}

CValue CreatureWorld_Place(VVObjectBase* self, int32_t object, double x, double y) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}
