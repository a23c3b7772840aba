// The event clock: the probe's before and after hooks around each named event, with a depth so
// that nested events are not counted twice.
#include "tests/bench/bench_event_clock.h"

#include <cstdint>

#include "tests/bench/bench_clock.h"
#include "tests/game/game_probe.h"

namespace {

struct EventClock {
    bool running = true;
    bool cpu = false;
    int32_t depth = 0;
    int64_t timed = 0;
    int64_t timedCpu = 0;
    double entered = 0;
    double enteredCpu = 0;
    double totalMs = 0;
    double cpuMs = 0;
} g_clock;

// The events are timed by the monotonic clock, read without entering the kernel. Over an event
// of a few microseconds on the pinned main thread it is the thread's own time; the thread CPU
// clock is a system call, and under page-table isolation its kernel entry leaves the event it
// times a cold address cache to pay for.
double ReadMs() {
    return Bench_WallMs();
}

// What one read of the clock adds to an interval, on either clock.
double CostMs(double (*read)()) {
    constexpr int32_t kReads = 4096;
    const double start = read();
    for (int32_t i = 1; i < kReads; ++i)
        read();
    return (read() - start) / kReads;
}

double ReadCostMs() {
    static const double cost = CostMs(ReadMs);
    return cost;
}

double CpuReadCostMs() {
    static const double cost = CostMs(Bench_ThreadCpuMs);
    return cost;
}

// The CPU clock is read inside the wall clock's interval.
void Enter(VVObjectBase*) {
    if (!g_clock.running || g_clock.depth++ != 0) return;
    g_clock.entered = ReadMs();
    if (g_clock.cpu) g_clock.enteredCpu = Bench_ThreadCpuMs();
}

void Leave(VVObjectBase*) {
    if (!g_clock.running || --g_clock.depth != 0) return;
    if (g_clock.cpu) {
        g_clock.cpuMs += Bench_ThreadCpuMs() - g_clock.enteredCpu;
        ++g_clock.timedCpu;
    }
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
    return g_clock.totalMs - double(g_clock.timed) * ReadCostMs() -
           double(g_clock.timedCpu) * 2 * CpuReadCostMs();
}

void BenchEvents_CountCpu() {
    CpuReadCostMs();
    g_clock.cpu = true;
}

double BenchEvents_CpuMs() {
    return g_clock.cpuMs - double(g_clock.timedCpu) * CpuReadCostMs();
}

void BenchEvents_SetRunning(bool running) {
    g_clock.running = running;
}
