// "persist": in the caves, the chunk of cell (1, 1) with a hit rock and two creatures is walked
// out of the active window and back. Printed: its tiles and objects before, while inactive (and
// after the world file was written then) and after its return, and how many world objects and
// creatures the room holds against the tiles that own them.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(activated)
GAME_VAR(loaded_chunks)
GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(object)
GAME_VAR(object_data)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(life)
GAME_VAR(life_regain_delay)
GAME_VAR(damage)
GAME_VAR(CULLABLE)
GAME_VAR(HAS_COLLISION)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(variable_instance_set)
GAME_FUNCTION(variable_struct_get_names)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(object_get_name)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjLoader = 14;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjRock = 105;
constexpr int32_t kObjWorldObject = 124;
constexpr int32_t kNoone = -4;
constexpr int32_t kTiles = 8;
constexpr int32_t kPatience = 1200;
// Steps given to the window after the camera moved.
constexpr int32_t kSettleSteps = 12;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// The scenario's creatures stand where it puts them, walls or not: no push out of tiles.
void CreatureStandIn(VVObjectBase* self) {
    const char* scenario = std::getenv("GAME_PROBE");
    if (!scenario || std::string(scenario) != "persist") return;
    Game_Set(self, v_HAS_COLLISION, false);
}

const bool g_standIn = Probe_AfterEvent("lfc_Object_obj_entity_Create_0", CreatureStandIn);

struct Run {
    bool waiting = false;
    int32_t steps = 0;
    int32_t phase = 0;
    int32_t settle = 0;
    CValue tiles;
    CValue rock;
    CValue creature;
    CValue keeper;
    // The chunk's cell and the rock's tile.
    int32_t column = 0;
    int32_t row = 0;
    int32_t rockColumn = 0;
    int32_t rockRow = 0;
    std::string tilesBefore;
    std::string objectsBefore;
};
Run g_run;

// The corner of the chunk's square.
double CornerX() {
    return 512.0 * g_run.column - 256;
}
double CornerY() {
    return 512.0 * g_run.row - 256;
}

void MoveCamera(VVObjectBase* self, double x, double y) {
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", x);
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", y);
}

CValue Slot() {
    return Game_GetOf(kObjLoader, v_chunks)[g_run.column][g_run.row];
}

// The tile's fields that stay with it through deactivation, each as JSON, in the order of their
// names (a struct's own order depends on how it was made).
std::string TileText(VVObjectBase* self, const CValue& tile) {
    const CValue names = Game_Call(self, f_variable_struct_get_names, tile);
    std::vector<std::string> sorted;
    for (int32_t k = 0; k < names.Length(); ++k)
        if (names[k].Text() != "object" && names[k].Text() != "object_data")
            sorted.push_back(names[k].Text());
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (const std::string& name : sorted)
        text += name + "=" +
                Game_Call(self, f_json_stringify,
                          Game_Call(self, f_new_array, Game_Call(self, f_struct_get, tile, name)))
                    .Text() +
                ";";
    return text;
}

std::string TilesText(VVObjectBase* self, const CValue& tiles) {
    std::string text;
    for (int32_t i = 0; i < kTiles; ++i)
        for (int32_t j = 0; j < kTiles; ++j)
            text += TileText(self, tiles[i][j]);
    return text;
}

std::string At(int32_t i, int32_t j) {
    return std::to_string(i) + "_" + std::to_string(j);
}

// "i_j:object_name " for every tile with an object (live) or a saved state (saved).
std::string Objects(VVObjectBase* self, const CValue& tiles, bool saved) {
    std::string text;
    for (int32_t i = 0; i < kTiles; ++i)
        for (int32_t j = 0; j < kTiles; ++j) {
            const CValue tile = tiles[i][j];
            if (saved) {
                const CValue data = Game_GetOf(tile, v_object_data);
                if (data != CValue(kNoone))
                    text += At(i, j) + ":" +
                            Game_Call(self, f_object_get_name, Game_GetOf(data, v_object)).Text() +
                            " ";
            } else {
                const CValue object = Game_GetOf(tile, v_object);
                if (object != CValue(kNoone))
                    text += At(i, j) + ":" +
                            Game_Call(self, f_object_get_name, Game_GetOf(object, v_object_index))
                                .Text() +
                            " ";
            }
        }
    return text;
}

