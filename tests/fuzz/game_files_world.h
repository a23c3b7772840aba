// The game-files fuzz target's game, shared with its seed writer: the game itself, run from its
// data file in this process on an off-screen window, its frames driven one by one on the frame
// clock, with its save area in a folder of the target's own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class VVObjectBase;

// The game's rooms the target waits for.
constexpr int32_t GAME_ROOM_MAIN_MENU = 1;
constexpr int32_t GAME_ROOM_OVERWORLD = 2;

// Starts the game with its save area under the folder (removed when the process ends) and runs
// it to the main menu; false when it does not get there.
bool GameFiles_Start(const std::string& folder);
// Runs frames until the condition holds, at most count; false when the game ended meanwhile.
bool GameFiles_Frames(int32_t count, const std::function<bool()>& until);
// Restarts the game as game_restart does and runs it to the main menu; false when it does not
// get there.
bool GameFiles_Restart();
// The persistent room-scripts instance, which calls the game's scripts.
VVObjectBase* GameFiles_Self();
// The save area's folder, with its closing slash.
std::string GameFiles_SaveFolder();
// Whether the game is running and in the room.
bool GameFiles_InRoom(int32_t room);
