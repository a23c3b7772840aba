// Clearing the input state: on room changes and errors, on activation changes, and for the
// keyboard_clear, mouse_clear and io_clear built-ins.
#include "runner/input/io_state.h"

#include <cstring>
#include <initializer_list>

namespace {

// Zeroes input at the message level as well as the frame level, since the next message copy would
// otherwise bring a cleared key or button back. The message level holds button flags for device 0
// alone, but a deviceMask entry for each device. Positions, the key map and the pointer slots are
// left alone.
void ClearKeyboardString() {
    g_IOState.keyboardString[0] = 0;
    g_IOState.message.keyboardString[0] = 0;
    g_IOState.keyboardStringLength = 0;
}

void ClearDeviceButtons(int32_t device) {
    InputState& s = g_IOState;
    s.lastButton[device] = 0;
    s.currentButton[device] = 0;
    std::memset(s.buttonHeld[device], 0, IO_MOUSE_BUTTON_COUNT);
    std::memset(s.buttonPressed[device], 0, IO_MOUSE_BUTTON_COUNT);
    std::memset(s.buttonReleased[device], 0, IO_MOUSE_BUTTON_COUNT);
    s.wheelUp[device] = s.wheelDown[device] = 0;
    // Without this MouseAsPointer would set button 1 held again. previousDeviceMask stays, so a
    // button 1 that was down at the last copy is reported as released at the next.
    s.message.deviceMask[device] = 0;
}

void ClearMessageButtons() {
    InputMessageState& m = g_IOState.message;
    m.lastButton = m.currentButton = 0;
    std::memset(m.buttonHeld, 0, sizeof m.buttonHeld);
    std::memset(m.buttonPressed, 0, sizeof m.buttonPressed);
    std::memset(m.buttonReleased, 0, sizeof m.buttonReleased);
    m.wheelUp = m.wheelDown = 0;
}

} // namespace

void IO_ClearKeys() {
    InputState& s = g_IOState;
    InputMessageState& m = s.message;
    s.lastKey = s.currentKey = s.lastChar = 0;
    // previousKey can stay, as IO_OnKeyUp returns to it only while it is held.
    m.lastKey = m.currentKey = m.lastChar = 0;
    s.anyKeyPressed = s.anyKeyReleased = s.anyKeyHeld = 0;
    // The list holds plain pointers, so the size comes from IO_KEY_COUNT and not from sizeof.
    for (uint8_t* keys :
         {s.keyHeld, s.keyPressed, s.keyReleased, m.keyHeld, m.keyPressed, m.keyReleased})
        std::memset(keys, 0, IO_KEY_COUNT);
}

void IO_Clear() {
    ClearKeyboardString();
    IO_ClearKeys();
    // Only device 0 is cleared here; the buttons of devices 1 to 9 are not.
    ClearDeviceButtons(0);
    ClearMessageButtons();
}

void IO_ClearKey(int32_t key) {
    if (key < 0 || key >= IO_KEY_COUNT) return;
    InputState& s = g_IOState;
    // A key that is still down becomes held again with its next repeat message, but not pressed,
    // because IO_OnKeyDown ignores repeats for that flag.
    s.keyHeld[key] = s.keyPressed[key] = s.keyReleased[key] = 0;
    s.message.keyHeld[key] = s.message.keyPressed[key] = s.message.keyReleased[key] = 0;
}

void IO_ClearMouseDevice(int32_t device) {
    if (device < 0 || device >= IO_DEVICE_COUNT) return;
    ClearDeviceButtons(device);
    if (device == 0) ClearMessageButtons();
}

void IO_ClearMouseButton(int32_t button, int32_t device) {
    if (button < 1 || button > IO_MOUSE_BUTTON_COUNT || device < 0 || device >= IO_DEVICE_COUNT)
        return;
    InputState& s = g_IOState;
    const int32_t b = button - 1;
    s.buttonHeld[device][b] = s.buttonPressed[device][b] = s.buttonReleased[device][b] = 0;
    if (device == 0) {
        InputMessageState& m = s.message;
        m.buttonHeld[b] = m.buttonPressed[b] = m.buttonReleased[b] = 0;
    }
    // Button 1 is also driven by the device mask, so its mask entry has to go with the flags.
    if (button == 1) s.message.deviceMask[device] = 0;
}
