// Saves of a large explored world in the real game: for overworlds of about 1,700 and 6,800
// chunks, the longest frame and the whole time of a save from the pause menu, of Load Game from
// the pause menu, of a cave hole down and of a ladder back up, with the world file's size, beside
// json-c parsing and writing the same file in the same run. A scenario of the game probe's runner.
// The chunks are made by the loader's own create_chunk, a batch a frame just before its Step,
// nearest the player first, and left to that Step, which deactivates each one outside the window
// as it does for the chunks a walking player leaves behind. The pause menu is opened a frame
// before its row is pressed, so the measured frames are the save's and the load's own.
#include <json-c/json.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_game_env.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_menus_windows.h"
#include "tests/game/probe_world_ready.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(chunks)
GAME_VAR(chunk_count_x)
GAME_VAR(chunk_count_y)
GAME_VAR(create_chunk)
GAME_VAR(get_chunk_coords)
GAME_VAR(activate)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(display_set_sleep_margin)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjCaveHole = 8;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjGuiPauseMenu = 48;
constexpr int32_t kObjLadder = 90;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kInputConfirm = 4;
constexpr int32_t kRowSave = 1;
constexpr int32_t kRowLoadSave = 2;
// Chunks made a frame while the world grows.
constexpr int32_t kBatch = 64;
// Frames any one step may take before the benchmark gives up.
constexpr int32_t kPatience = 20000;
constexpr int32_t kSizes[] = {1700, 6800};

const bool g_environment = BenchGame_PrepareEnvironment();

enum Phase {
    START,
    NEW_WORLD,
    WARM_HOLE,
    WARM_LADDER,
    GROW,
    SAVE,
    LOAD,
    HOLE,
    LADDER,
};

// A measured action: from the frame it starts in to the frame it is seen done.
struct CTimed {
    double start = 0;
    // The action's own call in the frame it starts in (the rest of that frame is the game's
    // ordinary step and drawing).
    double call = 0;
    // The longest frame's work on the world's data: the call, the roads into a world waiting
    // for their files (the post-processing object's Step) and the chunk loader's events.
    double work = 0;
    double longest = 0;
    int32_t frames = 0;
    double whole = 0;
};

struct CSizeReport {
    int32_t chunks = 0;
    double makeMs = 0;
    uintmax_t bytes = 0;
    CTimed save, load, hole, ladder;
    double peerParseMs = 0;
    double peerWriteMs = 0;
};

struct State {
    Phase phase = START;
    bool acted = false;
    bool menuOpen = false;
    bool roomSeen = false;
    int32_t waited = 0;
    double lastStep = 0;
    CTimed timed;
    size_t size = 0;
    std::vector<std::pair<int32_t, int32_t>> order;
    size_t next = 0;
    int32_t made = 0;
    double growStart = 0;
    bool grown = false;
    std::filesystem::path folder;
    std::filesystem::file_time_type playerTime;
    CSizeReport report;
    std::vector<CSizeReport> reports;
} g;

// The world's work in the frame so far.
double g_workStart = 0;
double g_frameWork = 0;

void WorkBegins(VVObjectBase*) {
    g_workStart = Bench_WallMs();
}

void WorkEnds(VVObjectBase*) {
    g_frameWork += Bench_WallMs() - g_workStart;
}

bool InRoom(VVObjectBase* self, int32_t room) {
    return Game_GetBuiltin(self, v_room) == CValue(room);
}

// The slot's folder, found once its files are there.
std::filesystem::path File(VVObjectBase* self, const std::string& name) {
    if (g.folder.empty()) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::getenv("XDG_DATA_HOME")))
            if (entry.path().filename() == SaveFile_WorldName(self, 0))
                g.folder = entry.path().parent_path();
    }
    return g.folder / name;
}

// The file's last write, the clock's start when there is no file.
std::filesystem::file_time_type Modified(const std::filesystem::path& path) {
    std::error_code missing;
    const auto time = std::filesystem::last_write_time(path, missing);
    return missing ? std::filesystem::file_time_type() : time;
}

// The save is done once the player file, put in place last, is newer and nothing is left beside.
bool SaveDone(VVObjectBase* self) {
    const std::string player = SaveFile_PlayerName(self);
    if (Modified(File(self, player)) <= g.playerTime) return false;
    if (std::filesystem::exists(File(self, player + SaveFile_Beside))) return false;
    for (int32_t world = 0; world < SaveFile_WorldCount; ++world)
        if (std::filesystem::exists(File(self, SaveFile_WorldName(self, world) + SaveFile_Beside)))
            return false;
    return true;
}

