// Mapping of file names from scripts into the game folder (reading) and the save area
// (writing, and reading what the game wrote).
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the readable path of the name into the destination; an empty destination means the
// name is not allowed. Answers -1 for a missing or empty name, else 0.
int32_t LoadSave_MapBundlePath(char* destination, size_t capacity, const char* name);
// Writes the writable path of the name in the save area into the destination; an empty
// destination means the name is not allowed (and a console line says so). Answers -1 for a
// missing or empty name, else 0.
int32_t LoadSave_MapSavePath(char* destination, size_t capacity, const char* name);
// Whether the game turned the file sandbox off (its options), asked on every mapping; set at
// start-up.
void LoadSave_SetSandboxOffQuery(bool (*sandboxOff)());
