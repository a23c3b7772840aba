// The functions of native extensions as scripts see them.
#pragma once

#include <cstdint>

// The id of the first extension function with that script-visible name, or -1. No extension
// package is read yet, so no name is found.
int32_t Extension_FindFunctionIndex(const char* name);
