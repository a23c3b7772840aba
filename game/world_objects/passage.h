// The passages between worlds (the cave hole, the ladder): what taking one does to the player.
#pragma once

#include <cstdint>

class VVObjectBase;

// Called in the frame the passage is taken, with whether the player had visited the world
// before.
using Passage_Taken = void (*)(VVObjectBase* self, bool visited);

// Takes the passage over the next frames: checks the world behind it, saves the game, takes the
// player out of the boat (into the inventory), puts it one tile below the passage and asks for
// the room, then calls `taken`. The game and the player stay as they are when it is closed (the
// world behind is damaged, the boat the player sits in has no room in the inventory, or the game
// could not be saved). False (nothing started) while another road into a world is under way.
bool Passage_Take(VVObjectBase* self, int32_t room, int32_t world, Passage_Taken taken);
