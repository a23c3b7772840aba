// The frame's input steps: IO_UpdateFrame collects the answers of modeless dialogs and fixes the
// frame level from the message level (or from a recording), with the mouse delta and lock.
#include "runner/input/io_frame.h"

#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/gfx/window/window_display.h"
#include "runner/gfx/window/window_mouse.h"
#include "runner/input/input_query.h"
#include "runner/input/io_record_file.h"
#include "runner/input/io_state.h"

#include <cstring>

namespace {

// Turns the messages gathered since the last frame into one input state that holds still for the
// whole frame. IO_UpdateFrame empties the one-frame flags, then either applies a playback record
// or copies the message level, works out the mouse delta and runs the live devices; recording
// comes last so that it sees the finished state. Held flags are copied as they stand, while
// pressed and released flags are handed over once and then emptied in the message level. The mouse
// also acts as a pointer device, through g_PointerSlots and the device masks.
void ClearFrameFlags() {
    InputState& s = g_IOState;
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    std::memset(s.buttonPressed, 0, sizeof s.buttonPressed);
    std::memset(s.buttonReleased, 0, sizeof s.buttonReleased);
    std::memset(s.wheelUp, 0, sizeof s.wheelUp);
    std::memset(s.wheelDown, 0, sizeof s.wheelDown);
}

// The reverse of the usual copy, for device 0 only. It runs before the first copy, so keys,
// buttons and text set in the frame level by then survive it. The message level's mouse position
// and device masks are not replaced.
void FillMessageFromFrame() {
    InputState& s = g_IOState;
    InputMessageState& m = s.message;
    m.lastChar = s.lastChar;
    std::memcpy(m.keyboardString, s.keyboardString, sizeof m.keyboardString);
    m.lastKey = s.lastKey;
    m.currentKey = s.currentKey;
    std::memcpy(m.keyHeld, s.keyHeld, sizeof m.keyHeld);
    std::memcpy(m.keyPressed, s.keyPressed, sizeof m.keyPressed);
    std::memcpy(m.keyReleased, s.keyReleased, sizeof m.keyReleased);
    m.lastButton = s.lastButton[0];
    m.currentButton = s.currentButton[0];
    std::memcpy(m.buttonHeld, s.buttonHeld[0], sizeof m.buttonHeld);
    std::memcpy(m.buttonPressed, s.buttonPressed[0], sizeof m.buttonPressed);
    std::memcpy(m.buttonReleased, s.buttonReleased[0], sizeof m.buttonReleased);
    m.wheelUp = s.wheelUp[0];
    m.wheelDown = s.wheelDown[0];
}

// Left and right shift from the live key state, while shift itself is held.
void DeriveShiftSide(int32_t key) {
    InputState& s = g_IOState;
    InputMessageState& m = s.message;
    const bool down = OsKey_IsDown(key) && m.keyHeld[VK_SHIFT];
    if (down) {
        // s.keyHeld still holds the last frame's value here, so the press is flagged once: 0
        // before and down now sets it, 1 before does not.
        if (!s.keyHeld[key]) m.keyPressed[key] = 1;
        m.keyHeld[key] = 1;
        m.keyReleased[key] = 0;
    } else {
        if (s.keyHeld[key]) m.keyReleased[key] = 1;
        m.keyHeld[key] = 0;
        m.keyPressed[key] = 0;
    }
}

void OrMouseFlags(int32_t device) {
    InputState& s = g_IOState;
    // The message flags belong to the mouse and are added to whichever device stands for it. Held
    // flags are not passed on.
    for (int32_t b = 0; b < IO_MOUSE_BUTTON_COUNT; ++b) {
        s.buttonPressed[device][b] |= s.message.buttonPressed[b];
        s.buttonReleased[device][b] |= s.message.buttonReleased[b];
    }
}

// The mouse as a pointer device: its slot's device takes its position and button flags; the
// device masks then drive button 1 of the touch devices.
void MouseAsPointer() {
    InputState& s = g_IOState;
    InputMessageState& m = s.message;
    // The first device whose button 1 is taken from the device masks.
    int32_t first = 0;
    int32_t slot = -1;
    // Id 0 marks the slot that IO_OnMouseButtonDown takes for button 1, so a match normally means
    // that button is down.
    for (int32_t i = 0; i < IO_DEVICE_COUNT && slot < 0; ++i)
        if ((g_PointerSlots[i].state & POINTER_STATE_IN_USE) && g_PointerSlots[i].id == 0) slot = i;
    if (slot >= 0) {
        g_PointerSlots[slot].x = s.mouseX;
        g_PointerSlots[slot].y = s.mouseY;
        // This state keeps the in-use bit, so the slot still belongs to the mouse.
        g_PointerSlots[slot].state = POINTER_STATE_MOVED;
        s.deviceX[slot] = s.mouseX;
        s.deviceY[slot] = s.mouseY;
        OrMouseFlags(slot);
    } else if (!(g_PointerSlots[0].state & POINTER_STATE_IN_USE)) {
        s.deviceX[0] = s.mouseX;
        s.deviceY[0] = s.mouseY;
        OrMouseFlags(0);
        // Device 0 already has the mouse's own held flags, which the loop below would overwrite
        // from deviceMask[0].
        first = 1;
        // A touch pointer that left slot 0 since the last copy still reports its release.
        if ((m.previousDeviceMask[0] & 1) && !(m.deviceMask[0] & 1)) s.buttonReleased[0][0] = 1;
    }
    // If a touch pointer has slot 0 and the mouse has none, first is still 0 and the mouse's
    // pressed and released flags reach no device.
    for (int32_t d = first; d < IO_DEVICE_COUNT; ++d) {
        const bool down = (m.deviceMask[d] & 1) != 0;
        // Masks of 0 then 1 give a press, 1 then 0 a release, and two equal ones neither.
        const bool changed = down != ((m.previousDeviceMask[d] & 1) != 0);
        s.buttonHeld[d][0] = down ? 1 : 0;
        if (changed && down) s.buttonPressed[d][0] = 1;
        if (changed && !down) s.buttonReleased[d][0] = 1;
    }
    std::memcpy(m.previousDeviceMask, m.deviceMask, sizeof m.deviceMask);
}

void UpdateMouseDelta() {
    InputState& s = g_IOState;
    if (s.mouseLocked) {
        const int32_t cx = Window_GetClientWidth() / 2;
        const int32_t cy = Window_GetClientHeight() / 2;
        // While frames are being skipped the delta is 0 but the cursor is still centred, so the
        // jump to the centre is not taken for movement.
        if (s.lockSkipFrames > 0) {
            --s.lockSkipFrames;
            s.mouseDeltaX = s.mouseDeltaY = 0;
        } else {
            // The cursor is put back to the centre each frame, so its distance from there is the
            // movement. In an 800 by 600 client area the centre is 400, 300, and a mouseX of 412
            // gives a delta of 12.
            s.mouseDeltaX = s.mouseX - cx;
            s.mouseDeltaY = s.mouseY - cy;
        }
        Window_SetMousePosition(cx, cy);
    } else {
        s.mouseDeltaX = s.mouseX - s.previousMouseX;
        s.mouseDeltaY = s.mouseY - s.previousMouseY;
    }
    // Kept up to date while locked too, so the first delta after unlocking is not measured from
    // before the lock.
    s.previousMouseX = s.mouseX;
    s.previousMouseY = s.mouseY;
}

} // namespace

