// The chunk loader scenarios of the game probe, in the overworld room entered from MainMenu
// with a plain obj_chunk_loader in place of the room's own loader:
// "loader_window" prints the grid, the look-ups at its edges, the generating screen and the
// window of active chunks at three camera positions; "loader_restore" enters the room for a
// stored world and prints the restore step by step, then the window.
// While obj_chunk has no code of its own, each new chunk gets stand-in methods that do nothing
// and find no tile.
#include <string>

#include "game/link/game_script.h"
#include "runner/core/threads/game_clock.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(current_time)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(time)
GAME_VAR(world_seed)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)
GAME_VAR(chunks)
GAME_VAR(loaded_chunks)
GAME_VAR(need_update_tiles)
GAME_VAR(chunk)
GAME_VAR(activated)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(create_chunk)
GAME_VAR(get_chunk_at)
GAME_VAR(get_chunk_coords)
GAME_VAR(get_tile_at)
GAME_VAR(globe_rotation)
GAME_VAR(water_sprite_index)
GAME_VAR(previous_water_sprite_index)
GAME_VAR(gen_start_time)
GAME_VAR(load_start_time)
GAME_VAR(load_fade)
GAME_VAR(load_count)
GAME_VAR(load_total_count)
GAME_VAR(gen_delay)
GAME_VAR(world_json)
GAME_VAR(tile_data)
GAME_VAR(tile_x)
GAME_VAR(tile_y)
GAME_VAR(populate)
GAME_VAR(activate_objects)
GAME_VAR(deactivate_objects)
GAME_VAR(update_tiles)
GAME_VAR(load)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(random_get_seed)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(variable_struct_get)
GAME_FUNCTION(variable_instance_set)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjLoader = 14;
constexpr int32_t kObjChunk = 16;
constexpr int32_t kNoone = -4;
// Steps given to the window after a change: a pass that deactivates a chunk skips the next one.
constexpr int32_t kSettleSteps = 12;

GAME_ENTRY_SCRIPT(probe_chunk_nothing, "probe_chunk.nothing") {
    return CValue();
}
GAME_ENTRY_SCRIPT(probe_chunk_no_tile, "probe_chunk.no_tile") {
    return kNoone;
}

void ChunkStandIn(VVObjectBase* self) {
    if (Game_Call(self, f_variable_instance_exists, CValue::Object(self), "populate").Bool())
        return;
    for (const NameRef* method :
         {&v_populate, &v_activate_objects, &v_deactivate_objects, &v_update_tiles, &v_load})
        Game_BindMethod(self, *method, probe_chunk_nothing);
    Game_BindMethod(self, v_get_tile_at, probe_chunk_no_tile);
}

const bool g_standIn = Probe_AfterEvent("lfc_Object_obj_chunk_Create_0", ChunkStandIn);

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

CValue Loader() {
    return kObjLoader;
}

template <class... A>
CValue LoaderCall(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, Loader(), method, args...);
}

double Now(VVObjectBase* self) {
    return Game_GetBuiltin(self, v_current_time).Real();
}

// The room's own loader gives way to a plain obj_chunk_loader, whose Create starts the world.
void MoveCamera(VVObjectBase* self, double x, double y) {
    Game_Call(self, f_variable_instance_set, kObjCamera, "x", x);
    Game_Call(self, f_variable_instance_set, kObjCamera, "y", y);
}

std::string Cell(const CValue& column, const CValue& row) {
    return std::to_string(column.Int()) + "," + std::to_string(row.Int());
}

// The made cells as "c,r" lists, active and inactive, the active list in activation order, and
// a check of every active chunk's place.
void PrintWindow(VVObjectBase* self, const std::string& name) {
    const CValue grid = Game_GetOf(Loader(), v_chunks);
    std::string active, inactive, misplaced;
    for (int32_t c = 0; c < grid.Length(); ++c)
        for (int32_t r = 0; r < grid[c].Length(); ++r) {
            const CValue slot = grid[c][r];
            if (slot.IsUndefined()) continue;
            const std::string cell = Cell(c, r) + " ";
            if (!Game_GetOf(slot, v_activated).Bool()) {
                inactive += cell;
                continue;
            }
            active += cell;
            const CValue instance = Game_GetOf(slot, v_chunk);
            if (Game_GetOf(instance, v_chunk_x) != CValue(c) ||
                Game_GetOf(instance, v_chunk_y) != CValue(r) ||
                Game_GetOf(instance, v_x) != CValue(512 * c - 256) ||
                Game_GetOf(instance, v_y) != CValue(512 * r - 256))
                misplaced += cell;
        }
    const CValue list = Game_GetOf(Loader(), v_loaded_chunks);
    std::string listed;
    for (int32_t k = 0; k < Game_Call(self, f_ds_list_size, list).Int(); ++k) {
        const CValue instance = Game_Call(self, f_ds_list_find_value, list, k);
        listed += Cell(Game_GetOf(instance, v_chunk_x), Game_GetOf(instance, v_chunk_y)) + " ";
    }
    Print(name + "_active", active);
    Print(name + "_inactive", inactive);
    Print(name + "_listed", listed);
    Print(name + "_misplaced", misplaced);
    Print(name + "_instances", Game_Call(self, f_instance_number, kObjChunk));
}

