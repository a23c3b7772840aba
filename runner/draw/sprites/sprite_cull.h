// The sprite-culling switch: 1 while culling against the view is off.
#pragma once

#include <cstdint>

extern uint8_t g_SpriteCullingOff;
