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

// The key held now; a key of 256 or more keeps the old one.
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
// The last key pressed; setting it clears the current key.
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// The last character typed (a code point); set from one byte.
uint32_t IO_GetLastChar();
void IO_SetLastChar(uint8_t character);
// The typed text as UTF-8; setting keeps at most IO_KEYBOARD_STRING_LIMIT code points (null: empty).
constexpr int32_t IO_KEYBOARD_STRING_LIMIT = 1024;
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
// The current and the last mouse button of a pointer device (0 the mouse).
int32_t IO_GetMouseButton(int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
// The mouse position of a pointer device in room coordinates.
double Input_GetDeviceMouseRoomX(int32_t device);
double Input_GetDeviceMouseRoomY(int32_t device);
