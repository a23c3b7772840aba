// The sprite-culling switch.
#include "runner/draw/sprites/sprite_cull.h"

uint8_t g_SpriteCullingOff = 0;
