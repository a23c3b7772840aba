// The texture global scale: a power of two by which image decodes that allow it halve their
// images (1 by default). Read on job workers, so it is kept atomically.
#pragma once

#include <cstdint>

int32_t TextureGlobalScale_Get();
void TextureGlobalScale_Set(int32_t scale);
