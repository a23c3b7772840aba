// The player's damage, its Room Start (the worlds it has entered, the arrival point, a grid
// read from a save file settled into the visible slots) and its Alarm 0, which builds the boss
// arena and the return ladder once the arrival tile exists.
#include "game/link/game_script.h"
#include "game/player/inventory.h"

// Handles what happens to the player when it is hit and when it enters a room. Room Start and
// Alarm 0 work as a pair: the first records the arrival position and sets the alarm, and the
// second sets it again until loading is over and the chunk loader returns a tile for that
// position. The global spawn_boss and spawn_ladder flags carry the requests and are cleared once
// served, so a later alarm does not build the same thing twice.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(alarm)
GAME_VAR(life)
GAME_VAR(visited_worlds)
GAME_VAR(ladder_spawn_x)
GAME_VAR(ladder_spawn_y)
GAME_VAR(spawn_ladder)
GAME_VAR(spawn_boss)
GAME_VAR(loading)
GAME_VAR(WORLD_NUM)
GAME_VAR(get_tile_at)
GAME_VAR(add_momentum)
GAME_VAR(change_state)
GAME_FUNCTION(point_direction)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunkLoader = 14;

} // namespace

GAME_METHOD(obj_player, damage) {
    VVObjectBase* self = call.self;
    const CValue amount = call.Arg(0);
    const CValue source = call.Arg(1).IsUndefined() ? CValue(kNoone) : call.Arg(1);
    const CValue knockback = call.Arg(2).IsUndefined() ? CValue(2) : call.Arg(2);
    // Life is tested before the loss is taken off, so the hit that kills still shakes the screen
    // and a hit on a player already at zero does not.
    if (Game_Get(self, v_life) > CValue(0)) Game_Script(lfc_Script_scr_screenshake, self, 15, 5, 5, 5);
    Game_Set(self, v_life, Game_Get(self, v_life).Real() - amount.Real());
    if (source != CValue(kNoone)) {
        // The angle runs from the source to the player, so the push goes away from the source: a
        // source straight to the left gives direction 0 and, with the default knockback, a
        // momentum of (2, 0).
        const CValue dir = Game_Call(self, f_point_direction, Game_GetOf(source, v_x),
                                     Game_GetOf(source, v_y), Game_Get(self, v_x), Game_Get(self, v_y));
        Game_CallMethod(self, Game_Get(self, v_add_momentum),
                        Game_Call(self, f_lengthdir_x, knockback, dir),
                        Game_Call(self, f_lengthdir_y, knockback, dir));
    }
    // Exactly zero counts as dead, and life may also have gone below it.
    if (!(Game_Get(self, v_life) > CValue(0)))
        Game_CallMethod(self, Game_Get(self, v_change_state), "DYING");
    return CValue();
}

GAME_EVENT(obj_player, Other_4) {
    Inventory_Settle(self);
    // This comes before the search below, which leaves the event as soon as it finds a known
    // world.
    if (Game_GetGlobal(v_spawn_ladder).Bool()) {
        Game_SetElement(self, v_alarm, 0, 1);
        Game_Set(self, v_ladder_spawn_x, Game_Get(self, v_x));
        Game_Set(self, v_ladder_spawn_y, Game_Get(self, v_y));
    }
    const CValue world = Game_GetOf(kObjChunkLoader, v_WORLD_NUM);
    const CValue visited = Game_Get(self, v_visited_worlds);
    for (int32_t i = 0; i < visited.Length(); ++i)
        if (visited[i] == world) return;
    Game_SetElement(self, v_visited_worlds, visited.Length(), world);
}

GAME_EVENT(obj_player, Alarm_0) {
    const CValue tile = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at,
                                          Game_Get(self, v_ladder_spawn_x),
                                          Game_Get(self, v_ladder_spawn_y));
    if (Game_GetGlobal(v_loading).Bool() || tile == CValue(kNoone)) {
        // Tries again one step later with the position saved on arrival, so the place stays the
        // same even if the player has moved meanwhile.
        Game_SetElement(self, v_alarm, 0, 1);
        return;
    }
    if (Game_GetGlobal(v_spawn_boss).Bool()) {
        Game_Script(lfc_Script_scr_spawn_boss_arena, self, tile);
        Game_SetGlobal(v_spawn_boss, false);
    }
    if (Game_GetGlobal(v_spawn_ladder).Bool()) {
        Game_Script(lfc_Script_scr_spawn_ladder, self, tile);
        Game_SetGlobal(v_spawn_ladder, false);
    }
}
