// The window's mouse position and mouse lock.
#include "runner/gfx/window/window_mouse.h"

#include "platform/window/window.h"
#include "runner/gfx/window/window_cursor.h"
#include "runner/input/io_state.h"
#include "runner/run/window/main_window.h"

namespace {

// Frames for which a new lock reads no movement.
constexpr int32_t kLockSettleFrames = 10;

} // namespace

void Window_SetMousePosition(int32_t x, int32_t y) {
    if (!g_MainWindow || !OsWindow_HasFocus(g_MainWindow)) return;
    OsWindow_ClientToScreen(g_MainWindow, x, y);
    OsCursor_SetPos(x, y);
}

void Window_SetMouseLocked(bool lock) {
    InputState& s = g_IOState;
    if (s.mouseLocked == lock) return;
    s.lockSkipFrames = kLockSettleFrames;
    s.mouseLocked = lock;
    Window_SetCursor(Window_GetCursor());
}

bool Window_GetMouseLocked() {
    return g_IOState.mouseLocked;
}
