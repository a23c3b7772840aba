// The interaction group of built-ins: keyboard and mouse, virtual keys, input playback,
// dialogs and high scores.
#pragma once

#include <cstdint>

// Registers the group (the "Interaction.." step of the built-in registration).
void InitInteractionFunctions();
// The keyboard_check rule as a bool, for compiled scripts that call it directly.
bool IO_KeyCheck(int32_t key);
// The mouse_check_button rules on one pointer device: button 0 none, -1 any, 1 to 5 that one.
bool IO_CheckMouseButton(int32_t button, int32_t device);
bool IO_CheckMouseButtonPressed(int32_t button, int32_t device);
bool IO_CheckMouseButtonReleased(int32_t button, int32_t device);
