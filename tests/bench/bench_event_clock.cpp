// The event clock: the probe's before and after hooks around each named event, with a depth so
// that nested events are not counted twice.
#include "tests/bench/bench_event_clock.h"

#include <cstdint>

#include "tests/bench/bench_clock.h"
#include "tests/game/game_probe.h"

namespace {

struct EventClock {
    int32_t depth = 0;
    double entered = 0;
    double totalMs = 0;
} g_clock;

void Enter(VVObjectBase*) {
    if (g_clock.depth++ == 0) g_clock.entered = Bench_ThreadCpuMs();
}

void Leave(VVObjectBase*) {
    if (--g_clock.depth == 0) g_clock.totalMs += Bench_ThreadCpuMs() - g_clock.entered;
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
    return g_clock.totalMs;
}
