// The sound rule of world objects: priority 0, no loop, the effect volume, offset 0 and a pitch
// drawn from the game's own random source.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// Plays the sound once with a pitch between low and high; the sound instance is returned.
CValue WorldObject_PlaySound(VVObjectBase* self, const CValue& sound, double low = 0.9,
                             double high = 1.1, bool loop = false);
