// obj_chunk_loader_overworld: the overworld's biomes from temperature, elevation and rarity,
// its oasis ponds, grown trees and filled chests, and the creatures it brings at night.
#include "game/link/game_script.h"

GAME_VAR(entity_spawn_delay)
GAME_VAR(spawn_random_hostile_entity)
GAME_VAR(extra_population)
GAME_VAR(determine_biome)
GAME_VAR(modify_random_object)
GAME_VAR(biome)
GAME_VAR(water)
GAME_VAR(sprite)
GAME_VAR(object)
GAME_VAR(rarity)
GAME_VAR(max_age)
GAME_VAR(add_random)
GAME_VAR(sun_position)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(lengthdir_x)
GAME_FUNCTION(lengthdir_y)

namespace {

enum Biome {
    PLAINS = 0,
    DESERT = 1,
    FOREST = 2,
    DEEP_FOREST = 3,
    DISCO_FOREST = 4,
    DARK_FOREST = 5,
    RIVER = 6,
    BEACH = 7,
    ISLAND = 8,
    ISLAND_FOREST = 9,
    TUNDRA = 11,
    SNOWY_PLAINS = 12,
    OASIS = 13,
};

constexpr int32_t kObjCapybearaNight = 6;
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjTree = 119;
constexpr int32_t kSprWater = 93;
constexpr double kOasisRarity = 0.74;
// Night begins at this sun position; by day the spawn delay is held at its start value.
constexpr double kNightFrom = 0.7;
constexpr double kDayDelay = 600;
constexpr double kSpawnDistance = 899;

// A row of the chest table: item object and the stack size range.
struct ChestItem {
    int32_t item;
    int32_t min;
    int32_t max;
};

const ChestItem kChestItems[] = {
    {59, 1, 3}, // Bread
    {71, 1, 3}, // Garlic
    {78, 1, 2}, // Torch
    {75, 1, 5}, // Rock
    {79, 1, 4}, // Wheat Seed
    {85, 1, 1}, // Wood Sword
    {73, 1, 1}, // Lasso
    {64, 1, 3}, // Disco Plant
    {58, 1, 1}, // Boat
    {65, 1, 1}, // Fishing Pole
};

// Script comparisons: numbers within the epsilon are equal, so neither test passes.
bool Below(double a, double b) {
    return CValue(a) < CValue(b);
}
bool Above(double a, double b) {
    return CValue(a) > CValue(b);
}

// The fields are clamped to 1, so the last bands also take the points within the epsilon of 1
// that a "below 1" test would leave without a biome.
int32_t ForestBiome(double r) {
    if (Below(r, 0.2)) return DISCO_FOREST;
    if (Below(r, 0.8)) return DEEP_FOREST;
    return DARK_FOREST;
}

int32_t OverworldBiome(double t, double e, double r) {
    if (Below(e, 0.35)) {
        if (Below(e, 0.24)) return Below(e, 0.2) && Above(t, 0.22) ? ISLAND_FOREST : ISLAND;
        return Above(e, 0.33) ? BEACH : RIVER;
    }
    if (Below(t, 0.35)) return Below(t, 0.26) ? SNOWY_PLAINS : TUNDRA;
    if (Below(t, 0.7)) {
        if (Below(e, 0.5)) return PLAINS;
        if (Below(e, 0.7)) return FOREST;
        return ForestBiome(r);
    }
    return Above(r, 0.72) ? OASIS : DESERT;
}

// Each row of the table draws once; a draw not above the chance adds the row's stack.
void FillChest(VVObjectBase* self, const CValue& chest, int32_t rows, double chance) {
    for (int32_t i = 0; i < rows; ++i) {
        const CValue draw = Game_Script(lfc_Script_scr_random, self);
        if (draw > CValue(chance)) continue;
        const ChestItem& row = kChestItems[i];
        Game_CallMethodOf(self, chest, v_add_random, row.item, row.min, row.max);
    }
}

} // namespace

