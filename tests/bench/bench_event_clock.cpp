// The event clock: the probe's before and after hooks around each named event, with a depth so
// that nested events are not counted twice.
#include "tests/bench/bench_event_clock.h"

#include <cstdint>

#include "tests/bench/bench_clock.h"
#include "tests/game/game_probe.h"

namespace {

struct EventClock {
    bool running = true;
    int32_t depth = 0;
    int64_t timed = 0;
    double entered = 0;
    double totalMs = 0;
} g_clock;

// The events are timed by the monotonic clock, read without entering the kernel. Over an event
// of a few microseconds on the pinned main thread it is the thread's own time; the thread CPU
// clock is a system call, and under page-table isolation its kernel entry leaves the event it
// times a cold address cache to pay for.
double ReadMs() {
    return Bench_WallMs();
}

// What one read adds to the interval it ends.
double ReadCostMs() {
    static const double cost = [] {
        constexpr int32_t kReads = 4096;
        const double start = ReadMs();
        for (int32_t i = 1; i < kReads; ++i)
            ReadMs();
        return (ReadMs() - start) / kReads;
    }();
    return cost;
}

void Enter(VVObjectBase*) {
    if (!g_clock.running) return;
    if (g_clock.depth++ == 0) g_clock.entered = ReadMs();
}

void Leave(VVObjectBase*) {
    if (!g_clock.running) return;
    if (--g_clock.depth != 0) return;
    g_clock.totalMs += ReadMs() - g_clock.entered;
    ++g_clock.timed;
}

} // namespace

bool BenchEvents_Time(std::initializer_list<const char*> entries) {
    for (const char* entry : entries) {
        Probe_BeforeEvent(entry, Enter);
        Probe_AfterEvent(entry, Leave);
    }
    return true;
}

double BenchEvents_TotalMs() {
    return g_clock.totalMs - double(g_clock.timed) * ReadCostMs();
}

void BenchEvents_SetRunning(bool running) {
    g_clock.running = running;
}
