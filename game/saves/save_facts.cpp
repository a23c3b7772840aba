// The save files' checks' facts, read from the game's globals and asked of its built-ins once
// per index.
#include "game/saves/save_facts.h"

#include <algorithm>
#include <cmath>

#include "game/link/game_script.h"
#include "game/player/item_stack_check.h"
#include "runner/core/values/rvalue_compare.h"

GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(wall_tile_data)
GAME_VAR(biome_name)
GAME_VAR(item_data)
GAME_FUNCTION(asset_get_ids)
GAME_FUNCTION(object_exists)
GAME_FUNCTION(object_is_ancestor)
GAME_FUNCTION(sprite_exists)

namespace {

constexpr int32_t kAssetObject = 0;
constexpr int32_t kAssetSprite = 1;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kObjWorldObject = 124;

// The far side of the chunk loader's grid along the axis whose world edge is `max`.
double GridSide(const NameRef& max, double side) {
    // Cells are centred on multiples of the side, so one more than the rounded-up quotient is
    // needed to cover the edge: an edge of 1000 with a side of 256 gives (4 + 1) * 256 = 1280.
    return (std::ceil(Game_GetGlobal(max).Real() / side) + 1) * side;
}

// One more than the largest index of the assets of the kind.
int32_t IndexCount(VVObjectBase* self, int32_t type) {
    const CValue ids = Game_Call(self, f_asset_get_ids, type);
    int32_t count = 0;
    // The ids need not be in order or without gaps: 0, 5 and 2 give 6, and no ids give 0, which
    // leaves the table empty.
    for (int32_t i = 0; i < ids.Length(); ++i)
        count = std::max(count, ids[i].Int() + 1);
    return count;
}

uint8_t ObjectFacts(VVObjectBase* self, int32_t index) {
    // An index in a gap gets no bits, and its ancestors are not asked for.
    if (!Game_Call(self, f_object_exists, index).Bool()) return 0;
    uint8_t facts = SAVE_OBJECT_EXISTS;
    // These bits stand for descent from a base; the save check compares an index with the base
    // itself separately.
    const auto below = [&](int32_t base, ESaveObject fact) {
        if (Game_Call(self, f_object_is_ancestor, index, base).Bool()) facts |= fact;
    };
    below(kObjEntity, SAVE_OBJECT_BELOW_ENTITY);
    below(kObjWorldObject, SAVE_OBJECT_BELOW_WORLD_OBJECT);
    below(kObjStoneGolem, SAVE_OBJECT_BELOW_GOLEM);
    return facts;
}

} // namespace

CSaveFacts SaveFacts_Grid() {
    CSaveFacts facts;
    facts.chunkSide = Game_GetGlobal(v_chunk_pixel_width).Real();
    facts.farX = GridSide(v_MAX_X, facts.chunkSide);
    facts.farY = GridSide(v_MAX_Y, facts.chunkSide);
    // The far side is a whole number of cells, so 1280 / 256 gives 5.
    facts.countX = int32_t(facts.farX / facts.chunkSide);
    facts.countY = int32_t(facts.farY / facts.chunkSide);
    facts.tiles = Game_GetGlobal(v_chunk_tile_count).Int();
    facts.tileSide = Game_GetGlobal(v_chunk_tile_width).Real();
    facts.epsilon = g_MathEpsilon;
    return facts;
}

// Calls the game's built-ins for every index here, so that the checks later need only plain
// tables. Each table's position is the index itself, and the checks take an index past a table's
// end as absent.
CSaveFacts SaveFacts_Take(VVObjectBase* self) {
    CSaveFacts facts = SaveFacts_Grid();
    facts.objects.resize(size_t(IndexCount(self, kAssetObject)));
    for (size_t i = 0; i < facts.objects.size(); ++i)
        facts.objects[i] = ObjectFacts(self, int32_t(i));
    facts.items.resize(size_t(Game_GetGlobal(v_item_data).Length()));
    for (size_t i = 0; i < facts.items.size(); ++i)
        facts.items[i] = ItemStack_IsItem(self, CValue(int32_t(i)));
    facts.sprites.resize(size_t(IndexCount(self, kAssetSprite)));
    for (size_t i = 0; i < facts.sprites.size(); ++i)
        facts.sprites[i] = Game_Call(self, f_sprite_exists, int32_t(i)).Bool();
    const CValue kinds = Game_GetGlobal(v_wall_tile_data);
    facts.walls.resize(size_t(kinds.Length()));
    // Walls are looked up by sprite index; an entry that is no array marks a sprite without a wall
    // row.
    for (size_t i = 0; i < facts.walls.size(); ++i)
        facts.walls[i] = kinds[int32_t(i)].Kind() == VALUE_ARRAY;
    // The count is an exclusive bound: with 4 names, biomes 0 to 3 pass.
    facts.biomes = Game_GetGlobal(v_biome_name).Length();
    return facts;
}
