// The world scenario of the game probe: "world" goes from MainMenu to the world room WORLD_ROOM
// (2 the overworld, 3 the caves), fixes the world seed to WORLD_SEED at the room's start, waits
// until the loader has made the chunks around the camera, then prints what generation made:
// the window's chunks in the order they were made, the noise at the points WORLD_POINTS
// ("nx,ny nx,ny ..."), then it makes the far chunks WORLD_CHUNKS ("cx,cy cx,cy ...") itself,
// updates every chunk's autotiles and prints every tile of every chunk made, with the draw
// counter before and after each chunk. Then it ends the game. "world_view" enters the world
// the same way, lets a few frames be drawn after the chunks around the camera were made, saves
// the application surface to world_view.png in the save area and prints the view it shows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(id)
GAME_VAR(world_seed)
GAME_VAR(time)
GAME_VAR(seed_offset)
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(loaded_chunks)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(tile_data)
GAME_VAR(tile_x)
GAME_VAR(tile_y)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(biome)
GAME_VAR(sprite)
GAME_VAR(water)
GAME_VAR(wall_tile)
GAME_VAR(wall_life)
GAME_VAR(wall_life_regen_ticks)
GAME_VAR(object)
GAME_VAR(water_tile_mask)
GAME_VAR(wall_tile_mask)
GAME_VAR(floor_tile)
GAME_VAR(tilled)
GAME_VAR(temperature)
GAME_VAR(elevation)
GAME_VAR(walls)
GAME_VAR(rarity)
GAME_VAR(create_chunk)
GAME_VAR(get_biome_data_at)
GAME_VAR(all_chunks_update_tiles)
GAME_VAR(save_data)
GAME_VAR(max_age)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(random)
GAME_FUNCTION(random_set_seed)
GAME_FUNCTION(random_get_seed)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(is_method)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(view_get_camera)
GAME_FUNCTION(camera_get_view_x)
GAME_FUNCTION(camera_get_view_y)
GAME_FUNCTION(camera_get_view_width)
GAME_FUNCTION(camera_get_view_height)
GAME_FUNCTION(surface_save)
GAME_BUILTIN_VAR(application_surface)

