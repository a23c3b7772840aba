// The input state: the message level that the window's messages write, the frame level that
// IO_UpdateFrame fixes once per frame from it, and the pointer slots of the touch messages.
#pragma once

#include <cstdint>

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_MOUSE_BUTTON_COUNT = 5; // buttons 1 to 5, stored at button - 1
constexpr int32_t IO_DEVICE_COUNT = 10;      // pointer devices: the mouse and touch pointers
constexpr int32_t IO_POINTER_SLOT_COUNT = 128;
// Code points of keyboard_string with its terminator, and the most it keeps.
constexpr int32_t IO_KEYBOARD_STRING_SIZE = 1025;
constexpr int32_t IO_KEYBOARD_STRING_LIMIT = 1024;

// Modifier bits handed with key-down messages (not used by the state).
constexpr int32_t IO_MODIFIER_SHIFT = 0x1;
constexpr int32_t IO_MODIFIER_ALT = 0x2;
constexpr int32_t IO_MODIFIER_CONTROL = 0x4;

// Pointer slot states: bit 31 while in use.
constexpr int32_t POINTER_STATE_DOWN = static_cast<int32_t>(0x80000003u);
constexpr int32_t POINTER_STATE_MOVED = static_cast<int32_t>(0x80000002u);
constexpr int32_t POINTER_STATE_IN_USE = static_cast<int32_t>(0x80000000u);

// One pointer slot: state, client position, pointer id (0 for the mouse, -1 after going up).
struct TouchSlot {
    int32_t state = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = -1;
};

// Written by the message handlers, copied into the frame level once per frame.
struct InputMessageState {
    uint8_t keyHeld[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    int32_t lastKey = 0;
    int32_t currentKey = 0;
    int32_t previousKey = 0;
    int32_t lastChar = 0;
    uint32_t keyboardString[IO_KEYBOARD_STRING_SIZE] = {};
    // Device 0 only.
    int32_t lastButton = 0;
    int32_t currentButton = 0;
    uint8_t buttonHeld[IO_MOUSE_BUTTON_COUNT] = {};
    uint8_t buttonPressed[IO_MOUSE_BUTTON_COUNT] = {};
    uint8_t buttonReleased[IO_MOUSE_BUTTON_COUNT] = {};
    uint8_t wheelUp = 0;
    uint8_t wheelDown = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t deviceMask[IO_DEVICE_COUNT] = {};
    int32_t previousDeviceMask[IO_DEVICE_COUNT] = {};
    bool firstCopy = true;
};

// The frame level, read by everything but the message handlers.
struct InputState {
    uint8_t keyHeld[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    int32_t keyMap[IO_KEY_COUNT] = {};
    int32_t lastKey = 0;
    int32_t currentKey = 0;
    int32_t lastChar = 0;
    uint32_t keyboardString[IO_KEYBOARD_STRING_SIZE] = {};
    int32_t keyboardStringLength = 0; // shared with the message level
    int32_t lastButton[IO_DEVICE_COUNT] = {};
    int32_t currentButton[IO_DEVICE_COUNT] = {};
    uint8_t buttonHeld[IO_DEVICE_COUNT][IO_MOUSE_BUTTON_COUNT] = {};
    uint8_t buttonPressed[IO_DEVICE_COUNT][IO_MOUSE_BUTTON_COUNT] = {};
    uint8_t buttonReleased[IO_DEVICE_COUNT][IO_MOUSE_BUTTON_COUNT] = {};
    uint8_t wheelUp[IO_DEVICE_COUNT] = {};
    uint8_t wheelDown[IO_DEVICE_COUNT] = {};
    int32_t deviceX[IO_DEVICE_COUNT] = {};
    int32_t deviceY[IO_DEVICE_COUNT] = {};
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t cursorX = 0; // screen position of the cursor
    int32_t cursorY = 0;
    int32_t mouseDeltaX = 0;
    int32_t mouseDeltaY = 0;
    int32_t previousMouseX = 0;
    int32_t previousMouseY = 0;
    bool mouseLocked = false;
    int32_t lockSkipFrames = 0;
    // Forced "any key" flags of the keyboard pass; written only by input playback.
    uint8_t anyKeyPressed = 0;
    uint8_t anyKeyReleased = 0;
    uint8_t anyKeyHeld = 0;
    TouchSlot pointerCopy[IO_POINTER_SLOT_COUNT];
    InputMessageState message;
};

extern InputState g_IOState;
// The pointer slots the window procedure fills from pointer messages; slots 0 to 9 are the
// pointer devices.
extern TouchSlot g_PointerSlots[IO_POINTER_SLOT_COUNT];

// Message handlers (main thread).
void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat);
void IO_OnKeyUp(int32_t key);
// Hands the character to the debug overlay, then edits keyboard_string.
void IO_OnChar(uint32_t character);
// Button 1 to 5 at a client position; button 1 also takes a pointer slot for the mouse.
void IO_OnMouseButtonDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseButtonUp(int32_t button, int32_t x, int32_t y);
void IO_OnMouseWheelUp(bool& handled);
void IO_OnMouseWheelDown(bool& handled);
// WM_MOUSEMOVE: the message-level mouse position.
void IO_OnMouseMove(int32_t x, int32_t y);
// A pointer slot's device (slots 0 to 9) followed its pointer: position, and down or up.
void IO_OnPointerDevice(int32_t slot, int32_t x, int32_t y, bool down);
// The main loop's copy of the pointer slots, taken before each frame.
void IO_CopyPointerSlots();

// Clearing.
void IO_Clear();
void IO_ClearKeys();
void IO_ClearKey(int32_t key);
void IO_ClearMouseDevice(int32_t device);
void IO_ClearMouseButton(int32_t button, int32_t device);

// Frame-level accessors; out-of-range keys, buttons and devices read as not down.
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
int32_t IO_MapKey(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// The last character typed (a code point); setting takes one byte and writes both levels.
uint32_t IO_GetLastChar();
void IO_SetLastChar(uint8_t character);
// keyboard_string as UTF-8 in a static buffer the caller copies.
const char* IO_GetKeyboardString();
// Keeps at most IO_KEYBOARD_STRING_LIMIT code points; null empties it.
void IO_SetKeyboardString(const char* text);
bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
bool IO_MouseWheelUp(int32_t device);
bool IO_MouseWheelDown(int32_t device);
// A pointer device's last position in window client pixels.
int32_t Input_GetDeviceMouseX(int32_t device);
int32_t Input_GetDeviceMouseY(int32_t device);
// A pointer device's position in room coordinates.
double Input_GetDeviceMouseRoomX(int32_t device);
double Input_GetDeviceMouseRoomY(int32_t device);

// Start-up: clears the state, opens the -record or -playback file, makes the virtual keys.
void IO_Init();
// Shut-down: the gamepads, the record or playback file and the virtual keys.
void IO_Shutdown();
// The loader hands over the options file; nothing is read from it.
void IO_ReadOptions(const char* optionsFile);
