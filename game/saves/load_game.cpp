// scr_load_game: the slot's player file starts the saved game in the room it was saved in, whose
// chunk loader then restores the world file checked here over the frames before. A slot whose
// files cannot be read is not loaded, and the player is told so.
#include <string>
#include <utility>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"

GAME_VAR(loading)
GAME_VAR(fade_alpha)
GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(inventory)
GAME_VAR(visited_worlds)
GAME_VAR(in_boat)
GAME_VAR(SAVE_SLOT)
GAME_VAR(loading_slot)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(room_goto)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjPostProcessing = 104;

// The slot being loaded; its player file's struct waits in the global loading_slot, where the
// collector sees it.
std::string g_loadingSlot;

CValue Member(VVObjectBase* self, const CValue& data, const char* name) {
    return Game_Call(self, f_struct_get, data, name);
}

std::string Damaged(const std::string& slot) {
    return "The saved game in slot \"" + slot + "\" is damaged and was not loaded.";
}

// The slot's worlds were checked: the player starts as it was saved, or is told of the damage.
void SlotChecked(VVObjectBase* self, bool whole) {
    const CValue data = Game_GetGlobal(v_loading_slot);
    Game_SetGlobal(v_loading_slot, CValue());
    if (!whole) {
        SaveFile_Tell(self, Damaged(g_loadingSlot));
        return;
    }
    if (!Game_Call(self, f_instance_exists, kObjPlayer).Bool())
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjPlayer);
    SaveFile_StartSlot(self, g_loadingSlot, data);
}

// The worlds the player file says the player has been in: the one it stands in and those it
// lists.
std::vector<int32_t> Visited(VVObjectBase* self, const CValue& data) {
    std::vector<int32_t> visited = {SaveFile_WorldOfRoom(Member(self, data, "rm"))};
    const CValue listed = Member(self, data, "visited_worlds");
    for (int32_t i = 0; i < listed.Length(); ++i)
        visited.push_back(listed[i].Int());
    return visited;
}

void LoadSlot(VVObjectBase* self, const std::string& slot) {
    if (SaveFile_EntryUnderWay()) return;
    g_loadingSlot = slot;
    // A save still being written goes in place first, without holding a frame for it.
    if (SaveFile_SaveUnderWay()) {
        SaveFile_AfterSave(self, [](VVObjectBase* s, bool) { LoadSlot(s, g_loadingSlot); });
        return;
    }
    const std::string player = SaveFile_PlayerName(slot);
    if (!SaveFile_Recover(self, slot)) {
        SaveFile_Tell(self, Damaged(slot));
        return;
    }
    const bool saved = Game_Call(self, f_file_exists, player).Bool();
    const CValue data = SaveFile_ReadPlayer(self, player);
    SaveFile_DropWorld();
    if (data.IsUndefined()) {
        SaveFile_Tell(self, saved ? Damaged(slot)
                                  : "There is no saved game in slot \"" + slot + "\".");
        return;
    }
    // Either world may be entered from here on, so both must read back whole; a world never
    // entered has no file and is made anew. The world entered first is kept for its loader.
    Game_SetGlobal(v_loading_slot, data);
    std::vector<int32_t> worlds;
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world)
        worlds.push_back(world);
    SaveFile_CheckWorlds(self, slot, std::move(worlds), Visited(self, data),
                         SaveFile_WorldOfRoom(Member(self, data, "rm")), SlotChecked);
}

} // namespace

void SaveFile_LoadSlot(VVObjectBase* self) {
    LoadSlot(self, SaveFile_Slot(self));
}

void SaveFile_StartSlot(VVObjectBase* self, const std::string& slot, const CValue& data) {
    Game_SetGlobal(v_SAVE_SLOT, slot);
    const CValue player = kObjPlayer;
    Game_SetOf(player, v_life, Member(self, data, "life"));
    Game_SetOf(player, v_food, Member(self, data, "food"));
    Game_SetOf(player, v_inventory, Member(self, data, "inventory"));
    Game_SetOf(player, v_x, Member(self, data, "x"));
    Game_SetOf(player, v_y, Member(self, data, "y"));
    Game_SetOf(player, v_in_boat, Member(self, data, "in_boat").Bool());
    if (Game_Call(self, f_variable_struct_exists, data, "visited_worlds").Bool())
        Game_SetOf(player, v_visited_worlds, Member(self, data, "visited_worlds"));
    else
        Game_SetOf(player, v_visited_worlds, Game_Call(self, f_new_array));
    Game_Call(self, f_room_goto, Member(self, data, "rm"));
    Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
    Game_SetGlobal(v_loading, true);
}

GAME_SCRIPT(scr_load_game) {
    SaveFile_LoadSlot(call.self);
    return CValue();
}
