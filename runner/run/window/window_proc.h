// The main window's procedure and the handling of messages that reach the runner with or
// without a window, with the runner's own message numbers.
#pragma once

#include <cstdint>

class CWindow;

// The runner's thread messages.
constexpr uint32_t RUNNER_MSG_KEYDOWN = 0x0400;    // wParam key, lParam modifiers << 1 | repeat
constexpr uint32_t RUNNER_MSG_KEYUP = 0x0401;      // wParam key, lParam modifiers
constexpr uint32_t RUNNER_MSG_BUTTONDOWN = 0x0402; // wParam button, lParam position
constexpr uint32_t RUNNER_MSG_BUTTONUP = 0x0403;
constexpr uint32_t RUNNER_MSG_SIZECHANGED = 0x0404;
constexpr uint32_t RUNNER_MSG_SIZEMOVEENDED = 0x0405;

// The frames a display change waits before the display is reset.
constexpr int32_t DISPLAY_CHANGE_FRAMES = 10;

// A display change raised by size messages, consumed by the frame loop.
struct DisplayChange {
    int32_t countdown = 0; // frames left; pending while above 0
    int32_t width = -1;    // the new client size; -1, -1 when unknown
    int32_t height = -1;
    bool lastFullscreen = false; // the full-screen state the display was last reset for
};

extern DisplayChange g_DisplayChange;

intptr_t Window_Proc(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Also fed by the main loop with the messages that have no window.
void Runner_HandleThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
