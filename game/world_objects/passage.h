// The passages between worlds (the cave hole, the ladder): what taking one does to the player.
#pragma once

#include <cstdint>

class VVObjectBase;

// Saves the game, puts the player one tile below the passage and asks for the room; true when
// the player has visited the world before.
bool Passage_Take(VVObjectBase* self, int32_t room, int32_t world);
