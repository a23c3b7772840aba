// The check of one large world file in the real game, as a road into the world runs it: the
// file named by WORLD_CHECK_BENCH_FILE (the 6,800-chunk overworld that save_bench writes, say)
// is checked whole at once, then over frames under the real clock and under the frames' clock
// (as in a playback), each time kept for a chunk loader. Printed: the whole time, the game
// thread's share (its waits included on the frames' clock) and its longest frame, the frames,
// and the process's resident memory before, at its peak and after; then the speed of the scan
// and of the JSON reader alone over the file's records.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/link/game_script.h"
#include "game/saves/json_tree.h"
#include "game/saves/save_facts.h"
#include "game/saves/save_files.h"
#include "game/saves/world_check.h"
#include "game/saves/world_file_scan.h"
#include "runner/core/threads/game_clock.h"
#include "runner/data/files/path_map.h"
#include "tests/bench/bench_clock.h"
#include "tests/bench/bench_game_env.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(current_time)
GAME_FUNCTION(gc_collect)

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr char kName[] = "world0_bench.json";
// The part of a frame a road into a world works, in milliseconds.
constexpr double kSliceMs = 30;

const bool g_environment = BenchGame_PrepareEnvironment();

// A line of /proc/self/status, in megabytes.
double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::string(key).size()) / 1024;
    return 0;
}

// The peak counts from here on.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct CRun {
    double whole = 0;
    double gameThread = 0;
    double longest = 0;
    int32_t frames = 0;
    double keep = 0;
    double before = 0;
    double peak = 0;
    double after = 0;
    bool read = false;
};

enum Phase { COPY, AT_ONCE, FRAMES, FRAME_CLOCK, REPORT };

struct State {
    Phase phase = COPY;
    CWorldCheck check;
    CRun atOnce, frames, frameClock;
    double start = 0;
} g;

// Starts a run with nothing kept from the one before.
void Begin(VVObjectBase* self, CRun& run) {
    SaveFile_DropWorld();
    Game_Call(self, f_gc_collect);
    run.before = StatusMb("VmRSS:");
    ResetPeak();
    g.start = Bench_WallMs();
    g.check.Start(kName, true);
}

void End(CRun& run) {
    run.whole = Bench_WallMs() - g.start;
    run.read = g.check.Whole();
    const double keep = Bench_WallMs();
    SaveFile_KeepWorld(kName, g.check.TakeWorld());
    run.keep = Bench_WallMs() - keep;
    run.peak = StatusMb("VmHWM:");
    run.after = StatusMb("VmRSS:");
}

void Print(const char* what, const CRun& r) {
    std::printf("  %-22s %s; whole %8.1f ms, game thread %8.1f ms (longest frame's part %6.1f "
                "ms) over %d frames, its keep %6.1f ms; resident %6.1f MB before, %6.1f MB at "
                "the peak, %6.1f MB after\n",
                what, r.read ? "whole" : "REFUSED", r.whole, r.gameThread, r.longest, r.frames,
                r.keep, r.before, r.peak, r.after);
}

// The scan of the file's text, then each of its records read into a tree.
void Reader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CSaveFacts grid = SaveFacts_Grid();
    double start = Bench_WallMs();
    const CWorldSpans spans = WorldFile_Scan(text, grid.countX, grid.countY);
    const double scan = Bench_WallMs() - start;
    start = Bench_WallMs();
    CJsonTree tree;
    size_t read = 0;
    for (const CTextSpan& record : spans.records)
        read += tree.Read(std::string_view(text).substr(record.at, record.length));
    const double records = Bench_WallMs() - start;
    const double mb = double(text.size()) / 1e6;
    std::printf("  scan %.1f ms (%.0f MB/s); %zu of %zu records read into trees %.1f ms (%.0f "
                "MB/s)\n",
                scan, mb / scan * 1000, read, spans.records.size(), records, mb / records * 1000);
}

void Room(VVObjectBase*, int32_t room) {
    if (room != kRoomMainMenu || g.phase != COPY) return;
    const char* file = std::getenv("WORLD_CHECK_BENCH_FILE");
    char path[4096] = {};
    if (!file || LoadSave_MapSavePath(path, sizeof path, kName) != 0) {
        std::fprintf(stderr, "world_check_bench: WORLD_CHECK_BENCH_FILE names no world file\n");
        std::exit(1);
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(file, path, std::filesystem::copy_options::overwrite_existing);
    std::printf("world_check_bench: %s, %.1f MB\n", file,
                double(std::filesystem::file_size(path)) / 1e6);
}

void Step(VVObjectBase* self) {
    switch (g.phase) {
    case COPY: {
        g.phase = AT_ONCE;
        Begin(self, g.atOnce);
        const double cpu = Bench_ThreadCpuMs();
        g.check.Finish(self);
        g.atOnce.gameThread = Bench_ThreadCpuMs() - cpu;
        g.atOnce.longest = g.atOnce.gameThread;
        g.atOnce.frames = 1;
        End(g.atOnce);
        g.phase = FRAMES;
        Begin(self, g.frames);
        return;
    }
    case FRAMES:
    case FRAME_CLOCK: {
        CRun& run = g.phase == FRAMES ? g.frames : g.frameClock;
        // On the frames' clock a step waits for the worker: its time is the wall's.
        const bool waits = g.phase == FRAME_CLOCK;
        const double start = waits ? Bench_WallMs() : Bench_ThreadCpuMs();
        const double until = Game_GetBuiltin(self, v_current_time).Real() + kSliceMs;
        const bool ended = g.check.Step(self, until);
        const double spent = (waits ? Bench_WallMs() : Bench_ThreadCpuMs()) - start;
        run.gameThread += spent;
        run.longest = std::max(run.longest, spent);
        ++run.frames;
        if (!ended) return;
        End(run);
        if (waits) {
            GameClock_FollowFrames(false);
            g.phase = REPORT;
            return;
        }
        g.phase = FRAME_CLOCK;
        Begin(self, g.frameClock);
        GameClock_FollowFrames(true);
        return;
    }
    case REPORT:
        Print("checked at once:", g.atOnce);
        Print("checked over frames:", g.frames);
        Print("on the frames' clock:", g.frameClock);
        Reader(std::getenv("WORLD_CHECK_BENCH_FILE"));
        std::fflush(stdout);
        SaveFile_DropWorld();
        Probe_End(self);
        return;
    case AT_ONCE:
        return;
    }
}

const bool g_registered = Probe_Register({"world_check_bench", Room, Step});

} // namespace
