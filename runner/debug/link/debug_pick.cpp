// The mouse pick while the game is paused: a click names the instance under the mouse.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_flag.h"
#include "runner/debug/link/debug_link.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/run/rooms/room.h"

// Turns a change of the held mouse buttons into a hit test in room coordinates and leaves the
// first live instance hit, or -1, in the link's state.
void Debug_PickInstanceUnderMouse() {
    uint8_t held = 0;
    for (int32_t b = 0; b < IO_MOUSE_BUTTON_COUNT; ++b)
        if (g_IOState.buttonHeld[0][b]) held |= uint8_t(1u << b);
    // Whole button masks are compared, so a held button picks once, while pressing a second one
    // picks again.
    if (held == g_DebugLink.lastButtons) return;
    g_DebugLink.lastButtons = held;
    // Letting go of all buttons keeps the last pick.
    if (!held) return;
    g_DebugLink.pickedInstance = -1;
    if (!Run_CurrentRoom) return;
    int32_t x = 0, y = 0;
    GR_WindowToRoom(Input_GetDeviceMouseX(0), Input_GetDeviceMouseY(0), x, y);
    for (CInstance* in = Run_CurrentRoom->active.first; in; in = in->nextInRoom) {
        if (in->HasFlag(INSTANCE_FLAGS_NOT_LIVE)) continue;
        if (in->CollisionPoint(float(x), float(y), true)) {
            g_DebugLink.pickedInstance = in->id;
            return;
        }
    }
}
