// scr_new_game: a fresh game in the current slot; its save files go and the overworld room
// makes a new world.
#include "game/saves/save_files.h"
#include "game/link/game_script.h"

#include <string>
#include <vector>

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
    // A save of this run still being written goes in place first; then every file of the slot
    // goes, with what a save cut short left beside them.
    SaveFile_FinishSave(self);
    const std::string slot = SaveFile_Slot(self);
    std::vector<std::string> names = {SaveFile_PlayerName(slot)};
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world)
        names.push_back(SaveFile_WorldName(slot, world));
    for (const std::string& name : names)
        for (const char* suffix : {"", SaveFile_Beside, SaveFile_Aside})
            Game_Call(self, f_file_delete, name + suffix);
    Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjPlayer);
    Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
    Game_SetGlobal(v_loading, false);
    Game_SetGlobal(v_time, 0);
    Game_Call(self, f_room_goto, kRoomOverworld);
    return CValue();
}
