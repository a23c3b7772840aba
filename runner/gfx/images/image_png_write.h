// Writing RGBA pixel blocks as PNG files in the save area (main thread).
#pragma once

#include <cstdint>

// True when the whole file was written; a libpng error prints the step it stopped at.
bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height);