// The instances held by the cells of columns 0 and 1, rows 0 to 3, "-" for none.
void PrintIds(const std::string& name) {
    const CValue grid = Game_GetOf(Loader(), v_chunks);
    std::string ids;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t r = 0; r < 4; ++r)
            ids += (grid[c][r].IsUndefined() ? "-" : Game_GetOf(grid[c][r], v_chunk).Text()) + ";";
    Print(name, ids);
}

// A window scenario's steps: the screen while it lasts, then each camera position in turn.
struct WindowRun {
    bool started = false;
    int32_t position = 0;
    int32_t settle = 0;
    double screenStart = 0;
    double lastScreenTime = -1;
    int32_t screenSteps = 0;
    double waterLast = 0;
    int32_t waterSteps = 0;
    bool waterWrapped = false;
};
WindowRun g_run;

const double kCameraPositions[][2] = {{1000, 1000}, {2100, 1600}, {1000, 1000}};

void WindowRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        Game_Call(self, f_room_goto, kRoomOverworld);
        return;
    }
    if (room != kRoomOverworld) return;
    MoveCamera(self, kCameraPositions[0][0], kCameraPositions[0][1]);
    Print("camera_x", Game_GetOf(kObjCamera, v_x));
    Print("generating", Game_GetGlobal(v_generating));
    Print("chunk_count_x", Game_GetGlobal(v_chunk_count_x));
    Print("chunk_count_y", Game_GetGlobal(v_chunk_count_y));
    const CValue grid = Game_GetOf(Loader(), v_chunks);
    Print("grid_columns", grid.Length());
    Print("grid_rows_first", grid[0].Length());
    Print("grid_rows_last", grid[grid.Length() - 1].Length());
    Print("grid_cell_undefined", grid[41][41].IsUndefined());
    Print("world_seed", Game_GetGlobal(v_world_seed));
    Print("random_seed", Game_Call(self, f_random_get_seed));
    g_run.screenStart = Game_GetOf(Loader(), v_gen_start_time).Real();
    g_run.started = true;
    // Look-ups at and outside the grid's edges, before any chunk exists.
    const double points[][2] = {{256, 768}, {-256, 0}, {-257, 0}, {1280, 2304}, {42751, 42752}};
    for (const auto& p : points) {
        const std::string at = std::to_string(int(p[0])) + "_" + std::to_string(int(p[1]));
        const CValue c = LoaderCall(self, v_get_chunk_coords, p[0], p[1]);
        Print("coords_" + at, Cell(c[0], c[1]));
        Print("chunk_at_" + at, LoaderCall(self, v_get_chunk_at, p[0], p[1]));
        Print("tile_at_" + at, LoaderCall(self, v_get_tile_at, p[0], p[1]));
    }
    const int32_t outside[][2] = {{84, 0}, {-1, 0}, {0, 84}, {0, -1}};
    for (const auto& cell : outside)
        Print("create_outside_" + Cell(cell[0], cell[1]),
              LoaderCall(self, v_create_chunk, cell[0], cell[1]));
    // The far corner's chunk, made twice.
    const CValue slot = LoaderCall(self, v_create_chunk, 83, 83);
    const CValue corner = Game_GetOf(slot, v_chunk);
    Print("corner_x", Game_GetOf(corner, v_x));
    Print("corner_y", Game_GetOf(corner, v_y));
    Print("corner_activated", Game_GetOf(slot, v_activated));
    Print("corner_tile_data", Game_GetOf(slot, v_tile_data));
    Print("corner_chunk_at", LoaderCall(self, v_get_chunk_at, 42751, 42751) == corner);
    // Its top-left corner lies on the border with cell 82, which has no chunk.
    Print("corner_chunk_at_edge", LoaderCall(self, v_get_chunk_at, 42240, 42240) == corner);
    const CValue edgeTile = LoaderCall(self, v_get_tile_at, 42240, 42240);
    Print("corner_tile_at_edge_x", Game_GetOf(edgeTile, v_tile_x));
    Print("corner_tile_at_edge_y", Game_GetOf(edgeTile, v_tile_y));
    Game_SetOf(Loader(), v_need_update_tiles, false);
    Print("corner_again_same", LoaderCall(self, v_create_chunk, 83, 83) == slot);
    Print("corner_again_update", Game_GetOf(Loader(), v_need_update_tiles));
    Print("corner_listed", Game_Call(self, f_ds_list_size, Game_GetOf(Loader(), v_loaded_chunks)));
}

