// Taking a passage between worlds.
#include "game/world_objects/passage.h"

#include "game/foundation/save_files.h"
#include "game/link/game_script.h"
#include "game/player/inventory.h"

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

} // namespace

// The world left behind is saved before the player moves: a world whose save failed is not
// left, or its changes since the last save would be lost. The save keeps the player as it was,
// in the boat, beside the passage.
PassageWay Passage_Take(VVObjectBase* self, int32_t room, int32_t world) {
    if (!SaveFile_WorldEnterable(self, world)) return PASSAGE_CLOSED;
    if (!BoatStowable(self) || !SaveFile_SaveGame(self) || !SaveFile_FinishSave(self)) {
        SaveFile_DropWorld();
        return PASSAGE_CLOSED;
    }
    const CValue player = kObjPlayer;
    if (Game_GetOf(player, v_in_boat).Bool()) {
        Game_SetOf(player, v_in_boat, false);
        Inventory_Give(self, Boat(self));
    }
    Game_SetOf(player, v_x, Game_Get(self, v_x));
    Game_SetOf(player, v_y, Game_Get(self, v_y).Real() + kTile);
    Game_Call(self, f_room_goto, room);
    return Game_Call(self, f_array_contains, Game_GetOf(player, v_visited_worlds), world).Bool()
               ? PASSAGE_VISITED
               : PASSAGE_NEW;
}