// Every cell of the grid, nearest the player's first.
void OrderCells(VVObjectBase* self) {
    const CValue coords =
        Game_CallMethodOf(self, kObjChunkLoader, v_get_chunk_coords, Game_GetOf(kObjPlayer, v_x),
                          Game_GetOf(kObjPlayer, v_y));
    const int32_t ci = coords[0].Int(), cj = coords[1].Int();
    g.order.clear();
    for (int32_t i = 0; i < Game_GetGlobal(v_chunk_count_x).Int(); ++i)
        for (int32_t j = 0; j < Game_GetGlobal(v_chunk_count_y).Int(); ++j)
            g.order.emplace_back(i, j);
    std::stable_sort(g.order.begin(), g.order.end(), [&](const auto& a, const auto& b) {
        const int32_t da = (a.first - ci) * (a.first - ci) + (a.second - cj) * (a.second - cj);
        const int32_t db = (b.first - ci) * (b.first - ci) + (b.second - cj) * (b.second - cj);
        return da < db;
    });
    g.next = 0;
    g.made = 0;
}

// Before the overworld loader's Step: a batch of chunks of the cells not made yet.
void Grow(VVObjectBase* self) {
    if (g.phase != GROW || g.grown || Game_GetGlobal(v_loading).Bool() ||
        Game_GetGlobal(v_generating).Bool())
        return;
    if (g.order.empty()) {
        OrderCells(self);
        g.growStart = Bench_WallMs();
    }
    const CValue loader = CValue::Object(self);
    int32_t batch = 0;
    while (batch < kBatch && g.next < g.order.size() && g.made < kSizes[g.size]) {
        const auto [i, j] = g.order[g.next++];
        const bool made = !Game_Get(self, v_chunks)[i][j].IsUndefined();
        if (!made) {
            Game_CallMethodOf(self, loader, v_create_chunk, i, j);
            ++batch;
        }
        ++g.made;
    }
    if (g.made < kSizes[g.size] && g.next < g.order.size()) return;
    g.grown = true;
    // The made cells counted in the grid, the loader's window included.
    const CValue grid = Game_Get(self, v_chunks);
    for (int32_t i = 0; i < grid.Length(); ++i)
        for (int32_t j = 0; j < grid[i].Length(); ++j)
            g.report.chunks += grid[i][j].IsUndefined() ? 0 : 1;
    g.report.makeMs = Bench_WallMs() - g.growStart;
}

void Begin(double now) {
    g.timed = CTimed();
    g.timed.start = now;
    g.roomSeen = false;
    g.acted = true;
}

void Finish(CTimed& into, double now, Phase next) {
    g.timed.whole = now - g.timed.start;
    into = g.timed;
    g.acted = false;
    g.waited = 0;
    g.phase = next;
}

// Opens the pause menu in one step and presses its row in the next, so that the measured frames
// begin with the press: opening the menu is not the save's or the load's work.
bool Pressed(VVObjectBase* self, double now, int32_t row) {
    if (!g.menuOpen) {
        MenusProbe_Open(self, "open_pause_menu", kObjGuiPauseMenu);
        g.menuOpen = true;
        return false;
    }
    g.menuOpen = false;
    Begin(now);
    MenusProbe_Press(self, MenusProbe_Window(self, kObjGuiPauseMenu), 0, row, kInputConfirm);
    g.timed.call = Bench_WallMs() - now;
    return true;
}

CValue AtPlayer(VVObjectBase* self, int32_t object) {
    return Game_Call(self, f_instance_create_layer, Game_GetOf(kObjPlayer, v_x),
                     Game_GetOf(kObjPlayer, v_y), "Instances", object);
}

