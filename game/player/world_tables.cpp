// The world's fixed tables: per-biome names, floors, walls, creatures and scattered objects,
// wall kinds, the tile keys that world files leave out, and the autotile lookups.
#include <utility>
#include <vector>

#include "game/link/game_script.h"
#include "game/player/init_data.h"

// Builds the fixed world tables as script arrays and maps and publishes each in a global variable.
// InitData_BiomeTables fills the tables whose outer index is the biome number, so the names,
// floors, walls, creatures and scattered objects hold fourteen entries in one common order; its
// wall table is indexed by sprite instead. InitData_TileTables sets the tile keys left out of
// saves, the values they take on loading, and the two lookups from a neighbour mask to a tile
// frame. Both rest on the Array helper, which turns a C++ list into a script array.
GAME_VAR(tile_data_save_exclusions)
GAME_VAR(default_tile_load_data)
GAME_VAR(biome_name)
GAME_VAR(biome_tiles)
GAME_VAR(biome_wall_data)
GAME_VAR(chunk_object_spawn)
GAME_VAR(chunk_entity_spawn)
GAME_VAR(wall_tile_data)
GAME_VAR(bitmask_to_16_tile)
GAME_VAR(bitmask_to_47_tile)
GAME_FUNCTION(ds_map_create)
GAME_FUNCTION(ds_map_set)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

// The script language's "noone" value, used below as the default of a tile's "object" key.
constexpr int32_t kNoone = -4;

// Passes each item as one argument to the runner's array constructor, so the result has as many
// elements as the list. An item may itself be an array, which is how the nested tables are made,
// and an empty list gives an empty array.
CValue Array(VVObjectBase* self, std::vector<CValue> items) {
    return Game_CallArgs(self, f_new_array, int32_t(items.size()), items.data());
}

// [chance, object] pairs of one biome's world objects.
CValue SpawnPairs(VVObjectBase* self, std::vector<std::pair<double, int32_t>> pairs) {
    // The pairs keep their order, and an empty list still yields an array, so a biome without
    // objects keeps its place in the outer table.
    std::vector<CValue> items;
    for (auto [chance, object] : pairs)
        items.push_back(Array(self, {chance, CValue::ObjectAsset(object)}));
    return Array(self, std::move(items));
}

// The wall sprite of the walled biomes.
constexpr int32_t kSpriteWallStone = 7;

} // namespace

void InitData_BiomeTables(VVObjectBase* self) {
    // A name's position is its biome number: Plains is 0, Caves 10, Oasis 13. A name inserted in
    // the middle shifts those after it, so the other biome tables and the literal numbers in the
    // wall loop would have to shift too.
    Game_SetGlobal(v_biome_name,
                   Array(self, {"Plains", "Desert", "Forest", "Deep Forest", "Disco Forest",
                                "Dark Forest", "River", "Beach", "Island", "Island Forest", "Caves",
                                "Tundra", "Snowy Plains", "Oasis"}));
    std::vector<CValue> floors;
    // Listed in the order of the names. Biomes may share a floor: sprite 38 serves 2, 3, 4, 9 and
    // 11.
    for (int32_t sprite : {39, 75, 38, 38, 38, 22, 93, 75, 75, 38, 5, 38, 82, 39})
        floors.push_back(CValue::SpriteAsset(sprite));
    Game_SetGlobal(v_biome_tiles, Array(self, std::move(floors)));
    // [wall sprite, noise threshold]; an empty array for biomes without walls.
    std::vector<CValue> walls;
    for (int32_t biome = 0; biome < 14; ++biome) {
        // Plains to Dark Forest (0 to 5), Tundra (11) and Snowy Plains (12) get threshold 0.7, and
        // Caves (10) gets 0.5. River to Island Forest (6 to 9) and Oasis (13) get the empty array,
        // which holds their index.
        const bool walled = biome <= 5 || biome == 11 || biome == 12;
        if (walled)
            walls.push_back(Array(self, {CValue::SpriteAsset(kSpriteWallStone), 0.7}));
        else if (biome == 10)
            walls.push_back(Array(self, {CValue::SpriteAsset(kSpriteWallStone), 0.5}));
        else
            walls.push_back(Array(self, {}));
    }
    Game_SetGlobal(v_biome_wall_data, Array(self, std::move(walls)));
    // Biomes with creatures: [chance, [objects]]; the others [0].
    std::vector<CValue> entities;
    const std::pair<double, int32_t> kCreatures[14] = {
        {0.05, 10}, {0, 0}, {0.05, 7}, {0.05, 7}, {0.2, 32}, {0.1, 1}, {0, 0},
        {0, 0},     {0, 0}, {0, 0},    {0, 0},    {0, 0},    {0, 0},   {0, 0}};
    for (auto [chance, object] : kCreatures) {
        // Object 0 marks a biome without creatures in this list, so an object with index 0 cannot
        // be entered here. Plains becomes [0.05, [10]], Desert becomes [0].
        if (object)
            entities.push_back(Array(self, {chance, Array(self, {CValue::ObjectAsset(object)})}));
        else
            entities.push_back(Array(self, {0}));
    }
    Game_SetGlobal(v_chunk_entity_spawn, Array(self, std::move(entities)));
    // One row for each biome in the order of the names; the two empty rows are River and Beach and
    // must stay to keep the later rows aligned.
    Game_SetGlobal(
        v_chunk_object_spawn,
        Array(self, {
                        SpawnPairs(self, {{0.25, 101}, {0.01, 39}, {0.002, 42}}),
                        SpawnPairs(self, {{0.02, 29}, {0.03, 105}}),
                        SpawnPairs(self, {{0.15, 42}, {0.1, 41}, {0.01, 105}, {0.01, 38}}),
                        SpawnPairs(self, {{0.25, 42}, {0.03, 105}, {0.1, 41}, {0.00125, 9}}),
                        SpawnPairs(self, {{0.1, 33}, {0.1, 41}}),
                        SpawnPairs(self, {{0.1, 26}, {0.01, 55}}),
                        SpawnPairs(self, {}),
                        SpawnPairs(self, {}),
                        SpawnPairs(self, {{0.02, 105}, {0.01, 9}}),
                        SpawnPairs(self, {{0.15, 42}, {0.1, 41}, {0.01, 105}, {0.01, 9}}),
                        SpawnPairs(self, {{0.05, 105}}),
                        SpawnPairs(self, {{0.1, 101}, {0.1, 41}}),
                        SpawnPairs(self, {{0.1, 101}}),
                        SpawnPairs(self, {{0.02, 39}, {0.1, 101}}),
                    }));
    // [full life, required mining level] by wall sprite.
    Game_SetGlobal(v_wall_tile_data, CValue());
    // The index is the sprite number, so only places 0 and 7 are set here; 7 is kSpriteWallStone.
    Game_SetGlobalElement(v_wall_tile_data, 0, Array(self, {1, 0}));
    Game_SetGlobalElement(v_wall_tile_data, 7, Array(self, {3, 1}));
}

