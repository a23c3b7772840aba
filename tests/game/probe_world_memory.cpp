// Scenario "world_memory": a new world grows by GAME_PROBE_CHUNKS chunks (default 300), made by
// the loader's own create_chunk a batch a frame before its Step, which deactivates each one
// outside the window. Printed: how many chunks are out of view ("inactive_chunks") and how many
// of them still hold tile records ("inactive_with_tiles"). GAME_PROBE_SAVES saves (default 2)
// follow; then the world is saved once more and some chunks far from the player are activated
// again twice (once after the save, once more after the loader put them out of view again),
// each time checked against its record in the world file: tiles that differ
// ("tiles_differing"), tile objects missing ("objects_missing"), creatures counted in the
// chunk's square against its records ("creatures_missing"), and tiles lacking a key the file
// leaves out or naming another chunk ("tiles_unkept"). The resident memory is printed in MB
// once the world is ready ("rss_start"), grown ("rss_grown") and saved ("rss_saved"), the last
// two once the collector has run and some frames have passed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(chunks)
GAME_VAR(chunk)
GAME_VAR(activated)
GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(object)
GAME_VAR(object_data)
GAME_VAR(CULLABLE)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_pixel_width)
GAME_VAR(tile_data_save_exclusions)
GAME_VAR(create_chunk)
GAME_VAR(get_chunk_coords)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(json_stringify)
GAME_FUNCTION(variable_struct_get_names)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(gc_collect)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kNoone = -4;
constexpr int32_t kBatch = 8;
constexpr int32_t kChecked = 12;
constexpr int32_t kPatience = 20000;
// Frames given to the collector before the memory is read.
constexpr int32_t kSettle = 60;

enum Phase { START, READY, GROW, GROWN, CHECK, SAVES, DONE };

struct Cell {
    int32_t i, j;
};

struct State {
    Phase phase = START;
    bool menu = false;
    int32_t frame = 0;
    int32_t wanted = 300;
    int32_t saves = 2;
    int32_t saved = 0;
    int32_t made = 0;
    int32_t settle = 0;
    std::vector<Cell> order;
    size_t next = 0;
    std::vector<Cell> checked;
    CValue world;
    int32_t tilesDiffering = 0;
    int32_t objectsMissing = 0;
    int32_t creaturesMissing = 0;
    int32_t creaturesChecked = 0;
    int32_t objectsChecked = 0;
    int32_t tilesUnkept = 0;
} g;

int32_t EnvNumber(const char* name, int32_t fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

double RssMb() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

CValue Grid() {
    return Game_GetOf(kObjChunkLoader, v_chunks);
}

// Every cell of the grid, nearest the player's first.
void OrderCells(VVObjectBase* self) {
    const CValue coords =
        Game_CallMethodOf(self, kObjChunkLoader, v_get_chunk_coords, Game_GetOf(kObjPlayer, v_x),
                          Game_GetOf(kObjPlayer, v_y));
    const int32_t ci = coords[0].Int(), cj = coords[1].Int();
    const CValue grid = Grid();
    std::vector<std::pair<int32_t, Cell>> cells;
    for (int32_t i = 0; i < grid.Length(); ++i)
        for (int32_t j = 0; j < grid[i].Length(); ++j)
            cells.push_back({(i - ci) * (i - ci) + (j - cj) * (j - cj), {i, j}});
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& cell : cells)
        g.order.push_back(cell.second);
}

// Before the overworld loader's Step: a batch of chunks of the cells not made yet.
void Grow(VVObjectBase* self) {
    if (g.phase != GROW) return;
    if (g.order.empty()) OrderCells(self);
    const CValue loader = CValue::Object(self);
    for (int32_t batch = 0; batch < kBatch && g.next < g.order.size() && g.made < g.wanted;) {
        const Cell cell = g.order[g.next++];
        if (Game_Get(self, v_chunks)[cell.i][cell.j].IsUndefined()) {
            Game_CallMethodOf(self, loader, v_create_chunk, cell.i, cell.j);
            ++batch;
        }
        ++g.made;
    }
    if (g.made >= g.wanted || g.next >= g.order.size()) g.phase = GROWN;
}

