// The gamepad records.
#include "runner/input/gamepad_slots.h"

namespace {

int32_t g_slotCount = 0;

} // namespace

void Gamepad_CreateSlots() {
    g_slotCount = GAMEPAD_SLOT_COUNT;
}

int32_t Gamepad_SlotCount() {
    return g_slotCount;
}

void Joystick_Detect() {}

void XInput_UpdateDevices() {}

void DirectInput_EnumerateDevices() {}
