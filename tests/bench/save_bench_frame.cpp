// Frame parts from the profiler's totals and the collector's own step time; memory from /proc.
#include "tests/bench/save_bench_frame.h"

#include <fstream>
#include <string>

#include "runner/core/gc/gc.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"

namespace {

constexpr uint32_t Runner(uint32_t section) {
    return Profiler_MakeId(PROFILER_RUNNER, section);
}

// Microseconds the profiler has counted in the room's drawing and the graphics frame's ends.
double DrawingMicros() {
    double micros = 0;
    // Node times are running totals, so a caller gets one span's time by subtracting an earlier
    // sum.
    for (size_t n = 1; n < g_Profiler.nodes.size(); ++n) {
        const ProfilerNode& node = g_Profiler.nodes[n];
        if (node.id == Runner(PROFILE_DRAW_ROOM) || node.id == Runner(PROFILE_START_FRAME) ||
            node.id == Runner(PROFILE_END_FRAME))
            micros += double(node.micros);
    }
    return micros;
}

// Negative until the first take, which has no earlier step to measure from and so leaves all parts
// but the world's work at zero.
double g_lastNow = -1;
double g_lastDrawing = 0;

// The key must start the line. std::stod skips the blanks after the colon and stops at the unit,
// so "VmRSS:   2048 kB" gives 2048; an absent key gives 0.
double StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1));
    return 0;
}

} // namespace

void SaveBenchFrame_Start() {
    Profiler_StartDump(nullptr, 0);
    Profiler_SetEnabled(true);
}

CFrameParts SaveBenchFrame_Take(double now, double world) {
    CFrameParts parts;
    const double drawing = DrawingMicros();
    if (g_lastNow >= 0) {
        parts.whole = now - g_lastNow;
        parts.drawing = (drawing - g_lastDrawing) / 1000;
        parts.collector = double(g_GC.lastUpdateTime) / 1000;
    }
    parts.world = world;
    // Both marks move together, so the next span's whole and drawing time start at the same step.
    g_lastNow = now;
    g_lastDrawing = drawing;
    return parts;
}

double SaveBench_RssMb() {
    return StatusKb("VmRSS:") / 1024;
}

double SaveBench_PeakRssMb() {
    return StatusKb("VmHWM:") / 1024;
}

// On Linux, writing 5 here lowers VmHWM to the current resident size, so a later peak covers only
// what follows.
void SaveBench_ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
