// The per-player input buffers and the local input sampled from the devices.
#include "runner/input/gamepad.h"
#include "runner/input/gamepad_slots.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/rollback/rollback_inputs.h"

namespace {

// Samples the devices into one packed bit string for the local player and splits joined frames
// into current and previous inputs per player. Everything lives in g_RollbackInputs, and
// Rollback_SetupInputBuffers must size the buffers before Rollback_CopyFrameInputs can use them.
// Fields are packed in the order of the definitions with no gaps, so a field's position depends on
// the widths of those before it.
void Resize(std::vector<uint8_t>* buffer, size_t size) {
    // A buffer of the right size keeps its contents; any other is replaced by zeros.
    if (buffer->size() != size) buffer->assign(size, 0);
}

// The pad of slot 0 when one is connected.
Gamepad* Pad() {
    Gamepad* pad = Gamepad_Slot(0);
    return pad && pad->connected ? pad : nullptr;
}

// The encoded value of one definition from the devices.
uint32_t Sample(int32_t key) {
    Gamepad* pad = Pad();
    switch (Rollback_KeyClass(key)) {
    case KEY_CLASS_MOUSE:
        return IO_MouseButtonDown(key, 0);
    case KEY_CLASS_PAD_BUTTON:
        // With no connected pad, buttons, triggers and axes all read as 0.
        return pad && pad->IsButtonDown(Gamepad_MapButton(0, key));
    case KEY_CLASS_TRIGGER:
        // Scales the analogue value to a whole number: 0.5 becomes 125 and 1 becomes 250.
        return pad ? uint32_t(pad->GetButtonValue(Gamepad_MapButton(0, key)) * 250.0f) : 0;
    case KEY_CLASS_AXIS:
        // Shifts the axis to start at zero: -1 becomes 0, the centre 250 and 1 becomes 500. An
        // absent pad therefore reads like -1, not like the centre.
        return pad ? uint32_t((pad->GetAxisValue(Gamepad_MapAxis(0, key)) + 1.0f) * 500.0f * 0.5f)
                   : 0;
    case KEY_CLASS_ROOM_POINTER: {
        int32_t x = 0, y = 0;
        if (key == ROLLBACK_KEY_ROOM_X)
            GR_WindowToRoom(Input_GetDeviceMouseX(0), 0, x, y);
        else
            GR_WindowToRoom(0, Input_GetDeviceMouseY(0), x, y);
        // A negative coordinate wraps to a large unsigned value, which the caller's mask cuts to
        // the field width.
        return uint32_t(key == ROLLBACK_KEY_ROOM_X ? x : y);
    }
    case KEY_CLASS_WINDOW_POINTER:
        return uint32_t(key == ROLLBACK_KEY_WINDOW_X ? Input_GetDeviceMouseX(0)
                                                     : Input_GetDeviceMouseY(0));
    case KEY_CLASS_WHEEL:
        return key == ROLLBACK_KEY_WHEEL_UP ? IO_MouseWheelUp(0) : IO_MouseWheelDown(0);
    case KEY_CLASS_KEYBOARD:
        break;
    }
    return IO_KeyDown(key);
}

} // namespace

void Rollback_SetupInputBuffers(int32_t players) {
    RollbackInputState& s = g_RollbackInputs;
    const auto size = size_t(s.inputSize);
    s.players = players;
    Resize(&s.local, size);
    s.current.resize(size_t(players));
    s.previous.resize(size_t(players));
    for (int32_t i = 0; i < players; ++i) {
        Resize(&s.current[size_t(i)], size);
        Resize(&s.previous[size_t(i)], size);
    }
    // The joined buffers hold the players back to back, player i starting at byte size * i.
    Resize(&s.frame, size * size_t(players));
    Resize(&s.lastFrame, size * size_t(players));
}

const std::vector<uint8_t>& Rollback_EncodeLocalInput() {
    RollbackInputState& s = g_RollbackInputs;
    s.local.assign(size_t(s.inputSize), 0);
    int32_t position = 0;
    for (const RollbackInputDef& d : s.definitions) {
        const int32_t width = Rollback_KeyWidth(d.key);
        // The first definition that does not fit ends the packing, and its bits and all later ones
        // stay zero.
        if (position + width > s.inputSize * 8) break;
        // Shifting a 32-bit value by 32 is undefined, so full width gets its own mask. A width of
        // 10 gives 1023.
        const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
        RollbackBits_Write(s.local.data(), position, width, Sample(d.key) & mask);
        position += width;
    }
    return s.local;
}

void Rollback_CopyFrameInputs() {
    RollbackInputState& s = g_RollbackInputs;
    const auto size = size_t(s.inputSize);
    // Buffers that were not set up for this player count leave the inputs as they are.
    if (s.frame.size() < size * size_t(s.players) || s.lastFrame.size() != s.frame.size()) return;
    for (int32_t i = 0; i < s.players; ++i) {
        const size_t at = size * size_t(i);
        // Must be read before lastFrame is overwritten at the end. With size 2, player 1 takes
        // bytes 2 and 3.
        s.previous[size_t(i)].assign(s.lastFrame.begin() + long(at),
                                     s.lastFrame.begin() + long(at + size));
        s.current[size_t(i)].assign(s.frame.begin() + long(at), s.frame.begin() + long(at + size));
    }
    s.lastFrame = s.frame;
}

void Rollback_ClearInputBuffers() {
    RollbackInputState& s = g_RollbackInputs;
    // Definitions and the joined buffers survive this, unlike in Rollback_ResetInputs, which puts
    // the whole state back to its defaults.
    s.mock.clear();
    s.current.clear();
    s.previous.clear();
    s.players = 0;
}

void Rollback_ResetInputs() {
    g_RollbackInputs = RollbackInputState{};
}
