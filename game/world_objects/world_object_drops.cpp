// Drop helpers shared by the world objects' own drops methods.
#include "game/world_objects/world_object_drops.h"

#include "game/link/game_script.h"
#include "game/player/dropped_item.h"

// Spawns items one unit at a time, so a count of 3 makes three separate drops and a count of 0 or
// less makes none.
GAME_FUNCTION(round)

void WorldObject_DropUnits(VVObjectBase* self, const CValue& item, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        DroppedItem_Despawning(
            Game_Script(lfc_Script_scr_spawn_item, self,
                        Game_Script(lfc_Script_scr_create_itemstack, self, item, 1)));
}

// With halves going to even, a draw of 2.5 gives 2 and one of 3.5 gives 4.
int32_t WorldObject_RoundedRandom(VVObjectBase* self, double low, double high) {
    return Game_Call(self, f_round, Game_Script(lfc_Script_scr_random_range, self, low, high))
        .Int();
}
