// The game's scripts: the table built from the script chunk, by index and by name.
#pragma once

#include <cstdint>

// Index of the last script named exactly so, -1 when none. The table stays empty until the
// script chunk is read.
int32_t Script_Find(const char* name);
// True for a script id (100000 + index, or the bare index) naming a script of the table.
bool Script_Exists(int32_t id);
