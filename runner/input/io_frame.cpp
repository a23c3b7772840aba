// The input steps of the frame. The message state is read directly by the input built-ins and
// no input event pass is built yet, so the frame's own input steps only latch the pause event.
#include "runner/input/io_frame.h"

#include "runner/lib/os_pause_event.h"

namespace {

bool g_pauseLatched = false;

} // namespace

void IO_UpdateFrame() {}

void OS_UpdatePauseEvent() {
    g_pauseLatched = OS_TakePauseEventRequest();
}

bool OS_PauseEventLatched() {
    return g_pauseLatched;
}

void IO_DispatchKeyboardEvents() {}

void Event_DispatchJoystick() {}

void IO_DispatchMouseEvents() {}
