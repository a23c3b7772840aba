// Whole-file writes that never leave a half-written file in place of the old one.
#pragma once

#include <cstddef>

// Writes the bytes to a new file beside the path, flushes it to disk and renames it over the
// path. On failure the temporary file is removed and the old file stays as it was.
bool File_WriteAtomic(const char* path, const void* data, size_t length);
