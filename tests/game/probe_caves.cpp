/*
 * Swaps the creature spawn table for empty lists before it creates and activates a cave hole, then
 * clears the boss flag.
 */
#include "tests/game/probe_caves.h"

#include <cmath>

#include "game/link/game_script.h"

GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(activate)
GAME_VAR(spawn_boss)
GAME_VAR(chunk_entity_spawn)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kBiomes = 14;
constexpr double kTile = 64;
constexpr double kHoleAwayX = 3000;
constexpr double kHoleAwayY = 2000;

} // namespace

void ProbeCaves_Descend(VVObjectBase* self) {
    CValue creatures[kBiomes];
    for (CValue& c : creatures)
        c = Game_Call(self, f_new_array, 0);
    Game_SetGlobal(v_chunk_entity_spawn, Game_CallArgs(self, f_new_array, kBiomes, creatures));
    // Flooring to a tile index puts the hole at a tile's centre: with MAX_X at 10000, 8000 / 64 is
    // 125 and x becomes 8032.
    const double x = std::floor((Game_GetGlobal(v_MAX_X).Real() / 2 + kHoleAwayX) / kTile);
    const double y = std::floor((Game_GetGlobal(v_MAX_Y).Real() / 2 + kHoleAwayY) / kTile);
    const CValue hole = Game_Call(self, f_instance_create_layer, x * kTile + kTile / 2,
                                  y * kTile + kTile / 2, "Instances", kObjCaveHole);
    Game_CallMethodOf(self, hole, v_activate);
    Game_SetGlobal(v_spawn_boss, false);
}
