// Wall time from the start of the runner's process to its first frame, for a data file of a
// given number of objects and rooms (1,000 and 100 for a game of some size): the clock runs from
// the fork until the first frame's Step event has printed its line; the rest of the run is not
// timed.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

constexpr int32_t kInstancesPerRoom = 20;

// Every object has a Create and a Step event running the empty row 0; object 0's Step runs row
// 1. Room 0 holds object 0's instance first; every room holds instances of spread objects.
std::string WriteGame(const std::string& folder, int32_t objects, int32_t rooms) {
    DataFileWriter w;
    w.Header().gameName = "StartupBench";
    w.Header().lastObjectId = 100000 + rooms * (kInstancesPerRoom + 1);
    for (int32_t o = 0; o < objects; ++o) {
        ObjectRecord object;
        object.name = "obj_" + std::to_string(o);
        object.events = {{0, 0, 0}, {3, 0, o == 0 ? 1 : 0}};
        w.AddObject(object);
    }
    int32_t id = 100001;
    for (int32_t r = 0; r < rooms; ++r) {
        RoomRecord room;
        room.name = "rm_" + std::to_string(r);
        room.format = 1;
        if (r == 0) {
            RoomInstance first;
            first.object = 0;
            first.id = id++;
            room.instances.push_back(first);
        }
        for (int32_t k = 0; k < kInstancesPerRoom; ++k) {
            RoomInstance placed;
            placed.object = (1 + r * kInstancesPerRoom + k) % objects;
            placed.id = id++;
            placed.x = 16 * k;
            placed.y = 16 * r;
            room.instances.push_back(placed);
        }
        w.AddRoom(room);
        w.Header().roomOrder.push_back(uint32_t(r));
    }
    const std::string path = folder + "/game.win";
    w.Save(path);
    return path;
}

// Starts the game; returns the seconds until its first frame printed, or -1.
double SecondsToFirstFrame(const std::string& folder, const std::string& game) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    std::string program = FIRST_FRAME_GAME, flag = "-game", file = game;
    char* argv[] = {program.data(), flag.data(), file.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(pipeEnds[1]);
    const std::string marker = "game: first frame\n";
    std::string output;
    double seconds = -1;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, size_t(n));
        if (seconds < 0 && output.find(marker) != std::string::npos)
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
    char pattern[] = "/tmp/startup_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string folder = pattern;
    const std::string game = WriteGame(folder, static_cast<int32_t>(state.range(0)),
                                       static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        const double seconds = SecondsToFirstFrame(folder, game);
        if (seconds < 0) {
            state.SkipWithError("the game did not reach its first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(folder);
}
// One object and one room gives the fixed cost of starting the process and its window.
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->Args({1, 1})
    ->Args({1000, 100})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
