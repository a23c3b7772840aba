// obj_tree, a crop of two stages that is felled for wood and saplings and now and then lets out
// a logette; the forest, dark forest and pine trees, which differ in sapling and drawing.
#include "game/link/game_script.h"
#include "game/world_objects/world_object_drops.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(alarm)
GAME_VAR(STAGES)
GAME_VAR(TOTAL_GROWTH_SECONDS)
GAME_VAR(COLLIDEABLE)
GAME_VAR(MAX_LIFE)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(USE_SPRITE_SHEETS)
GAME_VAR(DROP_ITEM)
GAME_VAR(stage)
GAME_VAR(biome)
GAME_VAR(drops)
GAME_VAR(add_sheet)
GAME_VAR(add_animation)
GAME_VAR(set_sprite)
GAME_VAR(get_tile_at)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kSoundWoodHit = 13;
constexpr int32_t kItemWood = 88;
constexpr int32_t kItemSapling = 76;
constexpr int32_t kItemDarkSapling = 63;
constexpr int32_t kItemPineSapling = 74;
constexpr int32_t kObjLogette = 97;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kSprPineTree = 43;
constexpr double kLogetteChance = 0.8;

// The definitions every standing tree shares; only the sapling differs.
void TreeDefinitions(VVObjectBase* self, bool sheets, int32_t sapling) {
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_MAX_LIFE, 3);
    Game_Set(self, v_HIT_SOUND, kSoundWoodHit);
    Game_Set(self, v_PLACE_SOUND, kSoundWoodHit);
    if (sheets) Game_Set(self, v_USE_SPRITE_SHEETS, true);
    Game_Set(self, v_DROP_ITEM, sapling);
}

CValue Animation(VVObjectBase* self, int32_t first, int32_t end, int32_t fps) {
    return Game_Call(self, f_new_array, first, end, fps);
}

} // namespace

GAME_EVENT(obj_tree, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_STAGES, 2);
    Game_Set(self, v_TOTAL_GROWTH_SECONDS, 120);
}

GAME_EVENT(obj_tree, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_tree, drops));
}

// Grown: wood, then saplings; earlier one sapling. The logette roll is the felling's last draw.
GAME_METHOD(obj_tree, drops) {
    VVObjectBase* self = call.self;
    const CValue sapling = Game_Get(self, v_DROP_ITEM);
    if (Game_Get(self, v_stage) == Game_Get(self, v_STAGES)) {
        WorldObject_DropUnits(self, kItemWood, WorldObject_RoundedRandom(self, 3, 4));
        WorldObject_DropUnits(self, sapling, WorldObject_RoundedRandom(self, 1, 2));
    } else {
        WorldObject_DropUnits(self, sapling);
    }
    if (!(Game_Script(lfc_Script_scr_random, self) < CValue(kLogetteChance)))
        Game_Call(self, f_instance_create_layer, Game_Get(self, v_x), Game_Get(self, v_y),
                  "Instances", kObjLogette);
    return CValue();
}

GAME_EVENT(obj_forest_tree, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    TreeDefinitions(self, false, kItemSapling);
}

GAME_EVENT(obj_dark_forest_tree, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    TreeDefinitions(self, false, kItemDarkSapling);
}

GAME_EVENT(obj_pine_tree, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    TreeDefinitions(self, true, kItemPineSapling);
}

// The pine tree draws from its sheet: its growth frames 0 to 2 as "REGULAR", the snowy ones
// as "SNOWY", which nothing selects.
GAME_EVENT(obj_pine_tree, Create_0) {
    Game_Call(self, f_event_inherited);
    const CValue me = CValue::Object(self);
    Game_CallMethodOf(self, me, v_add_sheet, kSprPineTree);
    Game_CallMethodOf(self, me, v_add_animation, "REGULAR", Animation(self, 0, 3, 0));
    Game_CallMethodOf(self, me, v_add_animation, "SNOWY", Animation(self, 3, 6, 0));
    Game_CallMethodOf(self, me, v_set_sprite, "REGULAR");
    Game_SetElement(self, v_alarm, 0, 10);
}

// The biome under the tree, once the world has placed it; a position no chunk covers has none.
GAME_EVENT(obj_pine_tree, Alarm_0) {
    if (!Game_Call(self, f_instance_exists, kObjChunkLoader).Bool()) return;
    const CValue tile = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_Get(self, v_x),
                                          Game_Get(self, v_y));
    if (tile == CValue(kNoone)) return;
    Game_Set(self, v_biome, Game_GetOf(tile, v_biome));
}
