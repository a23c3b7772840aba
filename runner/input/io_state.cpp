// Input state updates from the window's messages.
#include "runner/input/io_state.h"

IOState g_IOState;

namespace {

bool ValidKey(int32_t key) {
    return key >= 0 && key < IO_KEY_COUNT;
}

bool ValidButton(int32_t button) {
    return button >= 1 && button <= IO_MOUSE_BUTTON_COUNT;
}

void AppendUtf8(std::string& text, uint32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

void IO_Init() {
    g_IOState = IOState();
}

void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat) {
    if (!ValidKey(key)) return;
    IOState& s = g_IOState;
    s.keyModifiers = modifiers;
    s.keyHeld[key] = true;
    s.currentKey = key;
    if (repeat) return;
    s.keyPressed[key] = true;
    s.lastKey = key;
}

void IO_OnKeyUp(int32_t key, int32_t modifiers) {
    if (!ValidKey(key)) return;
    IOState& s = g_IOState;
    s.keyModifiers = modifiers;
    s.keyHeld[key] = false;
    s.keyReleased[key] = true;
    if (s.currentKey == key) s.currentKey = 0;
}

void IO_OnMouseButtonDown(int32_t button, int32_t x, int32_t y) {
    if (!ValidButton(button)) return;
    IOState& s = g_IOState;
    s.buttonHeld[button - 1] = true;
    s.buttonPressed[button - 1] = true;
    s.mouseButton = button;
    s.mouseLastButton = button;
    s.mouseX = x;
    s.mouseY = y;
}

void IO_OnMouseButtonUp(int32_t button, int32_t x, int32_t y) {
    if (!ValidButton(button)) return;
    IOState& s = g_IOState;
    s.buttonHeld[button - 1] = false;
    s.buttonReleased[button - 1] = true;
    if (s.mouseButton == button) s.mouseButton = 0;
    s.mouseX = x;
    s.mouseY = y;
}

void IO_OnMouseWheelUp(int32_t x, int32_t y) {
    g_IOState.wheelUp = true;
    g_IOState.mouseX = x;
    g_IOState.mouseY = y;
}

void IO_OnMouseWheelDown(int32_t x, int32_t y) {
    g_IOState.wheelDown = true;
    g_IOState.mouseX = x;
    g_IOState.mouseY = y;
}

void IO_SetMousePosition(int32_t x, int32_t y) {
    g_IOState.mouseX = x;
    g_IOState.mouseY = y;
}

void IO_OnChar(uint32_t character) {
    AppendUtf8(g_IOState.keyboardString, character);
    g_IOState.lastChar = character;
}

void IO_ClearKeys() {
    IOState& s = g_IOState;
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key)
        s.keyHeld[key] = s.keyPressed[key] = s.keyReleased[key] = false;
    s.currentKey = 0;
    s.keyModifiers = 0;
}

void IO_Clear() {
    IOState& s = g_IOState;
    IO_ClearKeys();
    IO_ClearMouseDevice(0);
    s.mouseLastButton = 0;
    s.wheelUp = s.wheelDown = false;
    s.keyboardString.clear();
    s.lastKey = 0;
    s.lastChar = 0;
}

void IO_ClearMouseDevice(int32_t device) {
    if (device != 0) return;
    IOState& s = g_IOState;
    for (int32_t i = 0; i < IO_MOUSE_BUTTON_COUNT; ++i)
        s.buttonHeld[i] = s.buttonPressed[i] = s.buttonReleased[i] = false;
    s.mouseButton = 0;
}

void IO_AddTouchEvent(int32_t index, int32_t x, int32_t y, bool down) {
    g_IOState.touchEvents.push_back({index, x, y, down});
}
