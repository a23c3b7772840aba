// The long round's watch (probe_game_played.cpp), on which its scenarios build.
#pragma once

#include <cstdint>

class VVObjectBase;

struct CLongWatch {
    int32_t frame;      // steps seen so far
    bool ready;         // the world of the room is made or loaded
    int32_t readyCount; // worlds made ready so far
};

// Prints the room entered.
void GameLong_RoomStart(VVObjectBase* self, int32_t room);
// Prints the long round's facts for this step and says where the round stands.
CLongWatch GameLong_Watch(VVObjectBase* self);
