// The gamepad slots: four for XInput-class pads, then eight for the other controllers (none with
// -nodirectinput), the devices that feed them, the per-frame poll and the legacy joystick pass.
#pragma once

#include <cstdint>

class Gamepad;

constexpr int32_t XINPUT_SLOT_COUNT = 4;
constexpr int32_t DINPUT_SLOT_COUNT = 8;

// The slot table.
int32_t Gamepad_SlotCount();
// The pad of a slot, or null outside the table.
Gamepad* Gamepad_Slot(int32_t slot);
// Sets the slot count, keeping the pads of the slots that stay.
void Gamepad_SetSlotCount(int32_t count);

// Puts the pad in the slot (not owned here).
void Gamepad_SetSlot(int32_t slot, Gamepad* pad);
// Slot count 4 plus the other controllers' slots, four new XInput pads, the other controllers'
// pads attached, and the XInput presence check.
void Gamepad_InitSlots(int32_t dinputSlots);
// Makes the eight pad records of the other controllers (window creation).
void Gamepad_CreateSlots();
// Starts the gamepad backend and enumerates the devices (game preparation); the number of
// other controllers set up, or -1.
int32_t XInput_Load();
// Whether the backend started.
bool XInput_IsLoaded();
// "!!!!! %s not found. Gamepad support disabled", once per run.
void XInput_WarnMissing();
// Reads every pad (IO_UpdateFrame while input is live).
void XInput_Poll();
// The device scans a device change asks for.
void Joystick_Detect();
void XInput_UpdateDevices();
void DirectInput_EnumerateDevices();
// The legacy joystick pass forgets its probe and its cached event check.
void Joystick_Reset();
// Posts "gamepad discovered" for every connected slot (game restart).
void Gamepad_SendConnectionEvent();
// Destroys the pads and stops the backend.
void Gamepad_Shutdown();
// Input codes of the gamepad built-ins to selectors of the slot's pad.
int32_t Gamepad_MapButton(int32_t slot, int32_t code);
int32_t Gamepad_MapAxis(int32_t slot, int32_t code);
