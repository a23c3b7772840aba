// scr_teleport: a move to another room that hands the player to the numbered spawn point there;
// the teleporter it leaves in the caller's porter does the placing once the room has started.
#include "game/link/game_script.h"

GAME_VAR(porter)
GAME_VAR(SPAWN_ID)
GAME_VAR(PLAYER)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(room_goto)

namespace {

constexpr int32_t kObjScrTeleport = 107;

} // namespace

GAME_SCRIPT(scr_teleport) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_porter,
             Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjScrTeleport));
    const CValue porter = Game_Get(self, v_porter);
    Game_SetOf(porter, v_SPAWN_ID, call.Arg(2));
    Game_SetOf(porter, v_PLAYER, call.Arg(0));
    Game_Call(self, f_room_goto, call.Arg(1));
    return CValue();
}
