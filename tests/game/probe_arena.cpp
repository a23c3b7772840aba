// The caves' boss arena made by the player's own arrival, for the creature scenarios.
#include "tests/game/probe_arena.h"

#include <vector>

#include "game/link/game_script.h"

// Sends a new player into the caves with the boss and the ladder due, then tells the caller when
// the scene can be used. Arena_Enter comes first; Arena_Ready is then polled and, once both
// requests have been cleared, stores the arrival tile's centre in two file-level variables. The
// centre getters read those variables and give 0 until then. Arena_Golem and Arena_ClearCreatures
// query the live instances instead.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(spawn_boss)
GAME_VAR(spawn_ladder)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_VAR(get_tile_at)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(center)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_destroy)

namespace {

constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjStoneGolem = 113;

double g_centreX = 0;
double g_centreY = 0;

// Replaces the camera's center method: doing nothing here leaves in place the position Arena_Ready
// writes.
RValue* StayCentred(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    return result;
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

} // namespace

void Arena_Enter(VVObjectBase* self) {
    Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjPlayer);
    // Both are raised before the room change, so that the arrival finds them set; Arena_Ready
    // waits for them to be false again.
    Game_SetGlobal(v_spawn_boss, true);
    Game_SetGlobal(v_spawn_ladder, true);
    Game_Call(self, f_room_goto, kRoomCaves);
}

bool Arena_Ready(VVObjectBase* self) {
    if (!Exists(self, kObjPlayer) || !Exists(self, kObjCamera)) return false;
    Game_SetOf(kObjCamera, v_center, Game_MakeMethod(StayCentred, self));
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", Game_GetOf(kObjPlayer, v_x));
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", Game_GetOf(kObjPlayer, v_y));
    if (Game_GetGlobal(v_spawn_ladder).Bool() || Game_GetGlobal(v_spawn_boss).Bool()) return false;
    const CValue tile = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at,
                                          Game_GetOf(kObjPlayer, v_ladder_spawn_x),
                                          Game_GetOf(kObjPlayer, v_ladder_spawn_y));
    // Without a tile record at the ladder's position the stored centre stays as it was, and a
    // later call tries again.
    if (tile == CValue(kNoone)) return false;
    // pixel_x is the tile's corner: 640 gives a centre of 672.
    g_centreX = Game_GetOf(tile, v_pixel_x).Real() + kTile / 2;
    g_centreY = Game_GetOf(tile, v_pixel_y).Real() + kTile / 2;
    return true;
}

double Arena_CentreX() {
    return g_centreX;
}
double Arena_CentreY() {
    return g_centreY;
}

CValue Arena_Golem(VVObjectBase* self) {
    return Exists(self, kObjStoneGolem) ? Game_Call(self, f_instance_find, kObjStoneGolem, 0)
                                        : CValue(kNoone);
}

void Arena_ClearCreatures(VVObjectBase* self) {
    // Collected first and destroyed afterwards: destroying inside the index loop would shift the
    // remaining instances and skip some.
    std::vector<CValue> others;
    const int32_t n = Game_Call(self, f_instance_number, kObjEntity).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue creature = Game_Call(self, f_instance_find, kObjEntity, i);
        if (Game_GetOf(creature, v_object_index) != CValue(kObjStoneGolem))
            others.push_back(creature);
    }
    for (const CValue& creature : others)
        Game_Call(self, f_instance_destroy, creature);
}
