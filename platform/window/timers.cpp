// Timers that post WM_TIMER on the queue clock: one pending tick per timer, taken only when
// no other message waits, and restarted from the moment it is taken.
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

#include <algorithm>
#include <vector>

namespace {

// A timer is known by window and id together, so two windows may use the same id. A null window
// marks a thread timer.
struct OsTimer {
    CWindow* window;
    uintptr_t id;
    int64_t period; // microseconds
    int64_t due;
};

constexpr uint32_t kMinimumElapseMs = 10;

std::vector<OsTimer> g_timers;
uintptr_t g_nextThreadTimerId = 1;

// The pointer leads into g_timers and is good only until a timer is added or erased.
OsTimer* Find(CWindow* window, uintptr_t id) {
    for (OsTimer& timer : g_timers)
        if (timer.window == window && timer.id == id) return &timer;
    return nullptr;
}

// On equal due times the one earlier in the list wins.
OsTimer* Earliest() {
    OsTimer* best = nullptr;
    for (OsTimer& timer : g_timers)
        if (!best || timer.due < best->due) best = &timer;
    return best;
}

} // namespace

uintptr_t OsTimer_Set(CWindow* window, uintptr_t id, uint32_t elapseMs) {
    if (window && !OsWindow_IsAlive(window)) return 0;
    // An elapse of 3 ms is raised to 10 and stored as 10000 microseconds.
    const int64_t period = static_cast<int64_t>(std::max(elapseMs, kMinimumElapseMs)) * 1000;
    const int64_t due = OsClock_Now() + period;
    if (OsTimer* timer = Find(window, id)) {
        timer->period = period;
        timer->due = due;
        return id;
    }
    // A thread timer whose id is not in use gets a new one.
    if (!window) {
        do {
            // Skips 0, which asks for a new id, and ids that callers chose themselves.
            id = g_nextThreadTimerId++;
        } while (id == 0 || Find(nullptr, id));
    }
    g_timers.push_back({window, id, period, due});
    return id;
}

bool OsTimer_Kill(CWindow* window, uintptr_t id) {
    const auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const OsTimer& timer) {
        return timer.window == window && timer.id == id;
    });
    if (it == g_timers.end()) return false;
    g_timers.erase(it);
    return true;
}

bool OsTimer_TakeDue(OsMessage& out, bool remove) {
    OsTimer* timer = Earliest();
    if (!timer) return false;
    const int64_t now = OsClock_Now();
    // If the earliest timer is not due, no other is.
    if (timer->due > now) return false;
    out = {timer->window, WM_TIMER, timer->id, 0, static_cast<uint32_t>(now / 1000)};
    // Counting from now drops missed ticks: period 10000, due at 50000 and taken at 73000, is next
    // due at 83000.
    if (remove) timer->due = now + timer->period;
    return true;
}

int64_t OsTimer_TimeToNext() {
    const OsTimer* timer = Earliest();
    if (!timer) return -1;
    // An overdue timer gives 0, since -1 means there is none.
    return std::max<int64_t>(timer->due - OsClock_Now(), 0);
}

void OsTimer_KillWindow(CWindow* window) {
    std::erase_if(g_timers, [&](const OsTimer& timer) { return timer.window == window; });
}

void OsTimer_Reset() {
    g_timers.clear();
    g_nextThreadTimerId = 1;
}
