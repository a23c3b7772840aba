// The pause event request.
#include "runner/lib/system/os_pause_event.h"

namespace {

bool g_requested = false;

} // namespace

void OS_RequestPauseEvent() {
    g_requested = true;
}

bool OS_TakePauseEventRequest() {
    const bool requested = g_requested;
    g_requested = false;
    return requested;
}
