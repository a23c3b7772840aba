// Saves and loads of a large explored world in the real game: for overworlds of about 1,700 and
// 6,800 chunks, the whole time, the longest frame and that frame's parts (drawing, collector,
// world's work) of a save from the pause menu in the world as it was made, then, in a process of
// its own started on the saved slot as a player starts the game, of Load Game from the main menu,
// two minutes of play, Load Game from the pause menu, a cave hole down and a ladder back up, with
// the process's memory after each and at its peak; the world file's size, and json-c parsing and
// writing the same file in the same run. A scenario of the game probe's runner.
// The chunks are made by the loader's own create_chunk, a batch a frame just before its Step,
// nearest the player first, and left to that Step, which deactivates each one outside the window
// as it does for the chunks a walking player leaves behind. The pause menu is opened a frame
// before its row is pressed, so the measured frames are the save's and the load's own.
#include <json-c/json.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_game_env.h"
#include "tests/bench/save_bench_frame.h"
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

// The process started on the saved slot: it loads it from the main menu, plays and reports.
constexpr char kChildData[] = "SAVE_BENCH_SLOT_DATA";
constexpr double kPlayMs = 120000;
// How fast the player walks round while it plays, in pixels a frame, and the circle's radius.
constexpr double kWalkStep = 6;
constexpr double kWalkRadius = 1500;

bool ChildEnvironment(const char* data) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("XDG_DATA_HOME", data, 1);
    return true;
}

const bool g_child = std::getenv(kChildData) != nullptr;
const bool g_environment =
    g_child ? ChildEnvironment(std::getenv(kChildData)) : BenchGame_PrepareEnvironment();

enum Phase {
    START,
    NEW_WORLD,
    WARM_HOLE,
    WARM_LADDER,
    GROW,
    SAVE,
    MENU_LOAD,
    LOAD,
    HOLE,
    LADDER,
    // The process on the saved slot.
    CHILD_MENU,
    CHILD_LOAD,
    CHILD_PLAY,
};

// A measured action: from the frame it starts in to the frame it is seen done.
struct CTimed {
    double start = 0;
    // The action's own call in the frame it starts in (the rest of that frame is the game's
    // ordinary step and drawing).
    double call = 0;
    double longest = 0;
    CFrameParts longestParts;
    // The longest of each part in any frame, and the process's memory once done and at its peak.
    double mostCollector = 0;
    int32_t frames = 0;
    double whole = 0;
    double rssMb = 0;
    double peakMb = 0;
};

struct CSizeReport {
    int32_t chunks = 0;
    double makeMs = 0;
    uintmax_t bytes = 0;
    CTimed save, load, hole, ladder;
    // The report lines of the process on the saved slot.
    std::string menuLoad;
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
    double playStart = 0;
    double walkAngle = 0;
    double menuMb = 0;
    double loadedMb = 0;
    CTimed play;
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
    SaveBench_ResetPeak();
}

void Finish(CTimed& into, double now, Phase next) {
    g.timed.whole = now - g.timed.start;
    g.timed.rssMb = SaveBench_RssMb();
    g.timed.peakMb = SaveBench_PeakRssMb();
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
    std::printf("  %-28s whole %8.1f ms over %d frames; longest frame %7.1f ms (drawing %7.1f, "
                "collector %6.1f, world's work %6.1f); its call %6.1f ms; most collector in a "
                "frame %6.1f ms; memory after %6.0f MB, peak %6.0f MB\n",
                what, t.whole, t.frames, t.longest, t.longestParts.drawing,
                t.longestParts.collector, std::max(t.call, t.longestParts.world), t.call,
                t.mostCollector, t.rssMb, t.peakMb);
}

void Report(VVObjectBase* self) {
    std::printf("save_bench: overworlds made by the chunk loader's own create_chunk, %d chunks a "
                "frame before its Step, nearest the player first; its Step deactivates each one "
                "outside the window as for a walking player. Frame parts: drawing is the room's "
                "draw and the graphics frame's begin and end by the runner's profiler, collector "
                "the collector's step of the frame on the main thread, world's work the roads, the loader's events "
                "and the action's call\n",
                kBatch);
    for (const CSizeReport& r : g.reports) {
        std::printf("world of %d chunks (made in %.1f s); world file %.1f MB\n", r.chunks,
                    r.makeMs / 1000, double(r.bytes) / 1e6);
        PrintTimed("save (pause menu):", r.save);
        std::fputs(r.menuLoad.c_str(), stdout);
        std::printf("  peer json-c, same file:       parse (read and json_tokener_parse) %.1f ms, "
                    "write (json_object_to_json_string_ext and a file) %.1f ms\n",
                    r.peerParseMs, r.peerWriteMs);
    }
    std::fflush(stdout);
    Probe_End(self);
}

