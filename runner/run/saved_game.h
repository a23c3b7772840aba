// Saved games: the load queued by the room change for the start of the next frame.
#pragma once

#include <string>

// The file name the load command stored with the pending room -300.
extern std::string Game_PendingLoadName;

// Queues the named saved game for loading at the next frame start; false when it cannot.
bool Game_QueueLoad(const char* name);
