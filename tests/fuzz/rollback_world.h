// The rollback fuzz target's game, shared with its seed writer: the saved-game fuzz game with
// the objects of its current room's instances managed, the instances holding shared structs,
// arrays, a reference to themselves and to another instance, a method and an animation curve;
// two players with the default input, and two definitions of input to decode with.
#pragma once

#include <cstdint>
#include <vector>

// Starts the game; false when it does not start.
bool RollbackWorld_Start();
void RollbackWorld_End();

// A whole frame as the listener saves it, and its instance-id table.
struct RollbackFrame {
    std::vector<uint8_t> state;
    std::vector<uint8_t> table;
};
RollbackFrame RollbackWorld_SaveFrame();
// Loads a frame as the listener does (the table may be empty: every instance anew).
void RollbackWorld_LoadFrame(const RollbackFrame& frame);

// Installs definition 0 (the twelve default keys) or 1 (a key, a mouse button, a pad button, a
// trigger, an axis, both pointers and the wheel); the bytes one player's input takes.
int32_t RollbackWorld_DefineInput(int32_t which);