void IO_CopyMessageState() {
    InputState& s = g_IOState;
    InputMessageState& m = s.message;
    if (m.firstCopy) {
        FillMessageFromFrame();
        m.firstCopy = false;
    }
    // Must come before keyHeld is copied, because the change is found against the last frame's
    // held flags.
    DeriveShiftSide(VK_LSHIFT);
    DeriveShiftSide(VK_RSHIFT);

    s.lastChar = m.lastChar;
    std::memcpy(s.keyboardString, m.keyboardString, sizeof s.keyboardString);
    s.lastKey = m.lastKey;
    s.currentKey = m.currentKey;
    std::memcpy(s.keyHeld, m.keyHeld, sizeof s.keyHeld);
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        s.keyPressed[k] |= m.keyPressed[k];
        s.keyReleased[k] |= m.keyReleased[k];
    }
    s.lastButton[0] = m.lastButton;
    s.currentButton[0] = m.currentButton;
    std::memcpy(s.buttonHeld[0], m.buttonHeld, sizeof m.buttonHeld);
    s.wheelUp[0] = m.wheelUp;
    s.wheelDown[0] = m.wheelDown;

    OsCursor_GetPos(s.cursorX, s.cursorY);
    s.mouseX = m.mouseX;
    s.mouseY = m.mouseY;
    // Needs the new mouse position, and must follow the copy of buttonHeld because it may
    // overwrite button 1.
    MouseAsPointer();

    // Emptied only after MouseAsPointer has read the button flags; left set, they would report the
    // same press again next frame.
    std::memset(m.keyPressed, 0, sizeof m.keyPressed);
    std::memset(m.keyReleased, 0, sizeof m.keyReleased);
    std::memset(m.buttonPressed, 0, sizeof m.buttonPressed);
    std::memset(m.buttonReleased, 0, sizeof m.buttonReleased);
    m.wheelUp = m.wheelDown = 0;
}

void IO_UpdateFrame() {
    InputQuery_Poll();
    // Done for playback as well: when no whole record is left, held keys stay held but nothing
    // reads as newly pressed or released.
    ClearFrameFlags();
    if (IO_PlaybackFileOn()) {
        IO_PlaybackFileRead();
        // The record keeps no device positions: the recorded mouse stands for device 0.
        g_IOState.deviceX[0] = g_IOState.mouseX;
        g_IOState.deviceY[0] = g_IOState.mouseY;
    } else {
        IO_CopyMessageState();
        UpdateMouseDelta();
        // Runs after the copy, which would overwrite any held keys set before it.
        IO_UpdateLiveDevices();
    }
    IO_RecordFileWrite();
}

