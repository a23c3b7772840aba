// Runner_HandleThreadMessage: activation, input hand-off to the input module, device changes
// and the size messages that raise a display change.
#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/window/window_display.h"
#include "runner/input/gamepad_slots.h"
#include "runner/input/io_state.h"
#include "runner/lib/system/os_pause_event.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/window_proc.h"

#include <algorithm>

// Handles the messages that belong to no window, passing input on to the input module and turning
// size notices into a pending display change. That change is shared through g_DisplayChange: it
// holds the new size and a countdown, which also tells whether a change is already waiting.
// Ordinary size notices respect a waiting change, while the end of a resize by the user replaces
// it.
DisplayChange g_DisplayChange;

namespace {

// Restarts the countdown with each call, so the latest size wins, and sets skipCentring on the
// display device.
void RaiseDisplayChange(int32_t width, int32_t height) {
    g_DisplayChange.width = width;
    g_DisplayChange.height = height;
    g_DisplayChange.countdown = DISPLAY_CHANGE_FRAMES;
    g_DisplayDevice.skipCentring = true;
}

// Minimised is tested first and wins if the layer reports both states.
uint32_t SizeKind(const CWindow* window) {
    if (OsWindow_IsMinimized(window)) return SIZE_MINIMIZED;
    return OsWindow_IsMaximized(window) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void SizeChanged() {
    if (!g_MainWindow || Window_GetFullscreen()) return;
    const uint32_t kind = SizeKind(g_MainWindow);
    if (kind != SIZE_RESTORED && kind != SIZE_MAXIMIZED) return;
    // A change that is still counting down is left alone. Full screen is already ruled out above,
    // so the second test also holds back the first notices after leaving it, until lastFullscreen
    // has caught up.
    if (g_DisplayChange.countdown > 0 || g_DisplayChange.lastFullscreen != Window_GetFullscreen())
        return;
    int32_t width, height;
    OsWindow_GetClientSize(g_MainWindow, width, height);
    // If either side is zero both become -1, so 0 by 480 is passed on as -1 by -1.
    if (width == 0 || height == 0) width = height = -1;
    RaiseDisplayChange(width, height);
}

void SizeMoveEnded() {
    if (!g_MainWindow) return;
    int32_t width, height;
    OsWindow_GetClientSize(g_MainWindow, width, height);
    // Unlike SizeChanged this ignores a waiting countdown and keeps each side at 1 or more.
    RaiseDisplayChange(std::max(width, 1), std::max(height, 1));
}

} // namespace

void Runner_HandleThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const auto bits = static_cast<uint64_t>(lParam);
    switch (message) {
    case WM_ACTIVATE:
        // Only a deactivation that names no other window in lParam asks for the pause event.
        if (Os_LoWord(wParam) == WA_INACTIVE && lParam == 0) OS_RequestPauseEvent();
        break;
    case WM_CLOSE:
        StartupConsole->Output("###game_end###254\n");
        // The window is not destroyed here; the game ends when the pump takes the quit message.
        OsMessage_PostQuit(0);
        break;
    case WM_ACTIVATEAPP:
        // wParam is not looked at, so held input is dropped both on gaining and on losing
        // activation.
        IO_ClearKeys();
        IO_ClearMouseDevice(0);
        break;
    case WM_CHAR:
        IO_OnChar(static_cast<uint32_t>(wParam));
        break;
    case WM_MOUSEMOVE:
        // The halves are read as signed, so positions left of or above the origin stay negative:
        // 0xFFFF is -1.
        IO_OnMouseMove(Os_SignedLoWord(bits), Os_SignedHiWord(bits));
        break;
    case WM_MOUSEWHEEL: {
        bool handled = false;
        // The wheel movement is in the high word, which also holds the sign of the low 32 bits. A
        // step of 120 is 0x00780000 and goes up, -120 is 0xFF880000 and goes down, and a zero
        // movement does neither, whatever the low word holds.
        if (Os_SignedHiWord(wParam) > 0)
            IO_OnMouseWheelUp(handled);
        else if (static_cast<int32_t>(wParam) < 0)
            IO_OnMouseWheelDown(handled);
        break;
    }
    case WM_DEVICECHANGE:
        Joystick_Detect();
        XInput_UpdateDevices();
        if (!g_RunnerSettings.noDirectInput) DirectInput_EnumerateDevices();
        break;
    case RUNNER_MSG_KEYDOWN:
        // Bit 0 of lParam is a flag and the bits above it are a separate number: 7 splits into 3
        // and true.
        IO_OnKeyDown(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam >> 1),
                     (lParam & 1) != 0);
        break;
    case RUNNER_MSG_KEYUP:
        IO_OnKeyUp(static_cast<int32_t>(wParam));
        break;
    case RUNNER_MSG_BUTTONDOWN:
        IO_OnMouseButtonDown(static_cast<int32_t>(wParam), Os_SignedLoWord(bits),
                             Os_SignedHiWord(bits));
        break;
    case RUNNER_MSG_BUTTONUP:
        IO_OnMouseButtonUp(static_cast<int32_t>(wParam), Os_SignedLoWord(bits),
                           Os_SignedHiWord(bits));
        break;
    case RUNNER_MSG_SIZECHANGED:
        SizeChanged();
        break;
    case RUNNER_MSG_SIZEMOVEENDED:
        SizeMoveEnded();
        break;
    default:
        break;
    }
}
