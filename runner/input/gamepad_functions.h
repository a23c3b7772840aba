// The gamepad group of built-ins.
#pragma once

// Registers the gamepad built-ins, then fills the hardware-mapping list.
void InitGamepadFunctions();