// The room's world objects against the tiles of the active chunks that own them: how many
// instances, how many owning tiles, how many distinct live instances those name, and how many
// world objects stand in the cell's square.
void PrintOwnership(VVObjectBase* self, const std::string& name) {
    const CValue list = Game_GetOf(kObjLoader, v_loaded_chunks);
    std::set<int64_t> owned;
    int32_t tiles = 0, dead = 0;
    for (int32_t k = 0; k < Game_Call(self, f_ds_list_size, list).Int(); ++k) {
        const CValue data = Game_GetOf(Game_Call(self, f_ds_list_find_value, list, k), v_tile_data);
        for (int32_t i = 0; i < kTiles; ++i)
            for (int32_t j = 0; j < kTiles; ++j) {
                const CValue object = Game_GetOf(data[i][j], v_object);
                if (object == CValue(kNoone)) continue;
                ++tiles;
                owned.insert(object.Int());
                dead += !Game_Call(self, f_instance_exists, object).Bool();
            }
    }
    const int32_t n = Game_Call(self, f_instance_number, kObjWorldObject).Int();
    int32_t inSquare = 0;
    for (int32_t k = 0; k < n; ++k) {
        const CValue o = Game_Call(self, f_instance_find, kObjWorldObject, k);
        const double ox = Game_GetOf(o, v_x).Real();
        const double oy = Game_GetOf(o, v_y).Real();
        inSquare +=
            ox >= CornerX() && ox < CornerX() + 512 && oy >= CornerY() && oy < CornerY() + 512;
    }
    Print(name + "_room_objects", n);
    Print(name + "_owning_tiles", tiles);
    Print(name + "_owned_distinct", int32_t(owned.size()));
    Print(name + "_owned_dead", dead);
    Print(name + "_objects_in_square", inSquare);
}

// The tile of a rock, or else the first free dry tile; false when the chunk has neither.
bool FindRockTile(const CValue& tiles, int32_t* column, int32_t* row) {
    bool found = false;
    for (int32_t i = 0; i < kTiles; ++i)
        for (int32_t j = 0; j < kTiles; ++j) {
            const CValue tile = tiles[i][j];
            const CValue object = Game_GetOf(tile, v_object);
            const bool rock =
                object != CValue(kNoone) && Game_GetOf(object, v_object_index) == CValue(kObjRock);
            const bool free = object == CValue(kNoone) &&
                              Game_GetOf(tile, v_wall_tile) == CValue(kNoone) &&
                              !Game_GetOf(tile, v_water).Bool();
            if (rock || (free && !found)) {
                *column = i;
                *row = j;
                found = true;
            }
            if (rock) return true;
        }
    return found;
}

// The first chunk of columns 0 to 2 (which the camera's move leaves) with a rock or a free
// tile; the free tile gets a rock; the rock is hit once.
CValue HitRock(VVObjectBase* self) {
    const CValue grid = Game_GetOf(kObjLoader, v_chunks);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 4; ++r) {
            if (!Game_GetOf(grid[c][r], v_activated).Bool()) continue;
            const CValue tiles = Game_GetOf(Game_GetOf(grid[c][r], v_chunk), v_tile_data);
            if (!FindRockTile(tiles, &g_run.rockColumn, &g_run.rockRow)) continue;
            g_run.column = c;
            g_run.row = r;
            g_run.tiles = tiles;
            // Held by the camera too, for the collector: the chunk lets them go out of view.
            Game_Call(self, f_variable_instance_set, kObjCamera, "persist_probe_tiles", tiles);
            const CValue tile = tiles[g_run.rockColumn][g_run.rockRow];
            if (Game_GetOf(tile, v_object) == CValue(kNoone))
                Game_SetOf(tile, v_object,
                           Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjRock));
            const CValue rock = Game_GetOf(tile, v_object);
            Game_CallMethodOf(self, rock, v_damage, 99, 0.25);
            return rock;
        }
    return kNoone;
}

CValue RockTile() {
    return g_run.tiles[g_run.rockColumn][g_run.rockRow];
}

void PersistRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) Game_Call(self, f_room_goto, kRoomCaves);
    if (room != kRoomCaves) return;
    MoveCamera(self, 1000, 1000);
    g_run.waiting = true;
}

