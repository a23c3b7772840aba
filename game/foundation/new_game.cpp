// scr_new_game: a fresh game in the current slot; its save files go and the overworld room
// makes a new world.
#include "game/foundation/save_files.h"
#include "game/link/game_script.h"

GAME_VAR(loading)
GAME_VAR(time)
GAME_VAR(fade_alpha)
GAME_FUNCTION(file_delete)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(room_goto)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kRoomOverworld = 2;

} // namespace

GAME_SCRIPT(scr_new_game) {
    VVObjectBase* self = call.self;
    // A save cut short is settled first, so that nothing of it is left beside the slot.
    SaveFile_Recover(self);
    Game_Call(self, f_file_delete, SaveFile_PlayerName(self));
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world)
        Game_Call(self, f_file_delete, SaveFile_WorldName(self, world));
    Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjPlayer);
    Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
    Game_SetGlobal(v_loading, false);
    Game_SetGlobal(v_time, 0);
    Game_Call(self, f_room_goto, kRoomOverworld);
    return CValue();
}
