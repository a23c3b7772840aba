/*
 * Puts the readiness question to the game's own instances and globals, giving one yes or no per
 * call without waiting.
 */
#include "tests/game/probe_world_ready.h"

#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(get_tile_at)
GAME_FUNCTION(instance_exists)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjPlayer = 103;

} // namespace

bool ProbeWorld_Ready(VVObjectBase* self) {
    // Existence is tested first, so the code below has a player and a loader to use.
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool() ||
        !Game_Call(self, f_instance_exists, kObjChunkLoader).Bool() ||
        Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool())
        return false;
    // Any tile but -4 counts as made.
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_GetOf(kObjPlayer, v_x),
                             Game_GetOf(kObjPlayer, v_y)) != CValue(kNoone);
}