// The cell is active: its state is noted, a rock is hit, two creatures are placed in its square
// (one not cullable), and the camera leaves.
void Before(VVObjectBase* self) {
    g_run.rock = HitRock(self);
    Print("cell_column", g_run.column);
    Print("cell_row", g_run.row);
    g_run.creature = Game_Call(self, f_instance_create_layer, CornerX() + 100, CornerY() + 300,
                               "Instances", kObjEntity);
    Game_SetOf(g_run.creature, v_life, 5);
    Print("creature_x", Game_GetOf(g_run.creature, v_x));
    Print("creature_y", Game_GetOf(g_run.creature, v_y));
    g_run.keeper = Game_Call(self, f_instance_create_layer, CornerX() + 200, CornerY() + 200,
                             "Instances", kObjEntity);
    Game_SetOf(g_run.keeper, v_CULLABLE, false);
    g_run.tilesBefore = TilesText(self, g_run.tiles);
    g_run.objectsBefore = Objects(self, g_run.tiles, false);
    Print("rock_tile", At(g_run.rockColumn, g_run.rockRow));
    Print("rock_life", Game_GetOf(g_run.rock, v_life));
    Print("before_objects", g_run.objectsBefore);
    PrintOwnership(self, "before");
    MoveCamera(self, 3000, 1000);
}

// The cell is inactive: nothing of it lives, the chunk lets its tile records go (the ones noted
// still hold the states), the world is written.
void Away(VVObjectBase* self) {
    const CValue chunk = Game_GetOf(Slot(), v_chunk);
    Print("away_activated", Game_GetOf(Slot(), v_activated));
    Print("away_tiles_same", TilesText(self, g_run.tiles) == g_run.tilesBefore);
    Print("away_holds_tiles", Game_GetOf(chunk, v_tile_data) != CValue(kNoone));
    Print("away_live_objects", Objects(self, g_run.tiles, false));
    Print("away_saved_objects", Objects(self, g_run.tiles, true));
    Print("away_rock_exists", Game_Call(self, f_instance_exists, g_run.rock));
    Print("away_rock_saved_life", Game_GetOf(Game_GetOf(RockTile(), v_object_data), v_life));
    Print("away_creature_exists", Game_Call(self, f_instance_exists, g_run.creature));
    Print("away_keeper_exists", Game_Call(self, f_instance_exists, g_run.keeper));
    Print("away_culled", Game_Call(self, f_json_stringify, Game_GetOf(chunk, v_culled_entities)));
    Game_Script(lfc_Script_scr_save_world, self);
    Print("away_culled_after_save",
          Game_Call(self, f_json_stringify, Game_GetOf(chunk, v_culled_entities)));
    MoveCamera(self, 1000, 1000);
}

// The cell is active again.
void Back(VVObjectBase* self) {
    const CValue chunk = Game_GetOf(Slot(), v_chunk);
    // The tile records the chunk holds again.
    g_run.tiles = Game_GetOf(chunk, v_tile_data);
    Print("back_activated", Game_GetOf(Slot(), v_activated));
    Print("back_tiles_same", TilesText(self, g_run.tiles) == g_run.tilesBefore);
    Print("back_objects", Objects(self, g_run.tiles, false));
    const CValue rock = Game_GetOf(RockTile(), v_object);
    Print("back_rock_new", rock != g_run.rock);
    Print("back_rock_life", Game_GetOf(rock, v_life));
    Print("back_rock_regain", Game_GetOf(rock, v_life_regain_delay));
    Print("back_culled", Game_Call(self, f_json_stringify, Game_GetOf(chunk, v_culled_entities)));
    const int32_t n = Game_Call(self, f_instance_number, kObjEntity).Int();
    Print("back_creatures", n);
    for (int32_t k = 0; k < n; ++k) {
        const CValue e = Game_Call(self, f_instance_find, kObjEntity, k);
        if (e == g_run.keeper) continue;
        Print("back_creature_x", Game_GetOf(e, v_x).Real() - CornerX());
        Print("back_creature_y", Game_GetOf(e, v_y).Real() - CornerY());
        Print("back_creature_life", Game_GetOf(e, v_life));
    }
    PrintOwnership(self, "back");
}

void PersistStep(VVObjectBase* self) {
    if (!g_run.waiting) return;
    if (++g_run.steps > kPatience) {
        Print("no_world", 1);
        g_run = Run();
        Probe_End(self);
        return;
    }
    if (Game_GetGlobal(v_generating).Bool() || Game_GetGlobal(v_loading).Bool()) return;
    if (++g_run.settle < kSettleSteps) return;
    g_run.settle = 0;
    if (g_run.phase == 0) Before(self);
    if (g_run.phase == 1) Away(self);
    if (g_run.phase == 2) {
        Back(self);
        // The held values go while the runner still lives.
        g_run = Run();
        Probe_End(self);
    }
    ++g_run.phase;
}

const bool g_registered = Probe_Register({"persist", PersistRoom, PersistStep});

} // namespace
