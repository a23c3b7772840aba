// Small platform answers: the environment, and the stub of routines with no platform support.
#pragma once

// The variable's value as a new string from the memory manager, or null when it is not set.
char* Platform_GetEnv(const char* name);
// Always false.
bool Platform_ReturnFalse();
