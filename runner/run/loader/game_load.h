// Loading the game data file. Start-up calls, once per pass of the restart loop:
// RunnerLoadGame, Wad_LoadHeaderChunks (before the window), LoadGameData, PrepareGame; and
// Code_FreeLinkRecord at shut-down. A malformed file or an unbound name ends the process with
// exit code 1 after its error report.
#pragma once

#include <cstdint>

// Finds and reads the game file whole (and options.ini and the debug file beside it); true
// when an image is loaded. Without one the process ends with exit code 1.
bool RunnerLoadGame();
// The header pass over the image, which becomes the loader's.
void Wad_LoadHeaderChunks(uint8_t* image, uint32_t size);
// The chunk pass over the loaded image; false when a chunk has an unknown tag.
bool LoadGameData();
bool WadFile_ProcessChunks(uint8_t* image, uint32_t size);
// Prepares the loaded modules for the first room; false (after its message) when one fails.
bool PrepareGame();
// Frees the image, the link record and the debug information.
void Code_FreeLinkRecord();