// While the screen lasts: how long it stays, how the globe turns and that no chunk is made.
void WatchScreen(VVObjectBase* self) {
    g_run.lastScreenTime = Now(self);
    ++g_run.screenSteps;
    if (g_run.screenSteps == 1) Print("screen_globe_first", Game_GetOf(Loader(), v_globe_rotation));
    Print("screen_instances", Game_Call(self, f_instance_number, kObjChunk));
    Print("screen_water", Game_GetOf(Loader(), v_water_sprite_index));
}

// The water phase: steps until it first wraps to 0, and the frame it wrapped from.
void WatchWater() {
    if (g_run.waterWrapped) return;
    const double water = Game_GetOf(Loader(), v_water_sprite_index).Real();
    ++g_run.waterSteps;
    if (water == 0 && g_run.waterLast > 0) {
        g_run.waterWrapped = true;
        Print("water_wrap_step", g_run.waterSteps);
        Print("water_previous_at_wrap", Game_GetOf(Loader(), v_previous_water_sprite_index));
    }
    g_run.waterLast = water;
}

void WindowStep(VVObjectBase* self) {
    if (!g_run.started) return;
    if (Game_GetGlobal(v_generating).Bool()) {
        WatchScreen(self);
        return;
    }
    if (g_run.settle == 0) {
        Print("screen_shown_ms", g_run.lastScreenTime - g_run.screenStart);
        Print("screen_globe_last", Game_GetOf(Loader(), v_globe_rotation));
        Print("screen_steps", g_run.screenSteps);
        Print("screen_fade_end", Game_GetOf(Loader(), v_load_fade));
    }
    // The step that ended the screen ran no window yet.
    if (g_run.settle > 0) WatchWater();
    // The first position also waits for a whole water cycle.
    if (++g_run.settle < kSettleSteps || (g_run.position == 0 && !g_run.waterWrapped)) return;
    const std::string name = "window_" + std::to_string(g_run.position);
    PrintWindow(self, name);
    PrintIds(name + "_ids");
    if (g_run.position == 0) {
        const CValue chunk = LoaderCall(self, v_get_chunk_at, 1000, 1000);
        Print("chunk_at_1000_column", Game_GetOf(chunk, v_chunk_x));
        Print("chunk_at_1000_row", Game_GetOf(chunk, v_chunk_y));
        Print("tile_at_1000", LoaderCall(self, v_get_tile_at, 1000, 1000));
    }
    if (++g_run.position == 3) {
        Probe_End(self);
        return;
    }
    MoveCamera(self, kCameraPositions[g_run.position][0], kCameraPositions[g_run.position][1]);
    g_run.settle = 1;
}

// The restore: the stored world's facts at room start, then every step's count of restored
// chunks, then the restored cells and the window.
struct RestoreRun {
    bool started = false;
    bool done = false;
    int32_t settle = 0;
    double lastScreenTime = -1;
};
RestoreRun g_restore;

// Each loader Step that restores chunks: the cells it restored, and by the clock, how long after
// its first cell began its last cell but one began (-1 for a single cell), and how long after the
// Step began it ended: "cells before_last end". On the frames' clock no time passes within a
// step, so each restored cell moves it on by the time a cell stands for.
struct Slice {
    double start = -1;
    double countBefore = 0;
    double first = -1;
    double cells[2] = {-1, -1}; // the last two cells' starts, the later first
};
Slice g_slice;

void SliceBegin(VVObjectBase* self) {
    if (!g_restore.started || !Game_GetGlobal(v_loading).Bool()) return;
    g_slice = {Now(self), Game_GetOf(Loader(), v_load_count).Real(), -1, {-1, -1}};
}

constexpr int64_t kCellMicroseconds = 3000;

void SliceCell(VVObjectBase* self) {
    if (g_slice.start < 0) return;
    g_slice.cells[1] = g_slice.cells[0];
    g_slice.cells[0] = Now(self);
    if (g_slice.first < 0) g_slice.first = g_slice.cells[0];
    GameClock_StepFrame(kCellMicroseconds);
}

