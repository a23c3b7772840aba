// Population of a newly generated chunk: its tile records from the world's biome data, water,
// walls, world objects on free tiles, the loader's own features and at most one creature.
#include <utility>
#include <vector>

#include "game/link/game_script.h"

// Fills tile_data one column at a time, and each tile is finished before the next one is made. A
// new record goes into the grid first, and the later steps then change that same record: water
// from its sprite, a wall from the biome's threshold, an object if no wall was set, and last the
// chunk loader's own hook. The order matters because random_object relies on the water flag and
// the wall test already being settled. The creature comes after the loops, since its biome is read
// back from the finished grid.
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(tile_data)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_tile_width)
GAME_VAR(chunk_pixel_width)
GAME_VAR(biome_tiles)
GAME_VAR(biome_wall_data)
GAME_VAR(chunk_object_spawn)
GAME_VAR(chunk_entity_spawn)
GAME_VAR(biome)
GAME_VAR(walls)
GAME_VAR(sprite)
GAME_VAR(water)
GAME_VAR(wall_tile)
GAME_VAR(object)
GAME_VAR(object_data)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(get_biome_data_at)
GAME_VAR(set_wall_tile)
GAME_VAR(random_object)
GAME_VAR(create_object)
GAME_VAR(extra_population)
GAME_VAR(modify_random_object)
GAME_VAR(save_data)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(array_set)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

// Marks an empty slot in a tile record; populate and random_object both test against it to tell
// whether a wall or an object is there.
constexpr int32_t kNoone = -4;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kSpriteWater = 93;

// A tile record, its seventeen fields in order: the eleven values its constructor takes and the
// six fields that always start the same.
CValue NewTile(VVObjectBase* self, const CValue& chunk, int32_t column, int32_t row, double px,
               double py, const CValue& biome, const CValue& sprite) {
    const std::pair<const char*, CValue> fields[] = {
        {"chunk", chunk},        {"tile_x", column},
        {"tile_y", row},         {"pixel_x", px},
        {"pixel_y", py},         {"biome", biome},
        {"sprite", sprite},      {"floor_tile", kNoone},
        {"water", false},        {"water_tile_mask", -1},
        {"wall_tile", kNoone},   {"wall_tile_mask", -1},
        {"wall_life", -1},       {"wall_life_regen_ticks", -1},
        {"tilled", false},       {"object", kNoone},
        {"object_data", kNoone},
    };
    // The call takes names and values alternately in one flat list, so the seventeen fields become
    // 34 arguments.
    std::vector<CValue> members;
    for (const auto& [name, value] : fields) {
        members.push_back(name);
        members.push_back(value);
    }
    return Game_CallArgs(self, f_new_object, int32_t(members.size()), members.data());
}

// tile_data[column][row] = tile, making the grid and the column as they are first written.
void StoreTile(VVObjectBase* self, int32_t column, int32_t row, const CValue& tile) {
    // Row 0 has to be the first row stored in a column, because it puts a fresh array there;
    // storing row 0 again later would discard the column's other tiles.
    if (row == 0) Game_SetElement(self, v_tile_data, column, Game_Call(self, f_new_array));
    Game_Call(self, f_array_set, Game_Get(self, v_tile_data)[column], row, tile);
}

// True for a >= b and a <= b under the script's tolerant comparison.
bool AtLeast(const CValue& a, const CValue& b) {
    return !(a < b);
}
bool AtMost(const CValue& a, const CValue& b) {
    return !(a > b);
}

// One creature, or none, at the chunk's spawn point, from the biome of tile (1, 1).
void PlaceCreature(VVObjectBase* self) {
    // Needs a grid of at least two by two tiles, already filled.
    const CValue biome = Game_GetOf(Game_Get(self, v_tile_data)[1][1], v_biome);
    const CValue entry = Game_GetGlobal(v_chunk_entity_spawn)[biome.Int()];
    const CValue chance = entry[0];
    // A zero chance leaves before either random draw is made and before the creature list is read.
    if (chance == CValue(0)) return;
    const CValue a = Game_Script(lfc_Script_scr_random_range, self, 0, 1);
    if (AtMost(a, chance)) return;
    const CValue creatures = entry[1];
    const int32_t n = creatures.Length();
    const CValue r = Game_Script(lfc_Script_scr_random_range, self, 0, 1);
    const double spawnX =
        Game_Get(self, v_x).Real() + Game_GetGlobal(v_chunk_tile_width).Real() / 2;
    const double spawnY =
        Game_Get(self, v_y).Real() + Game_GetGlobal(v_chunk_pixel_width).Real() / 2;
    if (n == 1) {
        if (AtMost(r, chance))
            Game_Call(self, f_instance_create_layer, spawnX, spawnY, "Instances", creatures[0]);
        return;
    }
    // Every slice that holds r gets its creature: a shared boundary places both.
    for (int32_t k = 0; k < n; ++k) {
        const CValue lo = chance.Real() / n * k;
        const CValue hi = chance.Real() / n * (k + 1);
        if (AtLeast(r, lo) && AtMost(r, hi))
            Game_Call(self, f_instance_create_layer, spawnX, spawnY, "Instances", creatures[k]);
    }
}

} // namespace

