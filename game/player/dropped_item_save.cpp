// Dropped items to and from the world file.
#include <algorithm>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "game/player/inventory.h"
#include "game/player/item_stack_check.h"

// Turns a dropped item into a struct record and builds item instances back from an array of such
// records. DroppedItem_Record writes the fields that RestoreOne looks up by the same names, so a
// field renamed on one side must be renamed on the other. Place and stack are checked before an
// instance is created, so a rejected record is skipped and the loop goes on.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(itemstack)
GAME_VAR(item_asset)
GAME_VAR(despawns)
GAME_VAR(despawn_ticks)
GAME_VAR(despawn_seconds)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(struct_get)
GAME_FUNCTION_NAMED(f_new_struct, "@@NewObject@@")

namespace {

constexpr double kStepsPerSecond = 60;

void RestoreOne(VVObjectBase* self, const CValue& record) {
    if (!Game_Call(self, f_is_struct, record).Bool()) return;
    const CValue x = Game_Call(self, f_struct_get, record, "x");
    const CValue y = Game_Call(self, f_struct_get, record, "y");
    if (!SaveFile_IsPlace(x, y)) return;
    const CValue stack = ItemStack_Loaded(self, Game_Call(self, f_struct_get, record, "itemstack"));
    // ItemStack_Loaded answers a bad stack with a new empty one, whose item_asset is noone and
    // names no object to create, so this check must come first.
    if (Inventory_IsEmpty(stack)) return;
    const CValue item = Game_Call(self, f_instance_create_layer, x, y, "Instances",
                                  Game_GetOf(stack, v_item_asset));
    Game_SetOf(item, v_itemstack, stack);
    const CValue despawns = Game_Call(self, f_struct_get, record, "despawns");
    if (!SaveFile_IsNumber(despawns) || !despawns.Bool()) return;
    DroppedItem_Despawning(item);
    const CValue ticks = Game_Call(self, f_struct_get, record, "despawn_ticks");
    // With despawn_seconds 300 the lifetime is 18000: stored ticks of 50000 become 18000, and 0
    // becomes 1. std::clamp needs a lifetime of at least 1.
    const double lifetime = Game_GetOf(item, v_despawn_seconds).Real() * kStepsPerSecond;
    if (SaveFile_IsNumber(ticks))
        Game_SetOf(item, v_despawn_ticks, std::clamp(ticks.Real(), 1.0, lifetime));
}

} // namespace

CValue DroppedItem_Record(VVObjectBase* self, const CValue& item) {
    return Game_Call(self, f_new_struct, "x", Game_GetOf(item, v_x), "y", Game_GetOf(item, v_y),
                     "itemstack", Game_GetOf(item, v_itemstack), "despawns",
                     Game_GetOf(item, v_despawns), "despawn_ticks",
                     Game_GetOf(item, v_despawn_ticks));
}

void DroppedItem_Restore(VVObjectBase* self, const CValue& records) {
    if (records.Kind() != VALUE_ARRAY) return;
    for (int32_t k = 0; k < records.Length(); ++k)
        RestoreOne(self, records[k]);
}