// json-c reading and parsing the world file, then writing it as text to a file beside it.
void Peer(const std::filesystem::path& world) {
    double start = Bench_WallMs();
    std::ifstream in(world, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json_object* parsed = json_tokener_parse(text.c_str());
    g.report.peerParseMs = Bench_WallMs() - start;
    if (!parsed) {
        std::fprintf(stderr, "save_bench: json-c could not parse %s\n", world.c_str());
        std::exit(1);
    }
    start = Bench_WallMs();
    const char* written = json_object_to_json_string_ext(parsed, JSON_C_TO_STRING_PLAIN);
    const std::filesystem::path copy = world.string() + ".peer";
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (out) {
        std::fputs(written, out);
        std::fclose(out);
    }
    g.report.peerWriteMs = Bench_WallMs() - start;
    json_object_put(parsed);
    std::filesystem::remove(copy);
}

void PrintTimed(const char* what, const CTimed& t) {
    std::printf("  %-28s its call %8.1f ms, world's work %8.1f ms in its longest frame, longest "
                "frame %8.1f ms, whole %8.1f ms over %d frames\n",
                what, t.call, std::max(t.call, t.work), t.longest, t.whole, t.frames);
}

void Report(VVObjectBase* self) {
    std::printf("save_bench: overworlds made by the chunk loader's own create_chunk, %d chunks a "
                "frame before its Step, nearest the player first; its Step deactivates each one "
                "outside the window as for a walking player\n",
                kBatch);
    for (const CSizeReport& r : g.reports) {
        std::printf("world of %d chunks (made in %.1f s); world file %.1f MB\n", r.chunks,
                    r.makeMs / 1000, double(r.bytes) / 1e6);
        PrintTimed("save (pause menu):", r.save);
        PrintTimed("Load Game (pause menu):", r.load);
        PrintTimed("passage down (cave hole):", r.hole);
        PrintTimed("passage up (ladder):", r.ladder);
        std::printf("  peer json-c, same file:       parse (read and json_tokener_parse) %.1f ms, "
                    "write (json_object_to_json_string_ext and a file) %.1f ms\n",
                    r.peerParseMs, r.peerWriteMs);
    }
    std::fflush(stdout);
    Probe_End(self);
}

void Room(VVObjectBase* self, int32_t room) {
    g.roomSeen = true;
    // The pacing's last milliseconds are spun by default; the benchmark counts work, not spin.
    if (room == kRoomMainMenu) Game_Call(self, f_display_set_sleep_margin, 0);
}

// Takes the passage of the object made at the player's feet; true once the room it leads to is
// ready, the passage's times in `into`.
bool Through(VVObjectBase* self, double now, int32_t object, int32_t room, CTimed& into,
             Phase next) {
    if (!g.acted) {
        Begin(now);
        Game_CallMethodOf(self, AtPlayer(self, object), v_activate);
        g.timed.call = Bench_WallMs() - now;
        return false;
    }
    if (!g.roomSeen || !InRoom(self, room) || !ProbeWorld_Ready(self)) return false;
    Finish(into, now, next);
    return true;
}

// One step of the run: the action of the phase started, or seen done.
void Advance(VVObjectBase* self, double now) {
    switch (g.phase) {
    case START:
        // A new game from the main menu's step, as its button starts one.
        if (!InRoom(self, kRoomMainMenu)) return;
        Game_Script(lfc_Script_scr_new_game, self);
        g.phase = NEW_WORLD;
        return;
    case NEW_WORLD:
        if (!InRoom(self, kRoomOverworld) || !ProbeWorld_Ready(self)) return;
        g.phase = WARM_HOLE;
        return;
    case WARM_HOLE:
        // A first visit of the caves, so that the measured passages find both worlds saved.
        Through(self, now, kObjCaveHole, kRoomCaves, g.report.hole, WARM_LADDER);
        return;
    case WARM_LADDER:
        Through(self, now, kObjLadder, kRoomOverworld, g.report.ladder, GROW);
        return;
    case GROW:
        if (!g.grown || !MenusProbe_ManagerReady(self)) return;
        g.phase = SAVE;
        return;
    case SAVE:
        if (!g.acted) {
            g.playerTime = Modified(File(self, SaveFile_PlayerName(self)));
            Pressed(self, now, kRowSave);
        } else if (SaveDone(self)) {
            Finish(g.report.save, now, LOAD);
            const std::filesystem::path world = File(self, SaveFile_WorldName(self, 0));
            g.report.bytes = std::filesystem::file_size(world);
            Peer(world);
        }
        return;
    case LOAD:
        if (!g.acted) {
            if (!MenusProbe_ManagerReady(self)) return;
            Pressed(self, now, kRowLoadSave);
        } else if (g.roomSeen && InRoom(self, kRoomOverworld) && ProbeWorld_Ready(self)) {
            Finish(g.report.load, now, HOLE);
        }
        return;
    case HOLE:
        Through(self, now, kObjCaveHole, kRoomCaves, g.report.hole, LADDER);
        return;
    case LADDER:
        if (Through(self, now, kObjLadder, kRoomOverworld, g.report.ladder, GROW)) {
            g.reports.push_back(g.report);
            g.report = CSizeReport();
            g.order.clear();
            g.grown = false;
            if (++g.size == std::size(kSizes)) Report(self);
        }
        return;
    }
}

void Step(VVObjectBase* self) {
    WorkEnds(self);
    const double now = Bench_WallMs();
    if (g.acted) {
        g.timed.longest = std::max(g.timed.longest, now - g.lastStep);
        g.timed.work = std::max(g.timed.work, g_frameWork);
        ++g.timed.frames;
    }
    g_frameWork = 0;
    g.lastStep = now;
    if (++g.waited > kPatience) {
        std::fprintf(stderr, "save_bench: stuck in step %d\n", int(g.phase));
        std::exit(1);
    }
    const Phase before = g.phase;
    Advance(self, now);
    if (g.phase != before) g.waited = 0;
}

const bool g_grows = Probe_BeforeEvent("lfc_Object_obj_chunk_loader_overworld_Step_0", Grow);
// The post-processing object's Step is the game's part of the probe's step: it ends where Step
// begins.
const bool g_timesWork = [] {
    bool hooked = Probe_BeforeEvent("lfc_Object_obj_post_processing_Step_0", WorkBegins);
    for (const char* entry : {"lfc_Object_obj_chunk_loader_Step_0",
                              "lfc_Object_obj_chunk_loader_Create_0",
                              "lfc_Object_obj_chunk_loader_Other_5"})
        hooked = Probe_BeforeEvent(entry, WorkBegins) && Probe_AfterEvent(entry, WorkEnds) && hooked;
    return hooked;
}();
const bool g_registered = Probe_Register({"save_bench", Room, Step});

} // namespace