void SliceEnd(VVObjectBase* self) {
    if (g_slice.start < 0) return;
    const double cells = Game_GetOf(Loader(), v_load_count).Real() - g_slice.countBefore;
    const double beforeLast = g_slice.cells[1] < 0 ? -1 : g_slice.cells[1] - g_slice.first;
    if (cells > 0)
        Print("slice", std::to_string(int32_t(cells)) + " " + std::to_string(int32_t(beforeLast)) +
                           " " + std::to_string(int32_t(Now(self) - g_slice.start)));
    g_slice.start = -1;
}

const bool g_sliced = Probe_BeforeEvent("lfc_Object_obj_chunk_loader_Step_0", SliceBegin) &&
                      Probe_BeforeEvent("lfc_Object_obj_chunk_Create_0", SliceCell) &&
                      Probe_AfterEvent("lfc_Object_obj_chunk_loader_Step_0", SliceEnd);

void RestoreRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        Game_SetGlobal(v_loading, true);
        Game_Call(self, f_room_goto, kRoomOverworld);
        return;
    }
    if (room != kRoomOverworld) return;
    MoveCamera(self, 1000, 1000);
    Print("loading", Game_GetGlobal(v_loading));
    Print("generating", Game_GetGlobal(v_generating));
    if (Game_GetGlobal(v_loading).Bool()) {
        Print("world_seed", Game_GetGlobal(v_world_seed));
        Print("random_seed", Game_Call(self, f_random_get_seed));
        Print("time", Game_GetGlobal(v_time));
        Print("load_total_count", Game_GetOf(Loader(), v_load_total_count));
        Print("gen_delay", Game_GetOf(Loader(), v_gen_delay));
    }
    g_restore.started = true;
}

// The restored cells: how many, whether any is active or keeps a tile_data member, and the
// tiles' restored keys for two tiles of the stored records.
void PrintRestored(VVObjectBase* self) {
    const CValue grid = Game_GetOf(Loader(), v_chunks);
    int32_t cells = 0, active = 0, withTiles = 0;
    for (int32_t c = 0; c < grid.Length(); ++c)
        for (int32_t r = 0; r < grid[c].Length(); ++r) {
            const CValue slot = grid[c][r];
            if (slot.IsUndefined()) continue;
            ++cells;
            active += Game_GetOf(slot, v_activated).Bool();
            withTiles += Game_Call(self, f_variable_struct_exists, slot, "tile_data").Bool();
        }
    Print("restored_cells", cells);
    Print("restored_active", active);
    Print("restored_with_tile_data", withTiles);
    Print("restored_live_instances", Game_Call(self, f_instance_number, kObjChunk));
    Print("restored_listed",
          Game_Call(self, f_ds_list_size, Game_GetOf(Loader(), v_loaded_chunks)));
    Print("load_count", Game_GetOf(Loader(), v_load_count));
    // The restored chunk's tile (2, 5), looked into without changing it.
    for (const auto& at : {std::pair{3, 40}, std::pair{5, 83}}) {
        const CValue tile = Game_CallMethodOf(self, Loader(), v_get_tile_at,
                                              at.first * 512 - 256 + 2 * 64 + 32,
                                              at.second * 512 - 256 + 5 * 64 + 32, true);
        const std::string name = "tile_" + Cell(at.first, at.second);
        for (const char* key :
             {"wall_life", "wall_life_regen_ticks", "object", "tilled", "pixel_x"})
            Print(name + "_" + key, Game_Call(self, f_variable_struct_exists, tile, key).Bool()
                                        ? Game_Call(self, f_variable_struct_get, tile, key)
                                        : CValue("missing"));
    }
}

void RestoreStep(VVObjectBase* self) {
    if (!g_restore.started) return;
    if (Game_GetGlobal(v_loading).Bool()) {
        g_restore.lastScreenTime = Now(self);
        Print("step_load_count", Game_GetOf(Loader(), v_load_count));
        return;
    }
    if (!g_restore.done) {
        g_restore.done = true;
        if (g_restore.lastScreenTime >= 0) {
            Print("screen_shown_ms",
                  g_restore.lastScreenTime - Game_GetOf(Loader(), v_load_start_time).Real());
            PrintRestored(self);
        }
        PrintIds("restored_ids");
    }
    if (++g_restore.settle < kSettleSteps) return;
    PrintWindow(self, "window");
    PrintIds("window_ids");
    Probe_End(self);
}

const bool g_registered = Probe_Register({"loader_window", WindowRoom, WindowStep}) &&
                          Probe_Register({"loader_restore", RestoreRoom, RestoreStep});

} // namespace