GAME_EVENT(obj_chunk_loader_overworld, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_entity_spawn_delay, Game_Script(lfc_Script_scr_random_range, self, 600, 1200));
    Game_BindMethod(self, v_spawn_random_hostile_entity,
                    GAME_METHOD_SYMBOL(obj_chunk_loader_overworld, spawn_random_hostile_entity));
    Game_BindMethod(self, v_extra_population,
                    GAME_METHOD_SYMBOL(obj_chunk_loader_overworld, extra_population));
    Game_BindMethod(self, v_determine_biome,
                    GAME_METHOD_SYMBOL(obj_chunk_loader_overworld, determine_biome));
    Game_BindMethod(self, v_modify_random_object,
                    GAME_METHOD_SYMBOL(obj_chunk_loader_overworld, modify_random_object));
}

// At night the spawn delay counts down, also while the world loads; each time it runs out a
// night creature comes.
GAME_EVENT(obj_chunk_loader_overworld, Step_0) {
    Game_Call(self, f_event_inherited);
    if (Game_GetOf(kObjDayNightCycle, v_sun_position) < CValue(kNightFrom)) {
        Game_Set(self, v_entity_spawn_delay, kDayDelay);
        return;
    }
    const CValue delay =
        Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_entity_spawn_delay), 0, 1);
    Game_Set(self, v_entity_spawn_delay, delay);
    if (delay == CValue(0))
        Game_CallMethodOf(self, CValue::Object(self), v_spawn_random_hostile_entity);
}

// The spot, at a fixed distance from the player, is not checked for walls, water or bounds.
GAME_METHOD(obj_chunk_loader_overworld, spawn_random_hostile_entity) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_entity_spawn_delay,
             Game_Script(lfc_Script_scr_random_range, self, 900, 1800));
    const CValue dir = Game_Script(lfc_Script_scr_random_range, self, 0, 360);
    const double x = Game_GetOf(kObjPlayer, v_x).Real() +
                     Game_Call(self, f_lengthdir_x, kSpawnDistance, dir).Real();
    const double y = Game_GetOf(kObjPlayer, v_y).Real() +
                     Game_Call(self, f_lengthdir_y, kSpawnDistance, dir).Real();
    Game_Call(self, f_instance_create_layer, x, y, "Instances", kObjCapybearaNight);
    return CValue();
}

GAME_METHOD(obj_chunk_loader_overworld, determine_biome) {
    return OverworldBiome(call.Arg(0).Real(), call.Arg(1).Real(), call.Arg(2).Real());
}

// An oasis tile of high rarity becomes a pond; its object is destroyed but stays referenced
// until the next tile tick clears it.
GAME_METHOD(obj_chunk_loader_overworld, extra_population) {
    const CValue tile = call.Arg(0);
    const CValue data = call.Arg(1);
    if (Game_GetOf(tile, v_biome) != CValue(OASIS)) return CValue();
    if (!(Game_GetOf(data, v_rarity) > CValue(kOasisRarity))) return CValue();
    Game_SetOf(tile, v_water, true);
    Game_SetOf(tile, v_sprite, CValue::SpriteAsset(kSprWater));
    Game_Call(call.self, f_instance_destroy, Game_GetOf(tile, v_object));
    return CValue();
}

GAME_METHOD(obj_chunk_loader_overworld, modify_random_object) {
    VVObjectBase* self = call.self;
    const CValue tile = call.Arg(0);
    const CValue o = Game_GetOf(tile, v_object);
    if (Game_Script(lfc_Script_scr_is_type, self, o, kObjTree).Bool())
        Game_CallMethodOf(self, o, v_max_age);
    if (Game_Script(lfc_Script_scr_is_type, self, o, kObjChest).Bool()) {
        const CValue biome = Game_GetOf(tile, v_biome);
        if (biome == CValue(DEEP_FOREST))
            FillChest(self, o, 6, 0.35);
        else if (biome == CValue(ISLAND))
            FillChest(self, o, 10, 0.25);
    }
    return CValue();
}
