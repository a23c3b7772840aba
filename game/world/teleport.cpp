// scr_teleport: a move to another room that hands the player to the numbered spawn point there;
// the teleporter it leaves in the caller's porter does the placing once the room has started.
// A world room with a saved world is entered with that world restored, once its file has been
// checked; a damaged one keeps the player where it is.
#include "game/saves/save_files.h"
#include "game/link/game_script.h"

GAME_VAR(porter)
GAME_VAR(SPAWN_ID)
GAME_VAR(PLAYER)
GAME_VAR(loading)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(room_goto)

namespace {

constexpr int32_t kObjScrTeleport = 107;

} // namespace

GAME_SCRIPT(scr_teleport) {
    VVObjectBase* self = call.self;
    const int32_t world = SaveFile_WorldOfRoom(call.Arg(1));
    if (!SaveFile_WorldEnterable(self, world)) return CValue();
    Game_Set(self, v_porter,
             Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjScrTeleport));
    const CValue porter = Game_Get(self, v_porter);
    Game_SetOf(porter, v_SPAWN_ID, call.Arg(2));
    Game_SetOf(porter, v_PLAYER, call.Arg(0));
    Game_Call(self, f_room_goto, call.Arg(1));
    // Without this the world room would make a new world over the saved one.
    if (world >= 0 && Game_Call(self, f_file_exists, SaveFile_WorldName(self, world)).Bool())
        Game_SetGlobal(v_loading, true);
    return CValue();
}