void InitData_TileTables(VVObjectBase* self) {
    // These are the same three keys that the default map below fills, so a key added to one
    // belongs in the other as well.
    Game_SetGlobal(v_tile_data_save_exclusions,
                   Array(self, {"wall_life_regen_ticks", "wall_life", "object"}));
    const CValue defaults = Game_Call(self, f_ds_map_create);
    Game_Call(self, f_ds_map_set, defaults, "wall_life_regen_ticks", 1);
    Game_Call(self, f_ds_map_set, defaults, "wall_life", 1);
    Game_Call(self, f_ds_map_set, defaults, "object", kNoone);
    Game_SetGlobal(v_default_tile_load_data, defaults);
    // The position is the mask: mask 3 gives frame 5, mask 8 gives frame 4. Each of the sixteen
    // frames occurs once.
    Game_SetGlobal(v_bitmask_to_16_tile,
                   Array(self, {0, 1, 2, 5, 3, 9, 10, 11, 4, 7, 8, 13, 6, 14, 12, 15}));
    // The blob mask: every entry 0, then the listed entries.
    const std::pair<int32_t, int32_t> kBlob[] = {
        {0, 46},   {85, 15},  {255, 0},  {1, 44},   {4, 43},   {16, 42},  {64, 45},  {5, 41},
        {17, 33},  {20, 35},  {65, 39},  {68, 26},  {80, 37},  {21, 19},  {69, 32},  {81, 27},
        {84, 23},  {7, 40},   {28, 34},  {112, 36}, {193, 38}, {29, 16},  {116, 20}, {209, 24},
        {199, 28}, {31, 16},  {71, 28},  {92, 20},  {241, 24}, {87, 13},  {119, 5},  {127, 1},
        {213, 3},  {215, 12}, {223, 8},  {245, 2},  {247, 4},  {253, 2},  {95, 0},   {125, 0},
        {113, 26}, {124, 20}, {197, 12}, {221, 6},  {159, 18}, {231, 12}, {239, 31}};
    std::vector<CValue> blob(256, CValue(0));
    // Masks index the vector directly and must lie within 0 to 255. Mask 85 gives frame 15, while
    // an unlisted mask such as 2 keeps frame 0. Several masks may share a frame, as 29 and 31 do
    // with 16.
    for (auto [mask, frame] : kBlob)
        blob[size_t(mask)] = frame;
    Game_SetGlobal(v_bitmask_to_47_tile, Array(self, std::move(blob)));
}
