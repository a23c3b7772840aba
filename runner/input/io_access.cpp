// Reads and writes of the input state by the built-in variables: keys, characters, the typed
// text, mouse buttons and the mouse position in the room.
#include "runner/input/io_state.h"

#include "runner/lib/utf8.h"

int32_t IO_GetCurrentKey() {
    return g_IOState.currentKey;
}

void IO_SetCurrentKey(int32_t key) {
    if (key >= IO_KEY_COUNT) return;
    g_IOState.currentKey = key;
}

int32_t IO_GetLastKey() {
    return g_IOState.lastKey;
}

void IO_SetLastKey(int32_t key) {
    g_IOState.lastKey = key;
    g_IOState.currentKey = 0;
}

uint32_t IO_GetLastChar() {
    return g_IOState.lastChar;
}

void IO_SetLastChar(uint8_t character) {
    g_IOState.lastChar = character;
}

const char* IO_GetKeyboardString() {
    return g_IOState.keyboardString.c_str();
}

void IO_SetKeyboardString(const char* text) {
    g_IOState.keyboardString.clear();
    if (!text) return;
    const char* end = UTF8_Skip(text, IO_KEYBOARD_STRING_LIMIT);
    g_IOState.keyboardString.assign(text, static_cast<size_t>(end - text));
}

// Only the mouse (device 0) has button state here.
int32_t IO_GetMouseButton(int32_t device) {
    return device == 0 ? g_IOState.mouseButton : 0;
}

int32_t IO_GetMouseLastButton(int32_t device) {
    return device == 0 ? g_IOState.mouseLastButton : 0;
}

void IO_SetMouseButton(int32_t button, int32_t device) {
    if (device == 0) g_IOState.mouseButton = button;
}

void IO_SetMouseLastButton(int32_t button, int32_t device) {
    if (device == 0) g_IOState.mouseLastButton = button;
}
