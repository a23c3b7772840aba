// The pause event request and its one-frame latch.
#include "runner/lib/system/os_pause_event.h"

#include "runner/core/system/console.h"

namespace {

// A request may be set at any moment, but readers see only the latch, which changes once per
// frame.
bool g_requested = false;
bool g_paused = false;

} // namespace

void OS_RequestPauseEvent() {
    g_requested = true;
}

bool OS_TakePauseEventRequest() {
    const bool requested = g_requested;
    g_requested = false;
    return requested;
}

void OS_UpdatePauseEvent() {
    if (OS_TakePauseEventRequest()) {
        RunnerConsole->Output("Pause event has been registered for this frame\n");
        g_paused = true;
    } else if (g_paused) {
        // Reached only when no new request came; requests in successive frames keep the latch set
        // without this message.
        RunnerConsole->Output("Pause event has been unregistered\n");
        g_paused = false;
    }
}

bool OS_PauseEventLatched() {
    return g_paused;
}
