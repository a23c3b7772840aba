// Saved games: saving a snapshot of the running game to a file or a buffer at once, and
// queueing a snapshot that the next frame applies before its input and update.
#pragma once

#include <cstdint>
#include <string>

// The file name the load command stored with the pending room -300.
extern std::string Game_PendingLoadName;

// Writes the snapshot as the named file in the save area; false when it was refused or the
// file could not be written.
bool Game_SaveToFile(const char* name);
// Writes the snapshot at the buffer's position; false when the buffer does not exist or the
// snapshot was refused.
bool Game_SaveToBuffer(int32_t buffer);
// Reads the named saved game (save area first, then the game folder) into a new buffer and
// queues it; false, with a console warning, when nothing was queued.
bool Game_QueueLoad(const char* name);
// Queues an existing buffer; false when it does not exist or a load is already queued.
bool Game_QueueLoadBuffer(int32_t buffer);
// Applies the queued saved game, if any, at the start of a frame. The snapshot is read whole
// and checked first: one of another version, one that ends early or names a room this game
// cannot run, or one that is refused, changes nothing. True when a snapshot was applied.
bool Game_ApplyQueuedLoad();

// Adds the rows of game_save, game_save_buffer, game_load and game_load_buffer.
void SavedGame_AddRows();
