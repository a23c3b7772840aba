// Taking a passage between worlds.
#include "game/world_objects/passage.h"

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "game/player/inventory.h"

#include <string>
#include <utility>
#include <vector>

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(in_boat)
GAME_VAR(visited_worlds)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(array_contains)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjBoat = 58;
constexpr double kTile = 64;

CValue Boat(VVObjectBase* self) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, kObjBoat, 1);
}

// A passage is taken on foot, and the boat goes into the inventory first; without room for it
// the passage is not taken, so the boat is neither left behind nor lost.
bool BoatStowable(VVObjectBase* self) {
    if (!Game_GetOf(kObjPlayer, v_in_boat).Bool()) return true;
    // A stack still held on the pointer takes its room before the boat does.
    Inventory_StowHand(self);
    if (Inventory_Room(self, Boat(self)) > 0) return true;
    SaveFile_Tell(self, "The boat does not fit in the inventory: make room for it before "
                        "going through.");
    return false;
}

// The passage under way.
struct CPassage {
    int32_t room = -1;
    int32_t world = -1;
    double x = 0;
    double y = 0;
    Passage_Taken taken = nullptr;
};

CPassage g_passage;

// The save was put in place (or not): the player goes through.
void Saved(VVObjectBase* self, bool saved) {
    if (!saved) {
        SaveFile_DropWorld();
        return;
    }
    const CValue player = kObjPlayer;
    if (Game_GetOf(player, v_in_boat).Bool()) {
        Game_SetOf(player, v_in_boat, false);
        Inventory_Give(self, Boat(self));
    }
    Game_SetOf(player, v_x, g_passage.x);
    Game_SetOf(player, v_y, g_passage.y + kTile);
    Game_Call(self, f_room_goto, g_passage.room);
    g_passage.taken(self, Game_Call(self, f_array_contains, Game_GetOf(player, v_visited_worlds),
                                    g_passage.world)
                              .Bool());
}

// The world left behind is saved before the player moves: a world whose save failed is not
// left, or its changes since the last save would be lost. The save keeps the player as it was,
// in the boat, beside the passage.
void Checked(VVObjectBase* self, bool whole) {
    if (!whole) {
        SaveFile_TellClosed(self, g_passage.world);
        return;
    }
    if (!BoatStowable(self) || !SaveFile_SaveGame(self)) {
        SaveFile_DropWorld();
        return;
    }
    SaveFile_AfterSave(self, Saved);
}

// The slot's files as the last save left them, then the world behind the passage checked; the
// file of a world the player has been in must be there.
void Check(VVObjectBase* self, bool) {
    const std::string slot = SaveFile_Slot(self);
    if (!SaveFile_Recover(self, slot)) {
        SaveFile_TellClosed(self, g_passage.world);
        return;
    }
    std::vector<int32_t> visited;
    if (Game_Call(self, f_array_contains, Game_GetOf(kObjPlayer, v_visited_worlds), g_passage.world)
            .Bool())
        visited.push_back(g_passage.world);
    SaveFile_CheckWorlds(self, slot, {g_passage.world}, std::move(visited), g_passage.world,
                         Checked);
}

} // namespace

bool Passage_Take(VVObjectBase* self, int32_t room, int32_t world, Passage_Taken taken) {
    if (SaveFile_EntryUnderWay()) return false;
    g_passage = {room, world, Game_Get(self, v_x).Real(), Game_Get(self, v_y).Real(), taken};
    // A save still being written goes in place first, without holding a frame for it.
    if (SaveFile_SaveUnderWay()) return SaveFile_AfterSave(self, Check);
    Check(self, true);
    return true;
}