const bool g_grows = Probe_BeforeEvent("lfc_Object_obj_chunk_loader_overworld_Step_0", Grow);

std::string Text(VVObjectBase* self, const CValue& value) {
    return Game_Call(self, f_json_stringify, value).Text();
}

// Counts the chunks out of view, and those of them holding tile records.
void CountInactive(VVObjectBase*) {
    const CValue grid = Grid();
    int32_t inactive = 0, withTiles = 0;
    for (int32_t i = 0; i < grid.Length(); ++i)
        for (int32_t j = 0; j < grid[i].Length(); ++j) {
            const CValue slot = grid[i][j];
            if (slot.IsUndefined() || Game_GetOf(slot, v_activated).Bool()) continue;
            ++inactive;
            if (Game_GetOf(Game_GetOf(slot, v_chunk), v_tile_data) != CValue(kNoone)) ++withTiles;
        }
    Probe_Print("inactive_chunks", inactive);
    Probe_Print("inactive_with_tiles", withTiles);
}

CValue ReadWorld(VVObjectBase* self) {
    const CValue file = Game_Call(self, f_file_text_open_read, SaveFile_WorldName(self, 0));
    const CValue text = Game_Call(self, f_file_text_read_string, file);
    Game_Call(self, f_file_text_close, file);
    return Game_Call(self, f_json_parse, text);
}

// Cells made out of view, farthest from the player first, at most kChecked of them: half with
// creature records where there are some, the rest the farthest.
void ChooseCells(VVObjectBase*) {
    const CValue records = Game_GetOf(g.world, v_chunks);
    for (const bool creatures : {true, false})
        for (size_t k = g.next; k-- > 0 && int32_t(g.checked.size()) < kChecked / (creatures ? 2 : 1);) {
            const Cell cell = g.order[k];
            const CValue slot = Grid()[cell.i][cell.j];
            if (slot.IsUndefined() || Game_GetOf(slot, v_activated).Bool()) continue;
            const bool has = Game_GetOf(records[cell.i][cell.j], v_culled_entities).Length() > 0;
            if (creatures != has) continue;
            g.checked.push_back(cell);
        }
}

int32_t CreaturesIn(VVObjectBase* self, const CValue& chunk) {
    const double left = Game_GetOf(chunk, v_x).Real(), top = Game_GetOf(chunk, v_y).Real();
    const double side = Game_GetGlobal(v_chunk_pixel_width).Real();
    int32_t count = 0;
    for (int32_t k = 0; k < Game_Call(self, f_instance_number, kObjEntity).Int(); ++k) {
        const CValue e = Game_Call(self, f_instance_find, kObjEntity, k);
        const double x = Game_GetOf(e, v_x).Real(), y = Game_GetOf(e, v_y).Real();
        if (Game_GetOf(e, v_CULLABLE).Bool() && x >= left && x <= left + side && y >= top &&
            y <= top + side)
            ++count;
    }
    return count;
}

