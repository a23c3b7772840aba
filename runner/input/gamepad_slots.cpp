// The gamepad records.
#include "runner/input/gamepad_slots.h"

#include <vector>

namespace {

struct GamepadSlot {
    bool connected = false;
};

std::vector<GamepadSlot> g_slots;

} // namespace

void Gamepad_CreateSlots() {
    g_slots.assign(GAMEPAD_SLOT_COUNT, GamepadSlot());
}

int32_t Gamepad_SlotCount() {
    return static_cast<int32_t>(g_slots.size());
}

void Joystick_Detect() {}

void XInput_UpdateDevices() {}

void DirectInput_EnumerateDevices() {}
