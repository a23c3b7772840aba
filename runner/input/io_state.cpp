// The message-level handlers that the window procedure and the thread-message handler call as
// key, character, mouse and pointer messages arrive.
#include "runner/input/io_state.h"

#include "runner/debug/debug_overlay_input.h"

// Gathers window messages into g_IOState.message between frames, so that the frame's readers do
// not see keys and buttons change midway. Held flags follow the latest message, while pressed and
// released flags stay set until IO_CopyMessageState takes them, so a quick tap is not lost. Two
// things bypass that copy: the text length, which both levels share, and the device positions,
// which IO_OnPointerDevice writes straight to the frame level.
InputState g_IOState;
TouchSlot g_PointerSlots[IO_POINTER_SLOT_COUNT];

namespace {

constexpr uint32_t kBackspace = 8;
// When the text holds this many code points, the next character restarts it.
constexpr int32_t kKeyboardStringRestart = 1023;

bool ValidButton(int32_t button) {
    return button >= 1 && button <= IO_MOUSE_BUTTON_COUNT;
}

bool InUse(const TouchSlot& slot) {
    return (slot.state & POINTER_STATE_IN_USE) != 0;
}

} // namespace

void IO_OnKeyDown(int32_t key, int32_t, bool repeat) {
    const int32_t k = IO_MapKey(key);
    // Checked after mapping, because IO_SetKeyMap accepts any target: a key mapped to 300 is
    // ignored.
    if (k < 0 || k >= IO_KEY_COUNT) return;
    InputMessageState& m = g_IOState.message;
    m.previousKey = m.currentKey;
    m.currentKey = k;
    m.lastKey = k;
    // Neither a repeat nor a second down message for a held key counts as a new press.
    if (!m.keyHeld[k] && !repeat) m.keyPressed[k] = 1;
    m.keyHeld[k] = 1;
}

void IO_OnKeyUp(int32_t key) {
    const int32_t k = IO_MapKey(key);
    if (k < 0 || k >= IO_KEY_COUNT) return;
    InputMessageState& m = g_IOState.message;
    // If 65 and then 66 go down without repeating and 66 comes up, the current key returns to 65
    // while that is held, and otherwise becomes 0.
    if (k == m.currentKey) {
        const int32_t previous = m.previousKey;
        const bool previousHeld = previous >= 0 && previous < IO_KEY_COUNT && m.keyHeld[previous];
        m.currentKey = previousHeld && previous != k ? previous : 0;
    }
    m.keyHeld[k] = 0;
    m.keyReleased[k] = 1;
}

// The text restarted on overflow keeps its last code point.
void IO_OnChar(uint32_t character) {
    DebugOverlay_AddInputChar(character);
    InputMessageState& m = g_IOState.message;
    int32_t& length = g_IOState.keyboardStringLength;
    m.lastChar = static_cast<int32_t>(character);
    // At 1023 code points, entry 1022 moves to the front and the new character follows it, leaving
    // two. This keeps the terminator inside the array, also after IO_SetKeyboardString has stored
    // 1024.
    if (length >= kKeyboardStringRestart) {
        m.keyboardString[0] = m.keyboardString[length - 1];
        length = 1;
    }
    // Other characters below 32 change lastChar but not the text.
    if (character == kBackspace) {
        if (length > 0) --length;
    } else if (character >= 32) {
        m.keyboardString[length++] = character;
    }
    m.keyboardString[length] = 0;
}

void IO_OnMouseButtonDown(int32_t button, int32_t x, int32_t y) {
    if (!ValidButton(button)) return;
    InputMessageState& m = g_IOState.message;
    m.lastButton = m.currentButton = button;
    if (!m.buttonHeld[button - 1]) m.buttonPressed[button - 1] = 1;
    m.buttonHeld[button - 1] = 1;
    if (button != 1) return;
    // Takes the first free slot of the ten. If all are in use, only the button flags set above
    // record the press.
    for (int32_t i = 0; i < IO_DEVICE_COUNT; ++i) {
        TouchSlot& slot = g_PointerSlots[i];
        if (InUse(slot)) continue;
        slot = {POINTER_STATE_DOWN, x, y, 0};
        m.deviceMask[i] = 1;
        return;
    }
}

void IO_OnMouseButtonUp(int32_t button, int32_t x, int32_t y) {
    if (!ValidButton(button)) return;
    InputMessageState& m = g_IOState.message;
    m.currentButton = 0;
    m.buttonHeld[button - 1] = 0;
    // The pressed flag stays: a click between two frames is seen as pressed and released.
    m.buttonReleased[button - 1] = 1;
    if (button != 1) return;
    for (int32_t i = 0; i < IO_DEVICE_COUNT; ++i) {
        TouchSlot& slot = g_PointerSlots[i];
        // A freed slot keeps id 0, so the in-use test is needed to pass over it.
        if (!InUse(slot) || slot.id != 0) continue;
        slot = {0, x, y, 0};
        m.deviceMask[i] = 0;
        return;
    }
}

void IO_OnMouseWheelUp(bool& handled) {
    g_IOState.message.wheelUp = 1;
    handled = true;
}

void IO_OnMouseWheelDown(bool& handled) {
    g_IOState.message.wheelDown = 1;
    handled = true;
}

void IO_OnMouseMove(int32_t x, int32_t y) {
    g_IOState.message.mouseX = x;
    g_IOState.message.mouseY = y;
}

void IO_OnPointerDevice(int32_t slot, int32_t x, int32_t y, bool down) {
    if (slot < 0 || slot >= IO_DEVICE_COUNT) return;
    g_IOState.deviceX[slot] = x;
    g_IOState.deviceY[slot] = y;
    // Only the mask is set here; MouseAsPointer turns its change into a press or release at the
    // next copy.
    g_IOState.message.deviceMask[slot] = down ? 1 : 0;
}

void IO_CopyPointerSlots() {
    for (int32_t i = 0; i < IO_POINTER_SLOT_COUNT; ++i)
        g_IOState.pointerCopy[i] = g_PointerSlots[i];
}
