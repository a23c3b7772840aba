// The displays as SDL reports them, for the SDL backend.
#pragma once

#include <cstdint>

struct OsDisplay;

// False for SDL's offscreen and dummy drivers: the display they report stands for no screen.
bool OsSdl_HasScreen();
int32_t OsSdl_DisplayCount();
bool OsSdl_GetDisplay(int32_t index, OsDisplay& out);
