// The object table: the game's objects by index.
#pragma once

#include <cstdint>

// Whether the index names an object of the table.
bool Object_Exists(int32_t index);
// The object's name, or "<undefined>".
const char* Object_GetName(int32_t index);
