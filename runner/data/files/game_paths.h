// The game's folders: the folder of the game data file (the bundle) and the per-user save area.
#pragma once

// Sets the game data file's path (-game, or data.win beside the executable).
void Runner_SetGameFile(const char* path);
// The game data file's path ("" when none is known).
const char* Runner_GetGameFile();
// Sets the game's name from the header; the save area follows it.
void Runner_SetGameName(const char* name);
const char* Runner_GetGameName();
// The game file's folder as an absolute path ending in '/'.
const char* Runner_GetGameFolder();
// "$XDG_DATA_HOME/<game name>/" (default "~/.local/share/<game name>/"); empty when the game
// has no usable name or no data folder can be found.
const char* SaveArea_GetPath();
// The running executable's path ("" when it cannot be read).
const char* Runner_GetExePath();