GAME_METHOD(obj_chunk, populate) {
    VVObjectBase* self = call.self;
    const CValue me = CValue::Object(self);
    const CValue chunk = Game_GetBuiltin(self, v_id);
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    const double width = Game_GetGlobal(v_chunk_tile_width).Real();
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = 0; j < count; ++j) {
            const double px = Game_Get(self, v_x).Real() + i * width;
            const double py = Game_Get(self, v_y).Real() + j * width;
            const CValue data = Game_CallMethodOf(self, me, v_get_biome_data_at, px, py);
            const CValue biome = Game_GetOf(data, v_biome);
            const CValue sprite = Game_GetGlobal(v_biome_tiles)[biome.Int()];
            const CValue tile = NewTile(self, chunk, i, j, px, py, biome, sprite);
            StoreTile(self, i, j, tile);
            // Must come before random_object, which turns away wet tiles by this flag.
            Game_SetOf(tile, v_water, Game_GetOf(tile, v_sprite) == CValue(kSpriteWater));
            const CValue walls = Game_GetGlobal(v_biome_wall_data)[biome.Int()];
            // The length test guards the indexing, as a biome without walls has an empty entry.
            // Otherwise walls[1] is the threshold and walls[0] the wall: with a threshold of 0.6,
            // a value of 0.6 gets a wall and 0.5 does not.
            if (walls.Length() > 0 && AtLeast(Game_GetOf(data, v_walls), walls[1]))
                Game_CallMethodOf(self, me, v_set_wall_tile, tile, walls[0]);
            // Reads the record back, so what counts is whether a wall was really set.
            if (Game_GetOf(tile, v_wall_tile) == CValue(kNoone))
                Game_CallMethodOf(self, me, v_random_object, tile);
            // Runs for walled and wet tiles too, but tiles later in the loop do not exist yet.
            Game_CallMethodOf(self, kObjChunkLoader, v_extra_population, tile, data);
        }
    }
    PlaceCreature(self);
    return CValue();
}

// Maybe one world object on a dry tile, chosen by one draw over the biome's slices.
GAME_METHOD(obj_chunk, random_object) {
    VVObjectBase* self = call.self;
    const CValue tile = call.Arg(0);
    if (Game_GetOf(tile, v_water).Bool()) return CValue();
    const CValue list = Game_GetGlobal(v_chunk_object_spawn)[Game_GetOf(tile, v_biome).Int()];
    if (list.Length() > 0) {
        // The chances are laid end to end. With chances 0.1 and 0.2, a draw of 0.25 falls in the
        // second slice, 0.1 to 0.3, and a draw of 0.5 leaves the tile without an object. On a
        // shared boundary the break lets the earlier entry win.
        double total = 0;
        const CValue r = Game_Script(lfc_Script_scr_random, self);
        for (int32_t k = 0; k < list.Length(); ++k) {
            const CValue pair = list[k];
            const double chance = pair[0].Real();
            if (AtLeast(r, total) && AtMost(r, total + chance)) {
                Game_SetOf(tile, v_object,
                           Game_CallMethodOf(self, CValue::Object(self), v_create_object,
                                             Game_GetOf(tile, v_pixel_x),
                                             Game_GetOf(tile, v_pixel_y), pair[1]));
                Game_CallMethodOf(self, kObjChunkLoader, v_modify_random_object, tile);
                break;
            }
            total += chance;
        }
    }
    // Read again from the tile because the loader's modify_random_object has had the record since
    // the object was created.
    const CValue object = Game_GetOf(tile, v_object);
    if (object != CValue(kNoone))
        Game_SetOf(tile, v_object_data, Game_CallMethodOf(self, object, v_save_data));
    return CValue();
}
