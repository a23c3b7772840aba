// The passages between worlds (the cave hole, the ladder): what taking one does to the player.
#pragma once

#include <cstdint>

class VVObjectBase;

enum PassageWay {
    // The passage was not taken: the world behind it is damaged, the boat the player sits in
    // has no room in the inventory, or the game could not be saved.
    PASSAGE_CLOSED,
    // Taken into a world the player has not visited before.
    PASSAGE_NEW,
    // Taken into a world the player has visited before.
    PASSAGE_VISITED,
};

// Checks the world behind the passage, saves the game, takes the player out of the boat (into
// the inventory), puts it one tile below the passage and asks for the room; the game and the
// player stay as they are when it is closed.
PassageWay Passage_Take(VVObjectBase* self, int32_t room, int32_t world);
