// Slots of the sprite table, for the readers that fill it.
#pragma once

#include <cstdint>

class CSprite;

// Puts a sprite (or none) and a copy of its name (or none) into the slot, growing the table to
// it; an earlier sprite and name of the slot are freed.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name);
