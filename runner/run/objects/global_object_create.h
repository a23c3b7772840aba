// The global object, made while the data file loads.
#pragma once

#include <cstdint>

// Makes the global object when there is none: slotCount variables in its map, the root object
// prototype, and the global object container as its member "@@ObjectContainer@@"; it is the
// global scope too.
void Wad_CreateGlobalObject(int32_t slotCount);
