// Sprite frames taken from surfaces.
#pragma once

#include <cstdint>

class TBitmap;

// A new 32-bit bitmap of the rectangle of an rgba8unorm surface (the caller's); the part outside
// the surface is transparent black. Null for a surface that does not exist or has another format.
TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width,
                                    int32_t height);
