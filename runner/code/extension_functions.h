// The functions of native extensions as scripts see them.
#pragma once

#include <cstdint>

// The id of the first extension function with that script-visible name, or -1. No extension
// package is read yet, so no name is found.
int32_t Extension_FindFunctionIndex(const char* name);

// Runs each extension file's initialisation function when the game starts; false after an
// error report. With no package read there is nothing to run.
bool Extension_Initialize();
// Runs each file's finalisation function when the game ends; false after an error report.
bool Extension_Finalize();
