// The breakables that do not grow: the grasses, flowers, disco plant and cactus, which give
// their own item, now and then a seed, or nothing; the rock and the headstone, which need a
// mining tool and give rock.
#include "game/link/game_script.h"
#include "game/world_objects/world_object_drops.h"

// Sets up each object in two steps: a PreCreate event writes the definitions (life, sounds,
// shadows, item to drop), and a Create event, where there is one, binds a drops method. Both call
// event_inherited first, so the values written here win over any the parent sets. Plants that give
// their own item just name it in DROP_ITEM, while the grasses and stones that bind drops decide
// item and amount in code, through the shared helpers below.
GAME_VAR(COLLIDEABLE)
GAME_VAR(MAX_LIFE)
GAME_VAR(HIT_SOUND)
GAME_VAR(PLACE_SOUND)
GAME_VAR(DROP_ITEM)
GAME_VAR(REQUIRED_MINING_LEVEL)
GAME_VAR(DRAW_LIGHT_SHADOW)
GAME_VAR(DRAW_SUNLIGHT_SHADOW)
GAME_VAR(drops)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(int64)

namespace {

// The sound id is repeated in hole_driller.cpp and the two seed ids in crops.cpp, each as a
// file-local constant, so a renumbering has to reach both places.
constexpr int32_t kSoundStoneHit = 10;
constexpr int32_t kItemDiscoPlant = 64;
constexpr int32_t kItemBlueFlower = 67;
constexpr int32_t kItemSunflower = 68;
constexpr int32_t kItemRock = 75;
constexpr int32_t kItemWheatSeed = 79;
constexpr int32_t kItemWildGarlic = 81;
constexpr double kSeedChance = 20;

// One seed in about five breakings.
void DropSeedByChance(VVObjectBase* self, int32_t seed) {
    const CValue r = Game_Script(lfc_Script_scr_random_range, self, 0, 100);
    // The bound itself counts as a hit: a draw of 20 gives the seed, a draw of 21 gives nothing.
    if (!(r > CValue(kSeedChance))) WorldObject_DropUnits(self, seed);
}

// Has to run after event_inherited in the caller's PreCreate, or the parent's definitions could
// overwrite these.
void StoneDefinitions(VVObjectBase* self) {
    Game_Set(self, v_MAX_LIFE, 4);
    Game_Set(self, v_HIT_SOUND, kSoundStoneHit);
    Game_Set(self, v_PLACE_SOUND, kSoundStoneHit);
    Game_Set(self, v_COLLIDEABLE, true);
    // The level goes through int64, so it is stored as a 64-bit integer, unlike the plain numbers
    // above.
    Game_Set(self, v_REQUIRED_MINING_LEVEL, Game_Call(self, f_int64, 1));
}

void DropRocks(VVObjectBase* self) {
    WorldObject_DropUnits(self, kItemRock, WorldObject_RoundedRandom(self, 3, 5));
}

} // namespace

// Names no DROP_ITEM and binds no drops here, so what breaking it gives is left to the inherited
// definitions.
GAME_EVENT(obj_desert_cactus, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_COLLIDEABLE, true);
    Game_Set(self, v_MAX_LIFE, 3);
}

GAME_EVENT(obj_desert_grass, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, true);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, true);
}

GAME_EVENT(obj_disco_plant, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DROP_ITEM, kItemDiscoPlant);
    Game_Set(self, v_MAX_LIFE, 3);
    Game_Set(self, v_COLLIDEABLE, true);
}

GAME_EVENT(obj_flower_blue, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_MAX_LIFE, 1);
    Game_Set(self, v_DROP_ITEM, kItemBlueFlower);
}

GAME_EVENT(obj_flower_sunflower, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_MAX_LIFE, 1);
    Game_Set(self, v_DROP_ITEM, kItemSunflower);
}

// The forest grass casts no shadow.
GAME_EVENT(obj_forest_grass, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_DRAW_LIGHT_SHADOW, false);
    Game_Set(self, v_DRAW_SUNLIGHT_SHADOW, false);
}

GAME_EVENT(obj_forest_grass, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_forest_grass, drops));
}

GAME_METHOD(obj_forest_grass, drops) {
    DropSeedByChance(call.self, kItemWildGarlic);
    return CValue();
}

// Only the seed differs from the forest grass; with no PreCreate here, the shadow settings stay as
// inherited.
GAME_EVENT(obj_plains_grass, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_plains_grass, drops));
}

GAME_METHOD(obj_plains_grass, drops) {
    DropSeedByChance(call.self, kItemWheatSeed);
    return CValue();
}

GAME_EVENT(obj_rock, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    StoneDefinitions(self);
}

GAME_EVENT(obj_rock, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_rock, drops));
}

GAME_METHOD(obj_rock, drops) {
    DropRocks(call.self);
    return CValue();
}

// A headstone is a rock in all but its look.
GAME_EVENT(obj_headstone, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    StoneDefinitions(self);
}

// Shares both helpers with the rock, so a change to the life, mining level or 3 to 5 yield there
// alters both objects.
GAME_EVENT(obj_headstone, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_drops, GAME_METHOD_SYMBOL(obj_headstone, drops));
}

GAME_METHOD(obj_headstone, drops) {
    DropRocks(call.self);
    return CValue();
}