// This program again, on the slot saved in the scratch folder: its report lines.
std::string RunOnSlot() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t at = 0; at < line.size();) {
        const size_t end = line.find('\0', at);
        args.push_back(line.substr(at, end - at));
        at = end == std::string::npos ? line.size() : end + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv(kChildData, std::getenv("XDG_DATA_HOME"), 1);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "  (no pipe for the process on the slot)\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = -1;
    const int started = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv(kChildData);
    close(pipeEnds[1]);
    std::string output;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (started == 0) waitpid(child, &status, 0);
    std::string report;
    for (size_t at = 0; at < output.size();) {
        const size_t end = output.find('\n', at);
        const std::string l = output.substr(at, end - at);
        if (l.rfind("  ", 0) == 0) report += l + "\n";
        at = end == std::string::npos ? output.size() : end + 1;
    }
    return report.empty() ? "  (the process on the slot reported nothing)\n" : report;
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
        if (g_child) {
            g.phase = CHILD_MENU;
            return;
        }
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
            Finish(g.report.save, now, MENU_LOAD);
            const std::filesystem::path world = File(self, SaveFile_WorldName(self, 0));
            g.report.bytes = std::filesystem::file_size(world);
            Peer(world);
        }
        return;
    case MENU_LOAD:
        g.report.menuLoad = RunOnSlot();
        g.reports.push_back(g.report);
        g.report = CSizeReport();
        g.order.clear();
        g.grown = false;
        g.phase = GROW;
        if (++g.size == std::size(kSizes)) Report(self);
        return;
    case CHILD_MENU:
        if (!InRoom(self, kRoomMainMenu)) return;
        g.menuMb = SaveBench_RssMb();
        Begin(now);
        Game_Script(lfc_Script_scr_load_game, self);
        g.timed.call = Bench_WallMs() - now;
        g.phase = CHILD_LOAD;
        return;
    case CHILD_LOAD:
        if (!g.roomSeen || !InRoom(self, kRoomOverworld) || !ProbeWorld_Ready(self)) return;
        Finish(g.report.load, now, CHILD_PLAY);
        g.loadedMb = SaveBench_RssMb();
        PrintTimed("Load Game (main menu):", g.report.load);
        g.playStart = now;
        Begin(now);
        return;
    case CHILD_PLAY: {
        // Round a wide circle, so that chunks come into view and leave it all the time.
        const CValue player = kObjPlayer;
        g.walkAngle += kWalkStep / kWalkRadius;
        Game_SetOf(player, v_x, Game_GetOf(player, v_x).Real() + kWalkStep * std::cos(g.walkAngle));
        Game_SetOf(player, v_y, Game_GetOf(player, v_y).Real() + kWalkStep * std::sin(g.walkAngle));
        if (now - g.playStart < kPlayMs) return;
        Finish(g.play, now, LOAD);
        PrintTimed("two minutes of play after it:", g.play);
        std::printf("  memory of the process on the slot: %.0f MB at the main menu, %.0f MB once "
                    "loaded, %.0f MB after two minutes of play\n",
                    g.menuMb, g.loadedMb, g.play.rssMb);
        std::fflush(stdout);
        return;
    }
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
        if (Through(self, now, kObjLadder, kRoomOverworld, g.report.ladder, LADDER)) {
            PrintTimed("Load Game (pause menu):", g.report.load);
            PrintTimed("passage down (cave hole):", g.report.hole);
            PrintTimed("passage up (ladder):", g.report.ladder);
            std::fflush(stdout);
            Probe_End(self);
        }
        return;
    }
}

void Step(VVObjectBase* self) {
    WorkEnds(self);
    const double now = Bench_WallMs();
    if (g.lastStep == 0) SaveBenchFrame_Start();
    const CFrameParts parts = SaveBenchFrame_Take(now, g_frameWork);
    if (g.acted) {
        if (parts.whole > g.timed.longest) {
            g.timed.longest = parts.whole;
            g.timed.longestParts = parts;
        }
        g.timed.mostCollector = std::max(g.timed.mostCollector, parts.collector);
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
