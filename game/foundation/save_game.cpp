// scr_save_game: the slot's player file and the current world's file as one pair, then the
// settings. Both files are written beside the pair first, the player file last, and only then
// put in place, so that a run cut short anywhere leaves the old pair or the new one.
#include "game/foundation/save_files.h"
#include "game/link/game_entries.h"
#include "game/link/game_script.h"
#include "game/player/inventory.h"

GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(inventory)
GAME_VAR(visited_worlds)
GAME_VAR(in_boat)
GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_rename)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")

namespace {

constexpr int32_t kObjPlayer = 103;

void (*g_stepHook)(int32_t step) = nullptr;

void Step(int32_t step) {
    if (g_stepHook) g_stepHook(step);
}

CValue PlayerText(VVObjectBase* self) {
    const CValue player = kObjPlayer;
    const CValue data = Game_Call(
        self, f_new_struct, "rm", Game_GetBuiltin(self, v_room), "x", Game_GetOf(player, v_x), "y",
        Game_GetOf(player, v_y), "life", Game_GetOf(player, v_life), "food",
        Game_GetOf(player, v_food), "inventory", Game_GetOf(player, v_inventory), "visited_worlds",
        Game_GetOf(player, v_visited_worlds), "in_boat", Game_GetOf(player, v_in_boat));
    return Game_Call(self, f_json_stringify, data);
}

// Puts the named file written beside in place, when there is one.
bool PutInPlace(VVObjectBase* self, const std::string& name) {
    if (!Game_Call(self, f_file_exists, name + SaveFile_Beside).Bool()) return true;
    return Game_Call(self, f_file_rename, name + SaveFile_Beside, name).Bool();
}

} // namespace

void SaveFile_SetStepHook(void (*hook)(int32_t step)) {
    g_stepHook = hook;
}

bool SaveFile_SaveGame(VVObjectBase* self) {
    // Without a player there is no game to save, and the slot's files stay as they are.
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool()) return true;
    // A stack still held on the pointer is saved with the inventory.
    Inventory_StowHand(self);
    SaveFile_Recover(self);
    const std::string player = SaveFile_PlayerName(self);
    bool saved = SaveFile_WriteWorld(self, SaveFile_Beside);
    if (saved) {
        Step(1);
        saved = SaveFile_Write(self, player + SaveFile_Beside, PlayerText(self));
    }
    if (saved) {
        Step(2);
        for (int32_t world = 0; saved && world < SaveFile_WorldCount; ++world)
            saved = PutInPlace(self, SaveFile_WorldName(self, world));
    }
    if (saved) {
        Step(3);
        saved = PutInPlace(self, player);
    }
    if (!saved) {
        // What was written beside a pair that is not whole goes; a whole one goes in place.
        SaveFile_Recover(self);
        SaveFile_Tell(self, "The game could not be saved.");
        return false;
    }
    Step(4);
    Game_Script(lfc_Script_scr_save_settings, self);
    return true;
}

GAME_SCRIPT(scr_save_game) {
    SaveFile_SaveGame(call.self);
    return CValue();
}