// Activates the cell's chunk again and checks it against its record in the world file.
void Check(VVObjectBase* self, const Cell& cell) {
    const CValue slot =
        Game_CallMethodOf(self, kObjChunkLoader, v_create_chunk, cell.i, cell.j);
    const CValue chunk = Game_GetOf(slot, v_chunk);
    const CValue record = Game_GetOf(g.world, v_chunks)[cell.i][cell.j];
    const CValue saved = Game_GetOf(record, v_tile_data);
    const CValue live = Game_GetOf(chunk, v_tile_data);
    const CValue exclusions = Game_GetGlobal(v_tile_data_save_exclusions);
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    for (int32_t a = 0; a < count; ++a)
        for (int32_t b = 0; b < count; ++b) {
            const CValue want = saved[a][b];
            const CValue have = live.At(a, b);
            const CValue names = Game_Call(self, f_variable_struct_get_names, want);
            bool same = Game_Call(self, f_variable_struct_get_names, have).Length() ==
                        names.Length() + exclusions.Length();
            for (int32_t k = 0; same && k < names.Length(); ++k) {
                // The autotile masks are worked out again in view, and an object's own state
                // moves on while it stands there; the object is checked below.
                const std::string name = names[k].Text();
                if (name == "wall_tile_mask" || name == "water_tile_mask" || name == "object_data")
                    continue;
                same = Text(self, Game_Call(self, f_struct_get, want, names[k])) ==
                       Text(self, Game_Call(self, f_struct_get, have, names[k]));
            }
            if (!same) ++g.tilesDiffering;
            bool kept = Game_GetOf(have, v_chunk) == chunk;
            for (int32_t k = 0; k < exclusions.Length(); ++k)
                kept = kept &&
                       Game_Call(self, f_variable_struct_exists, have, exclusions[k]).Bool();
            if (!kept) ++g.tilesUnkept;
            const CValue data = Game_GetOf(want, v_object_data);
            if (data == CValue(kNoone)) continue;
            ++g.objectsChecked;
            const CValue object = Game_GetOf(have, v_object);
            if (!Game_Call(self, f_instance_exists, object).Bool() ||
                Game_GetOf(object, v_object_index) != Game_GetOf(data, v_object))
                ++g.objectsMissing;
        }
    const int32_t creatures = Game_GetOf(record, v_culled_entities).Length();
    g.creaturesChecked += creatures;
    if (CreaturesIn(self, chunk) != creatures) ++g.creaturesMissing;
}

void PrintChecks() {
    Probe_Print("chunks_checked", int32_t(g.checked.size()));
    Probe_Print("tiles_differing", g.tilesDiffering);
    Probe_Print("tiles_unkept", g.tilesUnkept);
    Probe_Print("objects_checked", g.objectsChecked);
    Probe_Print("objects_missing", g.objectsMissing);
    Probe_Print("creatures_checked", g.creaturesChecked);
    Probe_Print("creatures_missing", g.creaturesMissing);
}

void Save(VVObjectBase* self) {
    Game_Script(lfc_Script_scr_save_game, self);
    SaveFile_FinishSave(self);
}

void Room(VVObjectBase*, int32_t room) {
    g.menu = room == kRoomMainMenu;
}

void Step(VVObjectBase* self) {
    if (++g.frame > kPatience) {
        Probe_Print("stuck", int32_t(g.phase));
        Probe_End(self);
        return;
    }
    switch (g.phase) {
    case START:
        if (!g.menu) return;
        g.wanted = EnvNumber("GAME_PROBE_CHUNKS", g.wanted);
        g.saves = EnvNumber("GAME_PROBE_SAVES", g.saves);
        Game_Script(lfc_Script_scr_new_game, self);
        g.phase = READY;
        return;
    case READY:
        if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld) || !ProbeWorld_Ready(self))
            return;
        Probe_Print("rss_start", RssMb());
        g.phase = GROW;
        return;
    case GROW:
        return;
    case GROWN:
        // The loader's Step after the last batch put the chunks out of view.
        if (++g.settle == 2) Game_Call(self, f_gc_collect);
        if (g.settle < kSettle) return;
        Probe_Print("rss_grown", RssMb());
        CountInactive(self);
        g.settle = 0;
        g.phase = SAVES;
        return;
    case SAVES:
        if (g.saved < g.saves) {
            Save(self);
            if (++g.saved == g.saves) Game_Call(self, f_gc_collect);
            return;
        }
        if (++g.settle < kSettle) return;
        Probe_Print("rss_saved", RssMb());
        Save(self);
        g.world = ReadWorld(self);
        ChooseCells(self);
        for (const Cell& cell : g.checked)
            Check(self, cell);
        g.settle = 0;
        g.phase = CHECK;
        return;
    case CHECK:
        if (++g.settle < 2) return;
        // Read again: the collector does not see a value held here from frame to frame.
        g.world = ReadWorld(self);
        for (const Cell& cell : g.checked)
            Check(self, cell);
        PrintChecks();
        g.world = CValue();
        g.phase = DONE;
        Probe_End(self);
        return;
    case DONE:
        return;
    }
}

const bool g_registered = Probe_Register({"world_memory", Room, Step});

} // namespace
