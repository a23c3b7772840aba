// The saved-game fuzz target's game: a writer-built data file loaded through the loader and
// started, with global and instance variables, cameras and virtual keys set, and rooms left
// live behind the current one. Saved games are taken from it and applied to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Builds, loads and starts the game, then visits its rooms: rm_kept (persistent) stays live
// and rm_first is current. False when the game does not start.
bool SavedGameWorld_Start();
// Frees the game, as the runner's shut-down does.
void SavedGameWorld_End();
// The game's snapshot, as game_save_buffer writes it.
std::vector<uint8_t> SavedGameWorld_Save();
// Queues the bytes as a saved game (game_load_buffer) and applies them at the frame start;
// whether they were applied.
bool SavedGameWorld_Apply(const uint8_t* bytes, size_t size);
// Changes the running game in ways a snapshot carries: a room change (0, 1 or 2), captions,
// cameras, a struct-free global and an instance's position.
void SavedGameWorld_Vary(int32_t room, int32_t seed);
