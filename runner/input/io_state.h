// The input state that the window's messages feed: keys, mouse buttons, wheel, position,
// typed text and the touch-pointer records with their events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_MOUSE_BUTTON_COUNT = 5; // buttons 1 to 5
constexpr int32_t IO_TOUCH_POINTER_COUNT = 128;

// Modifier bits handed with key events.
constexpr int32_t IO_MODIFIER_SHIFT = 0x1;
constexpr int32_t IO_MODIFIER_ALT = 0x2;
constexpr int32_t IO_MODIFIER_CONTROL = 0x4;

// A touch pointer: state (negative while the record is in use), client position, pointer id
// (-1 when free).
struct TouchPointer {
    int32_t state = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = -1;
};

// A touch event for the gesture and mouse built-ins.
struct TouchSlotEvent {
    int32_t index;
    int32_t x;
    int32_t y;
    bool down;
};

struct IOState {
    bool keyHeld[IO_KEY_COUNT] = {};
    bool keyPressed[IO_KEY_COUNT] = {};
    bool keyReleased[IO_KEY_COUNT] = {};
    int32_t keyModifiers = 0;
    int32_t lastKey = 0;
    int32_t currentKey = 0;
    // Indexed by button - 1.
    bool buttonHeld[IO_MOUSE_BUTTON_COUNT] = {};
    bool buttonPressed[IO_MOUSE_BUTTON_COUNT] = {};
    bool buttonReleased[IO_MOUSE_BUTTON_COUNT] = {};
    int32_t mouseButton = 0;
    int32_t mouseLastButton = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool wheelUp = false;
    bool wheelDown = false;
    std::string keyboardString; // UTF-8
    uint32_t lastChar = 0;
    TouchPointer touch[IO_TOUCH_POINTER_COUNT];
    std::vector<TouchSlotEvent> touchEvents;
};

extern IOState g_IOState;

// Clears the whole input state.
void IO_Init();
// Marks the key held and, unless repeated, pressed.
void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat);
void IO_OnKeyUp(int32_t key, int32_t modifiers);
// Button 1 to 5 at a client position.
void IO_OnMouseButtonDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseButtonUp(int32_t button, int32_t x, int32_t y);
void IO_OnMouseWheelUp(int32_t x, int32_t y);
void IO_OnMouseWheelDown(int32_t x, int32_t y);
void IO_SetMousePosition(int32_t x, int32_t y);
// Appends the character (a code point) to the keyboard string.
void IO_OnChar(uint32_t character);
void IO_ClearKeys();
// Clears every keyboard and mouse state, keyboard_string and the last key and character.
void IO_Clear();
// Clears the button state of a pointer device (0 the mouse).
void IO_ClearMouseDevice(int32_t device);
void IO_AddTouchEvent(int32_t index, int32_t x, int32_t y, bool down);
