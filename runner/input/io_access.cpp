// Range-checked reads and writes of the frame-level input state.
#include "runner/input/io_state.h"

#include "runner/core/text/utf8.h"

namespace {

// Guards access to g_IOState by checking an index before an array is touched. A key, button or
// device out of range reads as false or 0, or as itself in the key map, and a write with one is
// dropped. Reads come from the frame level. Setters for the last key, last character and typed
// text also write the message level, because the next IO_CopyMessageState would otherwise bring
// the old values back.
bool ValidKey(int32_t key) {
    return key >= 0 && key < IO_KEY_COUNT;
}

bool ValidButton(int32_t button, int32_t device) {
    return button >= 1 && button <= IO_MOUSE_BUTTON_COUNT && device >= 0 &&
           device < IO_DEVICE_COUNT;
}

bool ValidDevice(int32_t device) {
    return device >= 0 && device < IO_DEVICE_COUNT;
}

// Four bytes per code point and the terminator.
char g_keyboardText[IO_KEYBOARD_STRING_SIZE * 4 + 1];

} // namespace

bool IO_KeyDown(int32_t key) {
    return ValidKey(key) && g_IOState.keyHeld[key];
}

bool IO_KeyPressed(int32_t key) {
    return ValidKey(key) && g_IOState.keyPressed[key];
}

bool IO_KeyReleased(int32_t key) {
    return ValidKey(key) && g_IOState.keyReleased[key];
}

int32_t IO_MapKey(int32_t key) {
    return ValidKey(key) ? g_IOState.keyMap[key] : key;
}

void IO_SetKeyMap(int32_t key, int32_t value) {
    if (ValidKey(key)) g_IOState.keyMap[key] = value;
}

int32_t IO_GetCurrentKey() {
    return g_IOState.currentKey;
}

void IO_SetCurrentKey(int32_t key) {
    // The unsigned cast refuses negative keys in the same test: -1 becomes 4294967295, which is
    // above 255.
    if (static_cast<uint32_t>(key) > 255) return;
    // Only the frame level is set, so the value lasts until the next message copy.
    g_IOState.currentKey = key;
}

int32_t IO_GetLastKey() {
    return g_IOState.lastKey;
}

void IO_SetLastKey(int32_t key) {
    g_IOState.lastKey = key;
    g_IOState.message.lastKey = key;
    // The frame level's current key stays as it is until the next copy brings this 0 over.
    g_IOState.message.currentKey = 0;
}

uint32_t IO_GetLastChar() {
    return static_cast<uint32_t>(g_IOState.lastChar);
}

void IO_SetLastChar(uint8_t character) {
    g_IOState.lastChar = character;
    g_IOState.message.lastChar = character;
}

const char* IO_GetKeyboardString() {
    char* cursor = g_keyboardText;
    // Stops at the zero code point or at the array's end; the cursor then stands where the
    // terminator goes.
    for (int32_t i = 0; i < IO_KEYBOARD_STRING_SIZE && g_IOState.keyboardString[i] != 0; ++i)
        UTF8_PutChar(&cursor, g_IOState.keyboardString[i]);
    *cursor = '\0';
    return g_keyboardText;
}

void IO_SetKeyboardString(const char* text) {
    InputState& s = g_IOState;
    int32_t length = 0;
    if (text) {
        const char* cursor = text;
        while (*cursor && length < IO_KEYBOARD_STRING_LIMIT)
            s.keyboardString[length++] = UTF8_GetChar(&cursor);
    }
    // At the limit length is 1024, the last index of the 1025 entries, so the terminator still
    // fits.
    s.keyboardString[length] = 0;
    // IO_OnChar appends at this length, so it must match the new text.
    s.keyboardStringLength = length;
    // Runs up to and including length so that the terminator is copied too.
    for (int32_t i = 0; i <= length; ++i)
        s.message.keyboardString[i] = s.keyboardString[i];
}

bool IO_MouseButtonDown(int32_t button, int32_t device) {
    return ValidButton(button, device) && g_IOState.buttonHeld[device][button - 1];
}

bool IO_MouseButtonPressed(int32_t button, int32_t device) {
    return ValidButton(button, device) && g_IOState.buttonPressed[device][button - 1];
}

bool IO_MouseButtonReleased(int32_t button, int32_t device) {
    return ValidButton(button, device) && g_IOState.buttonReleased[device][button - 1];
}

int32_t IO_GetMouseButton(int32_t device) {
    return ValidDevice(device) ? g_IOState.currentButton[device] : 0;
}

void IO_SetMouseButton(int32_t button, int32_t device) {
    // Button 0 is refused, so this cannot reset the entry. For device 0 the value lasts until the
    // next message copy, which does not write the other devices' entries.
    if (ValidButton(button, device)) g_IOState.currentButton[device] = button;
}

int32_t IO_GetMouseLastButton(int32_t device) {
    return ValidDevice(device) ? g_IOState.lastButton[device] : 0;
}

void IO_SetMouseLastButton(int32_t button, int32_t device) {
    if (ValidButton(button, device)) g_IOState.lastButton[device] = button;
}

bool IO_MouseWheelUp(int32_t device) {
    return ValidDevice(device) && g_IOState.wheelUp[device];
}

bool IO_MouseWheelDown(int32_t device) {
    return ValidDevice(device) && g_IOState.wheelDown[device];
}

int32_t Input_GetDeviceMouseX(int32_t device) {
    return ValidDevice(device) ? g_IOState.deviceX[device] : 0;
}

int32_t Input_GetDeviceMouseY(int32_t device) {
    return ValidDevice(device) ? g_IOState.deviceY[device] : 0;
}
