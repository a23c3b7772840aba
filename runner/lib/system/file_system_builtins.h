// The file-system, file-name, parameter, environment and CSV built-ins.
#pragma once

#include <cstdint>

// The number of command-line tokens kept at start-up, and the token at an index (null outside).
int32_t Parameter_Count();
const char* Parameter_Get(int32_t index);
// Adds their rows to the built-in table (the file group).
void FileSystemBuiltins_AddRows();
