// Plain file operations on UTF-8 paths (no mapping).
#pragma once

#include <cstdio>

// Opens the path with a C mode; null on failure. A folder does not open.
FILE* File_OpenUTF8(const char* path, const char* mode);
// The path names a regular file that opens for reading.
bool File_ExistsUTF8(const char* path);
// Creates every folder of the path up to its last separator.
void File_CreateParentDirectories(const char* path);
