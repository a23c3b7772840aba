// The input event dispatchers: each takes a fresh stamp of the event-pass counter and runs the
// subtype for every live instance of the objects that have the event.
#pragma once

#include <cstdint>

void IO_DispatchKeyboardEvent(int32_t subtype);
void IO_DispatchKeyPressEvent(int32_t subtype);
void IO_DispatchKeyReleaseEvent(int32_t subtype);
// Mouse events for every instance (also the joystick events).
void IO_DispatchMouseEvent(int32_t subtype);
// Mouse events for the instances whose shape holds the mouse's room position.
void IO_DispatchLocalMouseEvent(int32_t subtype);
// Mouse Enter and Mouse Leave from each instance's mouse-over word.
void IO_DispatchMouseEnterLeave();

// Mouse event subtypes.
constexpr int32_t MOUSE_EVENT_NO_BUTTON = 3;
constexpr int32_t MOUSE_EVENT_ENTER = 10;
constexpr int32_t MOUSE_EVENT_LEAVE = 11;
constexpr int32_t MOUSE_EVENT_ANY_DOWN = 12;
constexpr int32_t MOUSE_EVENT_ANY_UP = 13;
constexpr int32_t MOUSE_EVENT_WHEEL_UP = 60;
constexpr int32_t MOUSE_EVENT_WHEEL_DOWN = 61;