namespace {

constexpr double kNoonTime = 0.35;

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kTileCount = 8;
constexpr int32_t kNoone = -4;
constexpr int32_t kRoomOverworld = 2;
// The world objects and creatures that population places, and the trees among them.
constexpr int32_t kSpawnedKinds[] = {1, 7, 9, 10, 26, 29, 32, 33, 38, 39, 41, 42, 55, 101, 105};
constexpr int32_t kTrees[] = {26, 42};
// Frames drawn after the chunks around the camera were made, before the view is saved.
constexpr int32_t kViewFrames = 3;

int32_t WorldRoom() {
    const char* room = std::getenv("WORLD_ROOM");
    return room ? std::atoi(room) : 2;
}

// Pairs "a,b a,b ..." of an environment variable.
std::vector<std::pair<double, double>> Pairs(const char* variable) {
    std::vector<std::pair<double, double>> pairs;
    const char* text = std::getenv(variable);
    std::istringstream in(text ? text : "");
    for (std::string word; in >> word;) {
        const size_t comma = word.find(',');
        if (comma != std::string::npos)
            pairs.emplace_back(std::stod(word.substr(0, comma)), std::stod(word.substr(comma + 1)));
    }
    return pairs;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// One fact line of space-separated numbers.
void PrintLine(const std::string& name, const std::vector<double>& values) {
    std::string line;
    for (double v : values)
        line += (line.empty() ? "" : " ") + Number(v);
    Probe_Print(name, line);
}

CValue Loader() {
    return CValue(kObjChunkLoader);
}

CValue ChunkAt(int32_t cx, int32_t cy) {
    return Game_GetOf(Game_GetOf(Loader(), v_chunks)[cx][cy], v_chunk);
}

// The object kind standing on a tile, noone when there is none or it no longer exists.
double ObjectKind(VVObjectBase* self, const CValue& tile) {
    const CValue object = Game_GetOf(tile, v_object);
    if (object.Real() == kNoone || !Game_Call(self, f_instance_exists, object).Bool())
        return kNoone;
    return Game_GetOf(object, v_object_index).Real();
}

void PrintTiles(VVObjectBase* self, int32_t cx, int32_t cy) {
    const CValue tiles = Game_GetOf(ChunkAt(cx, cy), v_tile_data);
    for (int32_t i = 0; i < kTileCount; ++i) {
        for (int32_t j = 0; j < kTileCount; ++j) {
            const CValue tile = tiles[i][j];
            std::vector<double> values = {double(cx), double(cy), double(i), double(j)};
            for (const NameRef* field :
                 {&v_tile_x, &v_tile_y, &v_pixel_x, &v_pixel_y, &v_biome, &v_sprite, &v_water,
                  &v_wall_tile, &v_wall_life, &v_wall_life_regen_ticks})
                values.push_back(Game_GetOf(tile, *field).Real());
            values.push_back(ObjectKind(self, tile));
            for (const NameRef* field :
                 {&v_water_tile_mask, &v_wall_tile_mask, &v_floor_tile, &v_tilled})
                values.push_back(Game_GetOf(tile, *field).Real());
            PrintLine("tile", values);
        }
    }
}

std::set<double> EntityIds(VVObjectBase* self) {
    std::set<double> ids;
    const int32_t n = Game_Call(self, f_instance_number, kObjEntity).Int();
    for (int32_t k = 0; k < n; ++k)
        ids.insert(Game_GetOf(Game_Call(self, f_instance_find, kObjEntity, k), v_id).Real());
    return ids;
}

// Every creature not among the ids: kind and position.
void PrintNewEntities(VVObjectBase* self, const std::string& name,
                      const std::vector<double>& prefix, const std::set<double>& known) {
    const int32_t n = Game_Call(self, f_instance_number, kObjEntity).Int();
    for (int32_t k = 0; k < n; ++k) {
        const CValue entity = Game_Call(self, f_instance_find, kObjEntity, k);
        if (known.count(Game_GetOf(entity, v_id).Real())) continue;
        std::vector<double> values = prefix;
        for (const NameRef* field : {&v_object_index, &v_x, &v_y})
            values.push_back(Game_GetOf(entity, *field).Real());
        PrintLine(name, values);
    }
}

double g_windowSeedOffset = -1;
bool g_done = false;
int32_t g_stepsSinceWindow = -1;

void PrintNoise(VVObjectBase* self) {
    for (const auto& [nx, ny] : Pairs("WORLD_POINTS")) {
        const CValue data = Game_CallMethodOf(self, Loader(), v_get_biome_data_at, nx, ny);
        PrintLine("noise",
                  {nx, ny, Game_GetOf(data, v_biome).Real(), Game_GetOf(data, v_temperature).Real(),
                   Game_GetOf(data, v_elevation).Real(), Game_GetOf(data, v_walls).Real(),
                   Game_GetOf(data, v_rarity).Real()});
    }
    Probe_Print("seed_after_noise", Game_Call(self, f_random_get_seed));
    Probe_Print("first_draw", Game_Call(self, f_random, 1));
}

// The chunks around the camera, in the loader's list, and what their population drew.
std::vector<std::pair<int32_t, int32_t>> PrintWindow(VVObjectBase* self) {
    Probe_Print("world_seed", Game_GetGlobal(v_world_seed));
    Probe_Print("camera_x", Game_GetOf(CValue(kObjCamera), v_x));
    Probe_Print("camera_y", Game_GetOf(CValue(kObjCamera), v_y));
    Probe_Print("window_seed_offset_before", g_windowSeedOffset);
    Probe_Print("window_seed_offset_after", Game_GetGlobal(v_seed_offset));
    std::vector<std::pair<int32_t, int32_t>> made;
    const CValue loaded = Game_GetOf(Loader(), v_loaded_chunks);
    const int32_t count = Game_Call(self, f_ds_list_size, loaded).Int();
    for (int32_t k = 0; k < count; ++k) {
        const CValue chunk = Game_Call(self, f_ds_list_find_value, loaded, k);
        made.emplace_back(Game_GetOf(chunk, v_chunk_x).Int(), Game_GetOf(chunk, v_chunk_y).Int());
        PrintLine("window", {double(made.back().first), double(made.back().second),
                             Game_GetOf(chunk, v_x).Real(), Game_GetOf(chunk, v_y).Real()});
    }
    PrintNewEntities(self, "window_creature", {}, {});
    return made;
}

// Calls the instance's method when it has one.
void CallIfBound(VVObjectBase* self, const CValue& instance, const NameRef& method) {
    if (Game_Call(self, f_variable_instance_exists, instance, method.name).Bool() &&
        Game_Call(self, f_is_method, Game_GetOf(instance, method)).Bool())
        Game_CallMethodOf(self, instance, method);
}

// The draws that making each spawned kind costs in its own code, as population makes it
// (creation, a tree's growth in the overworld, its saved state), and that destroying it costs.
void PrintKindDraws(VVObjectBase* self) {
    for (int32_t kind : kSpawnedKinds) {
        const double before = Game_GetGlobal(v_seed_offset).Real();
        const CValue instance = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kind);
        if (WorldRoom() == kRoomOverworld && std::count(std::begin(kTrees), std::end(kTrees), kind))
            CallIfBound(self, instance, v_max_age);
        CallIfBound(self, instance, v_save_data);
        const double made = Game_GetGlobal(v_seed_offset).Real();
        Game_Call(self, f_instance_destroy, instance);
        const double gone = Game_GetGlobal(v_seed_offset).Real();
        PrintLine("kind_draws", {double(kind), (made - before) / 999, (gone - made) / 999});
    }
}

// The chunks around the camera are made: print them, make the far ones, print every tile.
void PrintWorld(VVObjectBase* self) {
    std::vector<std::pair<int32_t, int32_t>> made = PrintWindow(self);
    PrintNoise(self);
    PrintKindDraws(self);
    for (const auto& [fx, fy] : Pairs("WORLD_CHUNKS")) {
        const int32_t cx = int32_t(fx), cy = int32_t(fy);
        // A chunk the window has made already is not made again.
        if (!Game_GetOf(Loader(), v_chunks)[cx][cy].IsUndefined()) continue;
        const std::set<double> known = EntityIds(self);
        PrintLine("far_seed_offset_before", {fx, fy, Game_GetGlobal(v_seed_offset).Real()});
        Game_CallMethodOf(self, Loader(), v_create_chunk, cx, cy);
        PrintLine("far_seed_offset", {fx, fy, Game_GetGlobal(v_seed_offset).Real()});
        PrintNewEntities(self, "creature", {fx, fy}, known);
        made.emplace_back(cx, cy);
    }
    Game_CallMethodOf(self, Loader(), v_all_chunks_update_tiles);
    for (const auto& [cx, cy] : made)
        PrintTiles(self, cx, cy);
}

void WorldRoomStart(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        Game_Call(self, f_room_goto, WorldRoom());
        return;
    }
    if (room != WorldRoom()) return;
    // The loader's Create chose a seed from the clock; the noise reads only the generator's seed.
    const char* seed = std::getenv("WORLD_SEED");
    const double s = seed ? std::stod(seed) : 0;
    Game_SetGlobal(v_world_seed, s);
    Game_Call(self, f_random_set_seed, s);
    Probe_Print("random_get_seed", Game_Call(self, f_random_get_seed));
}

