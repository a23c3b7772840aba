// What world objects drop: every unit its own stack of one, spawned at the object's position
// with a random momentum, and counts drawn from the game's own random source.
#pragma once

#include <cstdint>

#include "game/link/game_value.h"

class VVObjectBase;

// Spawns count stacks of one unit of the item, one after another.
void WorldObject_DropUnits(VVObjectBase* self, const CValue& item, int32_t count = 1);

// round(scr_random_range(low, high)), a half going to the even neighbour.
int32_t WorldObject_RoundedRandom(VVObjectBase* self, double low, double high);
