// Gamepad records and the device scans that a device change asks for.
#pragma once

#include <cstdint>

constexpr int32_t GAMEPAD_SLOT_COUNT = 8;

// Creates the gamepad records, none connected; done when the window is made.
void Gamepad_CreateSlots();
int32_t Gamepad_SlotCount();
// Device scans. There is no gamepad layer yet, so none finds a device.
void Joystick_Detect();
void XInput_UpdateDevices();
void DirectInput_EnumerateDevices();