// Counts the steps since the loader first had active chunks (-1 before); the draw counter of
// the step before is where their population began.
int32_t StepsSinceWindow(VVObjectBase* self) {
    if (Game_GetBuiltin(self, v_room).Int() != WorldRoom()) return -1;
    if (Game_GetGlobal(v_generating).Bool() || Game_GetGlobal(v_loading).Bool()) return -1;
    const CValue loaded = Game_GetOf(Loader(), v_loaded_chunks);
    if (g_stepsSinceWindow < 0 && Game_Call(self, f_ds_list_size, loaded).Int() == 0) {
        g_windowSeedOffset = Game_GetGlobal(v_seed_offset).Real();
        return -1;
    }
    return ++g_stepsSinceWindow;
}

void WorldStep(VVObjectBase* self) {
    if (g_done || StepsSinceWindow(self) != 0) return;
    g_done = true;
    PrintWorld(self);
    Probe_End(self);
}

// The view of the application surface and the creatures that may stand in it.
void ViewStep(VVObjectBase* self) {
    if (g_done) return;
    // At the height of the day the lighting's ambient colour is white: the ground keeps its
    // colours.
    Game_SetGlobal(v_time, kNoonTime);
    const int32_t steps = StepsSinceWindow(self);
    if (steps == 0) PrintWindow(self);
    if (steps < kViewFrames) return;
    g_done = true;
    const CValue camera = Game_Call(self, f_view_get_camera, 0);
    PrintLine("view", {Game_Call(self, f_camera_get_view_x, camera).Real(),
                       Game_Call(self, f_camera_get_view_y, camera).Real(),
                       Game_Call(self, f_camera_get_view_width, camera).Real(),
                       Game_Call(self, f_camera_get_view_height, camera).Real()});
    PrintNewEntities(self, "view_creature", {}, {});
    Game_Call(self, f_surface_save, Game_GetBuiltin(self, v_application_surface), "world_view.png");
    PrintKindDraws(self);
    Probe_End(self);
}

const bool g_registered = Probe_Register({"world", WorldRoomStart, WorldStep}) &&
                          Probe_Register({"world_view", WorldRoomStart, ViewStep});

} // namespace
